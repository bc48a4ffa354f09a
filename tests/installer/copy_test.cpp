// The copy routine's result codes and the drive letters on Linux.
#include <string>
#include <vector>

#include "install_fixture.h"
#include "installer/copy_file.h"

// Checks file copying and the mapping of DOS drive letters to Linux directories. The fixture makes
// A: the distribution folder and C: the home directory through environment variables; a test that
// changes a variable calls dos_drives_init again before using the drives. Results are compared as
// codes, as host paths, and as the bytes found on disk.
TEST_F(Install, CopyResults) {
    fs::create_directories(home / "T");
    struct Case {
        const char* source;
        const char* dest;
        int result;
    };
    // D:\full becomes /dev/full, where Linux fails each write with no space left.
    setenv("VANTOR_DRIVE_D", "/dev", 1);
    dos_drives_init("/nonexistent");
    const std::vector<Case> cases = {
        {"A:VANTOR.DOC", "C:\\T\\VANTOR.DOC", CF_COPIED},
        {"A:VANTOR.DOC", "A:VANTOR.DOC", CF_SAME_NAME},
        {"A:NOSUCH.DOC", "C:\\T\\NOSUCH.DOC", CF_NO_SOURCE},
        {"Q:VANTOR.DOC", "C:\\T\\VANTOR.DOC", CF_NO_SOURCE},  // no such drive
        {"A:VANTOR.DOC", "C:\\NODIR\\VANTOR.DOC", CF_NO_DEST},
        {"A:VANTOR.DOC", "D:\\full", CF_SHORT},  // a disk that is full
    };
    for (const Case& c : cases)
        EXPECT_EQ(copy_file(c.source, c.dest), c.result) << c.source << " " << c.dest;
    // Read after all the cases: the later one from Q: names the same destination and must leave
    // the first copy whole.
    EXPECT_EQ(read_file(home / "T" / "VANTOR.DOC"), read_file(disk / "VANTOR.DOC"));
}

// A: and E: name one directory here, so the names differ but the file is the same; opening the
// destination for writing would empty the source.
TEST_F(Install, CopyOntoItselfUnderAnotherNameKeepsTheSource) {
    setenv("VANTOR_DRIVE_E", disk.c_str(), 1);
    dos_drives_init("/nonexistent");
    std::string before = read_file(disk / "VANMAIN.EXE");
    EXPECT_EQ(copy_file("A:VANMAIN.EXE", "E:\\VANMAIN.EXE"), CF_SAME_NAME);
    EXPECT_EQ(read_file(disk / "VANMAIN.EXE"), before);
}

TEST_F(Install, CopyOfABigFileInBlocks) {
    std::string big;
    // 7 is odd, so the pattern runs through all 256 byte values, zero included, before it repeats.
    for (int i = 0; i < 23456; ++i) big += char(i * 7);
    write_file(disk / "BIG.BIN", big);
    EXPECT_EQ(copy_file("A:BIG.BIN", "C:\\BIG.BIN"), CF_COPIED);
    EXPECT_EQ(read_file(home / "BIG.BIN"), big);
}

TEST_F(Install, DrivesNameDirectories) {
    setenv("VANTOR_DRIVE_D", (root / "d").c_str(), 1);  // not there
    dos_drives_init("/prog/dir");
    struct Case {
        const char* path;
        std::string host;
    };
    // An empty host path means the drive has no directory or the letter is no letter.
    const std::vector<Case> cases = {
        {"C:\\VANTOR", (home / "VANTOR").string()},
        {"c:\\VANTOR\\X.DAT", (home / "VANTOR/X.DAT").string()},
        {"C:/VANTOR//X.DAT", (home / "VANTOR/X.DAT").string()},
        {"C:\\..\\..\\ETC", (home / "ETC").string()},  // never above the drive
        {"C:\\A\\.\\B\\..\\C", (home / "A/C").string()},
        {"A:VANTOR.DOC",
         (disk / "VANTOR.DOC").string()},  // VANTOR_DRIVE_A overrides the program's own
        {"C:", home.string()},
        {"D:\\X", ""},
        {"Z:\\X", ""},
        {"1:\\X", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_host_path(c.path), c.host) << c.path;

    unsetenv("VANTOR_DRIVE_A");
    dos_drives_init(disk.c_str());
    EXPECT_EQ(dos_host_path("B:X"), (disk / "X").string());  // A: and B: are the program's folder
    EXPECT_EQ(dos_current_drive(), 'A');
    EXPECT_EQ(dos_set_drive('q'), -1);
    EXPECT_EQ(dos_current_drive(), 'A');
    // With C: current, the paths below that have no drive letter fall under home.
    EXPECT_EQ(dos_set_drive('c'), 0);
    EXPECT_EQ(dos_mkdir("\\SHOP"), 0);
    EXPECT_EQ(dos_mkdir("\\SHOP"), -1);  // there already
    EXPECT_EQ(dos_chdir("\\SHOP"), 0);
    EXPECT_EQ(dos_host_path("X.DAT"),
              (home / "SHOP/X.DAT").string());  // relative to the drive's directory
    EXPECT_EQ(dos_host_path("A:X.DAT"), (disk / "X.DAT").string());  // A: has its own
    // A failed change leaves the directory as it was, which the next check reads back.
    EXPECT_EQ(dos_chdir("\\NONE"), -1);
    EXPECT_EQ(dos_current_dir(), (home / "SHOP").string());
}
