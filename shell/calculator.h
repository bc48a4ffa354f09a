// The pop-up desk calculator: four functions, memory, percent and square
// root, worked strictly left to right (2 + 3 * 4 = gives 20).
#pragma once

// The Alt-C hotkey handler. Opens the calculator over whatever is on screen,
// reads keys with get_key until Esc, then puts the screen back. The numbers,
// the pending operator, the memory, the window position and the window's
// last look live for the whole run, so each opening continues where the
// previous one stopped. Nothing it computes reaches the screen underneath.
void calculator();
