// The ncurses terminal on a pseudo-terminal: what it sends, how it reads
// keys, the small-window notice, and the OS shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/keys.h"
#include "tests/platform/pty_util.h"
#include "tests/support/fixture.h"

namespace {

// Drives a Terminal over the slave end of a pseudo-terminal while the test plays the user at the
// other end: send types keys, take collects what was written. Screen builds an 80x25 grid of
// character and attribute bytes, and its image refers to those cells rather than copying them, so
// later edits show in the next present. What present sends depends on what went before, so tests
// drain the output with take before the step they measure. A test closes its Terminal before
// deleting it.
struct Screen {
    uint8_t cells[VIDEO_BYTES];
    // VIDEO_ROWS is one past the last row, so by default the cursor is off the grid and stays
    // hidden.
    ScreenImage image() const { return ScreenImage{cells, false, 0, VIDEO_ROWS, false}; }
    void fill(uint8_t ch, uint8_t attr) {
        for (int i = 0; i < VIDEO_BYTES; i += 2) {
            cells[i] = ch;
            cells[i + 1] = attr;
        }
    }
    // Cells run on row after row, so a string that passes column 79 goes on in the next row.
    void text(int col, int row, uint8_t attr, const char* s) {
        for (int i = 0; s[i]; ++i) {
            cells[(row * 80 + col + i) * 2] = static_cast<uint8_t>(s[i]);
            cells[(row * 80 + col + i) * 2 + 1] = attr;
        }
    }
    // Changes only the attribute bytes of w cells; their characters stay as they are.
    void paint(int col, int row, int w, uint8_t attr) {
        for (int i = 0; i < w; ++i) cells[(row * 80 + col + i) * 2 + 1] = attr;
    }
};

bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

TEST(Terminal, PresenterSendsOnlyWhatChanged) {
    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->has_colour());

    Screen s;
    s.fill(0xB0, 0x70);  // the light-shade desktop
    s.text(0, 0, 0x30, " File  Edit ");
    t->present(s.image());
    std::string first = pty.take();
    EXPECT_TRUE(contains(first, "\xe2\x96\x91")) << "light shade as its glyph";
    EXPECT_TRUE(contains(first, " File  Edit "));
    // The grid has 2000 cells, and the shade glyph alone takes three bytes, so a whole screen must
    // come to more than this.
    EXPECT_GT(first.size(), 2000u);

    t->present(s.image());
    EXPECT_EQ(pty.take(), "") << "an unchanged screen sends nothing";

    s.cells[(10 * 80 + 40) * 2] = 0x01;  // one cell: a smiley
    t->present(s.image());
    std::string one = pty.take();
    EXPECT_TRUE(contains(one, "\xe2\x98\xba"));
    EXPECT_TRUE(contains(one, "\x1b[11;41H")) << one;
    // The move takes 8 bytes and the glyph 3; the limit leaves room for colours but not for
    // redrawing a row.
    EXPECT_LT(one.size(), 40u) << one;

    ScreenImage with_cursor = s.image();
    with_cursor.cursor_col = 5;
    with_cursor.cursor_row = 3;
    t->present(with_cursor);
    std::string cursor = pty.take();
    EXPECT_TRUE(contains(cursor, "\x1b[4;6H")) << cursor;
    EXPECT_TRUE(contains(cursor, "\x1b[?25h")) << "the cursor is shown";
    t->present(with_cursor);
    EXPECT_EQ(pty.take(), "");

    t->present(s.image());  // off the grid: hidden again
    EXPECT_TRUE(contains(pty.take(), "\x1b[?25l"));

    // Keys waiting to be read do not hold the update back.
    pty.send("abc");
    // Gives the keys time to reach the slave's input queue, so that they really are pending when
    // present runs.
    usleep(50000);
    s.fill('#', 0x1F);
    t->present(s.image());
    std::string busy = pty.take();
    size_t hashes = 0;
    for (char c : busy) hashes += c == '#';
    // Asks only that a good part of the update went out, not that each of the 2000 cells was sent
    // as a character of its own.
    EXPECT_GE(hashes, 10u) << busy;
    s.cells[0] = 'Z';
    t->present(s.image());
    busy += pty.take();
    EXPECT_TRUE(contains(busy, "Z"));
    t->present(s.image());
    EXPECT_EQ(pty.take(), "");
    // The updates must not swallow input either: the first key typed before them is still the
    // first one read.
    EXPECT_EQ(t->read_key(100), 'a');

    t->close();
    EXPECT_TRUE(contains(pty.take(), "\x1b[?1049l")) << "back to the normal screen";
    // Read after close and before delete: line editing and echo must be back on for whatever uses
    // the terminal next.
    termios m = pty.modes();
    EXPECT_TRUE(m.c_lflag & ICANON);
    EXPECT_TRUE(m.c_lflag & ECHO);
    delete t;
}

