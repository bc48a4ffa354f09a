// Placeholder until the ncurses terminal lands in this file.
#include "platform/backend.h"

Terminal* terminal_open() { return nullptr; }
