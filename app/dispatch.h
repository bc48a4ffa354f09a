// How the main menu's items reach the screens and reports they name, and the
// calls that run upward from a screen to a room above it.
#pragma once

// Runs screen (a Database or Transaction screen) over a blank menu bar and
// the desktop, the open pull-down hidden, and puts the menu screen back as
// it was once the screen returns. Returns 0, so the menu carries on.
int run_on_desktop(int (*screen)());

// The menu item's action for screen: run_on_desktop(screen).
template <int (*screen)()>
int on_desktop() {
    return run_on_desktop(screen);
}

// The menu item's action for one kind of a report that prints several (the
// inventory listings, the period reports): report(which).
template <int (*report)(int), int which>
int report_of() {
    return report(which);
}

// Binds the calls that run upward, from a screen to one in a room above it:
// F5 of the inventory master to the stock ledger, Alt-P of the documents to
// their printouts. Called once at start-up (and by tests that run screens
// without the program).
void bind_hooks();