// What a keystroke costs on the line: typing into a field sends the character
// and nothing else; no update ends by resetting the attributes.
TEST(Terminal, ATypedCharacterSendsOnlyWhatChanged) {
    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    ASSERT_NE(t, nullptr);
    Screen s;
    s.fill(0xB0, 0x70);
    s.text(10, 5, 0x1E, "          ");  // a field, yellow on blue
    ScreenImage img = s.image();
    img.cursor_col = 10;
    img.cursor_row = 5;
    t->present(img);
    pty.take();
    const char* typed = "WIDGET";
    for (int i = 0; typed[i]; ++i) {
        SCOPED_TRACE(i);
        s.text(10 + i, 5, 0x1E, std::string(1, typed[i]).c_str());
        // The character goes where the cursor stands, and writing it moves the terminal's cursor
        // one on, which is just where the image wants it. W at column 10 leaves it at 11, so no
        // move is sent.
        img.cursor_col = 11 + i;
        t->present(img);
        std::string sent = pty.take();
        if (i == 0) {  // the first sets the field's colours, once
            // 0x1E is background 1 and foreground 14. In ANSI order blue is 4, giving 44, and
            // bright yellow is 11, giving 90 + 3 = 93.
            EXPECT_EQ(sent, "\x1b[93m\x1b[44mW");
        } else {
            EXPECT_EQ(sent, std::string(1, typed[i]));
        }
    }
    // Going from 0x1E to 0x1F changes the low half only, foreground 14 to 15, so 97 is expected
    // and 44 is not.
    s.paint(10, 5, 10, 0x1F);  // the field left: its colour changes, only the foreground is sent
    img.cursor_col = 0;
    img.cursor_row = VIDEO_ROWS;
    t->present(img);
    std::string left = pty.take();
    EXPECT_TRUE(contains(left, "\x1b[97m")) << left;
    EXPECT_FALSE(contains(left, "\x1b[44m")) << "the background is blue already: " << left;
    EXPECT_FALSE(contains(left, "\x1b[m")) << "no reset: " << left;
    EXPECT_FALSE(contains(left, "\x1b[39;49m")) << left;
    t->close();
    delete t;
}

// Attribute bytes as the terminal sees them, per kind of terminal.
TEST(Terminal, AttributesByColourDepth) {
    // Each expect is a fragment looked for anywhere in the output, so one attribute can take two
    // rows, one for each part of its sequence. PC colours have blue as 1 and red as 4, ANSI the
    // other way round: 0x4F has background 4, sent as 41, and 0x3C has foreground 12, sent as 91.
    const struct {
        const char* term;
        bool no_colour;
        uint8_t attr;
        const char* expect;
    } cases[] = {
        {"xterm-256color", false, 0x1E, "\x1b[93m"},  // bright yellow: colour 11
        {"xterm-256color", false, 0x1E, "\x1b[44m"},  // on blue
        {"xterm-256color", false, 0x4F, "\x1b[41m"},  // on red
        {"tmux-256color", false, 0x3C, "\x1b[91m"},   // light red: colour 9
        {"screen", false, 0x1E, "\x1b[0;1m"},         // eight colours: bold for bright
        {"screen", false, 0x1E, "33m"},               // and yellow
        {"xterm-256color", false, 0x87, "[0;5m"},     // blink
        {"xterm-256color", true, 0x70, "[0;7m"},      // mono: reverse
        {"xterm-256color", true, 0x01, "[0;4m"},      // mono: underline
        {"xterm-256color", true, 0x0F, "[0;1m"},      // mono: bright
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " attr " + std::to_string(c.attr));
        // Set before the terminal is opened, since has_colour is checked straight after. The
        // environment belongs to the whole process, so the variable is also removed after the loop
        // for the tests that follow.
        if (c.no_colour)
            setenv("NO_COLOR", "1", 1);
        else
            unsetenv("NO_COLOR");
        TestPty pty;
        ASSERT_TRUE(pty.open(25, 80));
        Terminal* t = terminal_open_fds(pty.slave, pty.slave, c.term);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->has_colour(), !c.no_colour);
        Screen s;
        // A plain grey screen is sent and drained first, so that the output examined below comes
        // from the single X and its attribute.
        s.fill(' ', 0x07);
        t->present(s.image());
        pty.take();
        s.text(10, 10, c.attr, "X");
        ScreenImage img = s.image();
        // The image has to agree with the terminal: in mono 0x01 means underline, in colour a blue
        // foreground.
        img.mono = !t->has_colour();
        t->present(img);
        std::string out = pty.take();
        EXPECT_TRUE(contains(out, c.expect)) << out;
        EXPECT_TRUE(contains(out, "X"));
        t->close();
        delete t;
    }
    unsetenv("NO_COLOR");
}

