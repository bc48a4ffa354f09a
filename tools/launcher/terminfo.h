// The launcher's look at the terminal description, with the C library only:
// the compiled terminfo entry of a terminal type, found where ncurses looks.
#pragma once

#include <string>

// 1 when the terminfo entry of `term` is found and can place the cursor (it
// has "cup"), 0 when it is found and cannot, -1 when no entry is found.
// Looks in $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part: the
// system's), /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
int terminfo_can_place_cursor(const std::string& term);
