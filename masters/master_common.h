// Pieces the master screens share: Alt-M switched off while a record is
// edited (the memo field's own editor takes the key then), the lines of a
// framed result grid, and code texts laid into their pictured fields.
// Internal to masters/.
#pragma once

#include <cstdint>

struct LegendItem;

// Unregisters Alt-M; *noted becomes 1 when a registration was removed. A
// second call while it is off leaves the note as it is.
void master_memo_key_off(int* noted);
// Registers Alt-M (memo_hotkey, nest 1) again when *noted, and clears it.
void master_memo_key_on(int* noted);

// show_legend on row 23, with the status line kept as it was: a legend
// longer than the row runs on into row 24.
void master_legend(const LegendItem* const* list);

// Longest line of a result grid, its NUL included.
inline constexpr int MG_LINE_MAX = 512;

// The five lines of a framed grid whose columns have the given widths (each
// counting its left rule): top "┌──┬──┐", titles "│ a │ b │" (each title
// centred in its column, the spare cell going right), rule "├──┼──┤", empty
// row "│  │  │" and bottom "└──┴──┘". titles may be nullptr (then that line
// is not built). Every buffer holds MG_LINE_MAX bytes.
void master_grid_lines(const int16_t* widths, int n, const char* const* titles, char* top,
                       char* title, char* rule, char* blank, char* bottom);

// Copies a code into a pictured text field of `width` characters (the picture
// all "!"): upper case, cut to the width and padded with blanks, as the
// picture editor stores it.
void master_put_code(char* field, int width, const char* code);