TEST(Terminal, KeysAreDecodedFromTheTerminal) {
    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "tmux-256color");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->read_key(0), -1);
    EXPECT_EQ(t->read_key(50), -1);
    // Six keys in one burst, to be split correctly: two escape sequences, three single control
    // bytes, and a two-byte UTF-8 character.
    pty.send("\x1b[A\x1bOP\x7f\r\x03\xc3\xa9");
    EXPECT_EQ(t->read_key(1000), KEY_UP);
    EXPECT_EQ(t->read_key(1000), KEY_F1);
    EXPECT_EQ(t->read_key(1000), KEY_BACKSPACE);
    EXPECT_EQ(t->read_key(1000), KEY_ENTER);
    EXPECT_EQ(t->read_key(1000), KEY_CTRL_C) << "Ctrl-C is a key, not a signal";
    // The two bytes C3 A9 are e with an acute accent, which comes back as one key with its code
    // page 437 number, 0x82.
    EXPECT_EQ(t->read_key(1000), 0x82);
    pty.send("\x1b");  // a lone Esc comes out once the short wait is over
    // Long enough for the byte to arrive, so that -1 means the Esc is being held back in case a
    // sequence follows.
    usleep(10000);
    EXPECT_EQ(t->read_key(0), -1) << "not yet, and without waiting for it";
    EXPECT_EQ(t->read_key(-1), KEY_ESC);
    pty.send("\x1b");  // polled: the wait runs from when the byte was taken in
    usleep(10000);
    EXPECT_EQ(t->read_key(0), -1);
    // The poll above has taken the byte in, so the wait must run out during this sleep, without a
    // read_key call blocking for it.
    usleep(100000);
    EXPECT_EQ(t->read_key(0), KEY_ESC) << "the wait is over by the next poll";
    pty.send("\x1b[1;2B");
    // The 2 in the sequence is xterm's code for Shift, and B is the down arrow.
    EXPECT_EQ(t->read_key(-1), KEY_DOWN | KEY_SHIFT_BIT);
    pty.take(50);
    t->bell();
    EXPECT_EQ(pty.take(), "\a");
    // Starts with all bits set, so that a 0 afterwards shows lock_state wrote to it.
    uint8_t known = 0xFF;
    t->lock_state(&known);
    EXPECT_EQ(known, 0) << "a pty has no keyboard LEDs";
    t->close();
    delete t;
}

TEST(Terminal, SmallWindowShowsANoticeUntilItGrows) {
    TestPty pty;
    ASSERT_TRUE(pty.open(20, 60));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    ASSERT_NE(t, nullptr);
    Screen s;
    s.fill(' ', 0x07);
    s.text(30, 12, 0x1F, "INVENTORY");
    t->present(s.image());
    std::string small = pty.take();
    EXPECT_TRUE(contains(small, "Vantor needs a terminal of at least 80x25")) << small;
    EXPECT_FALSE(contains(small, "INVENTORY"));

    pty.send("q");  // keys still come through
    EXPECT_EQ(t->read_key(1000), 'q');

    pty.resize(30, 100);
    raise(SIGWINCH);  // the pty is not our controlling terminal, so say it ourselves
    // No key arrives, yet the call has work to do: read_key notices the new size and redraws the
    // last image by itself, with no present in between.
    EXPECT_EQ(t->read_key(300), -1);
    std::string grown = pty.take();
    EXPECT_TRUE(contains(grown, "INVENTORY")) << grown;
    // Row 12 counted from one is 13. The column is left open, as the window is wider than the 80
    // columns of the screen.
    EXPECT_TRUE(contains(grown, "\x1b[13;")) << "row 12 of the screen on row 12: " << grown;

    pty.resize(24, 80);  // one line short
    raise(SIGWINCH);
    EXPECT_EQ(t->read_key(300), -1);
    EXPECT_TRUE(contains(pty.take(), "please enlarge this window"));
    pty.resize(10, 30);  // narrow: the notice wraps, every word of it shows
    raise(SIGWINCH);
    EXPECT_EQ(t->read_key(300), -1);
    std::string narrow = pty.take();
    for (const char* word : {"Vantor", "80x25", "enlarge", "window"})
        EXPECT_TRUE(contains(narrow, word)) << word << " in " << narrow;

    s.text(30, 13, 0x1F, "CHANGED");
    // While the window is too small the new image is kept but not shown; its text must appear once
    // the window has grown, again without another present.
    t->present(s.image());
    EXPECT_FALSE(contains(pty.take(), "CHANGED"));

    // Exactly 80x25 is already large enough.
    pty.resize(25, 80);
    raise(SIGWINCH);
    EXPECT_EQ(t->read_key(300), -1);
    std::string back = pty.take();
    EXPECT_TRUE(contains(back, "INVENTORY"));
    EXPECT_TRUE(contains(back, "CHANGED"));
    t->close();
    delete t;
}

