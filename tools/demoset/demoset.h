// DEMOSET.COM: writes a sample company into the current directory. Every
// record is made by the program's own screens and posting code, run on the
// headless PC with the keys a person would type: the company profile, the
// groups, vendors, customers and items through their forms (an item's opening
// stock through the inventory form, with its Begin lot and stock card), the
// memoranda through the memo editor, and the documents through their screens,
// so every posting goes through the stock module. The dates fall in the weeks
// before `today`.
#pragma once

#include "platform/pc.h"

// Writes the sample company. Returns 0, or 1 after a message on stderr. The
// current directory must hold none of the data files (nothing is written
// then).
int demoset_run(const DosDateTime& today);
