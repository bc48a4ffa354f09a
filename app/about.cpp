// The About text, its integrity check and the About screen.
#include <array>
#include <cstddef>

#include "app/app.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// Builds the 25 rows of the About text as constants, guards them with a 32-bit FNV-1a sum and
// draws them over the whole 80x25 screen. The sum is taken at build time by checksum_of and again
// at run time by about_checksum; about_text_intact compares the two. vantor_main asks for that
// comparison before it draws anything, then calls draw_about and waits for a key itself. The menu
// item goes through about_screen, which also puts the covered screen back.
constexpr int ABOUT_WIDTH = 80;

// N counts the closing NUL, so the length is N - 1. KEY_LINE has 25 characters: the pad is (80 -
// 25) / 2 = 27 and the text fills columns 27 to 51, the odd blank falling on the right. Text
// longer than 80 characters stops the build.
template <size_t N>
constexpr std::array<char, ABOUT_WIDTH + 1> centred(const char (&text)[N]) {
    // Zero-filled and one element wider than the screen, so a NUL always follows the text and
    // data() can stand in about_text as a C string.
    std::array<char, ABOUT_WIDTH + 1> line{};
    constexpr int len = static_cast<int>(N) - 1;
    static_assert(len <= ABOUT_WIDTH);
    constexpr int pad = (ABOUT_WIDTH - len) / 2;
    for (int i = 0; i < pad; ++i) line[i] = ' ';
    for (int i = 0; i < len; ++i) line[pad + i] = text[i];
    return line;
}

constexpr auto TITLE_LINE = centred("Vantor Inventory Management System  Version " VANTOR_VERSION);
constexpr auto KEY_LINE = centred("Press any key to continue");

}  // namespace

// Declared extern in the header, so this constant table has external linkage.
constexpr const char* about_text[ABOUT_LINES] = {
    "",
    "    \xDB\xDB      \xDB\xDB     \xDB\xDB\xDB\xDB     \xDB\xDB      \xDB\xDB  "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
    "    \xDB\xDB\xB0     \xDB\xDB\xB0   \xDB\xDB\xB0\xB0\xDB\xDB    \xDB\xDB\xDB     \xDB\xDB\xB0 "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0 \xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xDB\xDB  "
    "\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xDB\xDB",
    "    \xDB\xDB\xB0     \xDB\xDB\xB0  \xDB\xDB\xB0\xB0  \xDB\xDB   \xDB\xDB\xDB\xDB    "
    "\xDB\xDB\xB0  \xB0\xB0\xB0\xDB\xDB\xB0\xB0\xB0\xB0\xB0 \xDB\xDB\xB0     \xDB\xDB\xB0 "
    "\xDB\xDB\xB0     \xDB\xDB\xB0",
    "    \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0\xB0    \xDB\xDB  \xDB\xDB\xB0\xDB\xDB   "
    "\xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0     \xDB\xDB\xB0",
    "     \xDB\xDB    \xDB\xDB\xB0\xB0 \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0 \xDB\xDB  "
    "\xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0 "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0\xB0",
    "     \xDB\xDB\xB0   \xDB\xDB\xB0  \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0 \xDB\xDB\xB0  "
    "\xDB\xDB \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0 "
    "\xDB\xDB\xB0\xB0\xB0\xDB\xDB\xB0\xB0\xB0",
    "      \xDB\xDB  \xDB\xDB\xB0\xB0  \xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xDB\xDB\xB0 \xDB\xDB\xB0   "
    "\xDB\xDB\xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0   "
    "\xDB\xDB",
    "       \xDB\xDB\xDB\xDB\xB0\xB0   \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0    "
    "\xDB\xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0    \xDB\xDB",
    "        \xDB\xDB\xB0\xB0    \xDB\xDB\xB0     \xDB\xDB\xB0 \xDB\xDB\xB0     \xDB\xDB\xB0     "
    "\xDB\xDB\xB0      \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB0\xB0 \xDB\xDB\xB0     \xDB\xDB",
    "         \xB0\xB0      \xB0\xB0      \xB0\xB0  \xB0\xB0      \xB0\xB0      \xB0\xB0       "
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0   \xB0\xB0      \xB0\xB0",
    "",
    TITLE_LINE.data(),
    "                          Release as of: December 20, 2026",
    "",
    "    An inventory system for a small trading company: stock items, groups,",
    "    customers and vendors; purchase orders, receiving reports, bookings and",
    "    invoices; stock cards with first-in first-out cost layers; period and",
    "    year-end closing; inventory, valuation and transaction reports.",
    "",
    "    Press F1 on the menu for help, and Alt-C for the calculator anywhere.",
    "    All data files are kept in the current directory.",
    "",
    KEY_LINE.data(),
    "",
};

namespace {

// FNV-1a over the lines, each closed by a line feed.
constexpr uint32_t FNV_OFFSET = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;

// The line feed makes the line breaks count: without it "ab", "c" and "a", "bc" would give the
// same sum.
constexpr uint32_t checksum_of(const char* const* lines) {
    uint32_t h = FNV_OFFSET;
    for (int i = 0; i < ABOUT_LINES; ++i) {
        // The cast matters where char is signed: the byte 0xDB would otherwise widen to 0xFFFFFFDB
        // and disturb the upper bits of h.
        for (const char* p = lines[i]; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * FNV_PRIME;
        h = (h ^ '\n') * FNV_PRIME;
    }
    return h;
}

// Taken when the program is built; the check at start-up reads the text anew.
constexpr uint32_t ABOUT_SUM = checksum_of(about_text);

}  // namespace

// Must stay step for step the same as checksum_of. If one of them changes alone, about_text_intact
// gives 0 and vantor_main ends with status 1.
uint32_t about_checksum(const char* const* lines) {
    // Read through volatile so that the compiler cannot fold the check away.
    uint32_t h = FNV_OFFSET;
    for (int i = 0; i < ABOUT_LINES; ++i) {
        const volatile char* p = lines[i];
        for (; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * FNV_PRIME;
        h = (h ^ '\n') * FNV_PRIME;
    }
    return h;
}

int about_text_intact() { return about_checksum(about_text) == ABOUT_SUM; }

void draw_about() {
    fill_rect(0, 0, 80, 25, 0x10);
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    for (int row = 0; row < ABOUT_LINES; ++row) put_text(0, row, 0x1F, "%s", about_text[row]);
}

int about_screen() {
    // Saved before draw_about covers the screen, and freed only after it has been restored.
    SavedRect saved = save_rect(0, 0, 80, 25);
    draw_about();
    key_read_bios();
    restore_rect(0, 0, 80, 25, saved);
    free_rect(saved);
    return 0;
}