TEST(Terminal, ShellRunsInNormalModeAndTheScreenComesBack) {
    std::string dir = make_temp_dir("shell");
    std::string script = std::string(dir) + "/shell.sh";
    std::string marker = std::string(dir) + "/ran";
    {
        FILE* f = fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Proves it ran on the terminal, in cooked mode (icanon shows in stty).
        fprintf(f, "#!/bin/sh\nstty -a > '%s'\n", marker.c_str());
        // Closing writes out the buffered text, and a script still open for writing could not be
        // executed.
        fclose(f);
        chmod(script.c_str(), 0755);
    }
    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    ASSERT_NE(t, nullptr);
    Screen s;
    s.fill(' ', 0x07);
    s.text(0, 0, 0x0C, "Type EXIT to return to Vantor. . .");
    ScreenImage img = s.image();
    // The text is 34 characters long and fills columns 0 to 33, so the cursor stands right after
    // it.
    img.cursor_col = 34;
    img.cursor_row = 0;
    t->present(img);
    pty.take();

    // Names the program that run_shell starts, here the script, which leaves its stty output in
    // the marker file.
    setenv("COMSPEC", script.c_str(), 1);
    // The order is suspend, run_shell, resume. suspend leaves the alternate screen and writes the
    // line again on the normal one, where the shell's user will see it.
    t->suspend();
    std::string shown = pty.take();
    EXPECT_TRUE(contains(shown, "\x1b[?1049l"));
    EXPECT_TRUE(contains(shown, "Type EXIT to return to Vantor. . .")) << shown;
    // The line keeps its light red (colour 9), and the shell gets the
    // terminal's own colours back after it.
    size_t text_at = shown.find("Type EXIT");
    // Searches backwards from the text for the nearest red. Attribute 0x0C is foreground 12, light
    // red, which is ANSI 9 and so sent as 91.
    size_t red_at = shown.rfind("\x1b[91m", text_at);
    EXPECT_NE(red_at, std::string::npos) << shown;
    EXPECT_EQ(shown.find("Type EXIT", red_at), text_at);
    EXPECT_NE(shown.find("\x1b[m", text_at), std::string::npos) << shown;
    EXPECT_EQ(t->run_shell(), 0);
    t->resume();
    FILE* f = fopen(marker.c_str(), "r");
    ASSERT_NE(f, nullptr) << "the interpreter did not run";
    // Zeroed and one byte longer than the read allows, so the text is terminated whatever its
    // length.
    char buf[4096] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    EXPECT_GT(n, 0u);
    // The leading space matters: stty prints -icanon when the mode is off, and a search without
    // the space would match that too.
    EXPECT_TRUE(contains(buf, " icanon")) << buf;

    // The image is the same as before the shell, but the terminal's contents can no longer be
    // relied on, so present may not skip unchanged cells.
    t->present(img);
    std::string again = pty.take();
    EXPECT_TRUE(contains(again, "Type EXIT")) << "the whole screen is drawn anew";
    EXPECT_TRUE(contains(again, "\x1b[?1049h"));

    // An interpreter that cannot be started gives -1, and resume is still called to take the
    // terminal back.
    setenv("COMSPEC", "/nonexistent/command.com", 1);
    t->suspend();
    EXPECT_EQ(t->run_shell(), -1);
    t->resume();
    unsetenv("COMSPEC");
    t->close();
    delete t;
    // The files go first, since rmdir removes only an empty directory.
    unlink(marker.c_str());
    unlink(script.c_str());
    rmdir(dir.c_str());
}

TEST(Terminal, NoTerminalNoBackend) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A pipe is not a terminal, so even a known terminal type gives no backend.
    EXPECT_EQ(terminal_open_fds(fds[0], fds[1], "xterm"), nullptr);
    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    EXPECT_EQ(terminal_open_fds(pty.slave, pty.slave, "no-such-terminal-type"), nullptr);
    EXPECT_EQ(terminal_open_fds(pty.slave, pty.slave, "dumb"), nullptr)
        << "cannot place the cursor";

    // terminal_open takes no descriptors, so standard input itself is swapped for the pipe. The
    // duplicate puts it back before the message is checked, so later tests have their own input
    // again.
    int saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(terminal_open(), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    dup2(saved, STDIN_FILENO);
    EXPECT_TRUE(contains(err, "must be a terminal")) << err;
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
