// The installation screen and its steps.
#include "installer/install.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "installer/copy_file.h"
#include "installer/input.h"
#include "installer/video.h"
#include "platform/dos_files.h"
#include "platform/pc.h"

// clang-format off
const DistFile dist_files[DIST_FILE_COUNT] = {
    {"VANAUX.COM",  "Copying.....VANAUX.COM "},
    {"VANTOR.EXE",  "Copying.....Vantor.Exe "},
    {"BTRIEVE.EXE", "Copying.....Btrieve.Exe"},
    {"VANMAIN.EXE", "Copying.....VANMAIN.EXE"},
    {"VANTOR.DOC",  "Copying.....VANTOR.DOC "},
};
// clang-format on

namespace {

const uint8_t MAIN_ATTR = 0x1F;
const uint8_t FIELD_ATTR = 0x70;

const char* const MAIN_LINES[] = {
    " THE FOLLOWING PROGRAM WILL INSTALL VANTOR INVENTORY",
    " PROGRAM AND UNPACK SAMPLE DATA FILES TO HARDDISK.",
    " ENTER FOLLOWING INFORMATIONS:",
    "      YOUR ORIGINAL DISK IS IN DRIVE:        (A: B:)",
    "        INSTALL TO YOUR HARD DISK AS:               ",
};

struct InstallFields {
    char drive[2] = "A";
    char target[12] = "C:\\VANTOR";
};

// F10 or Esc, with both fields as typed.
int ask_fields(InstallFields* f) {
    vid_box(1, 1, 78, 11, MAIN_ATTR, "  Vantor Installation 1.02  ");
    for (int i = 0; i < 5; ++i) vid_text(5, 3 + i, MAIN_ATTR, MAIN_LINES[i]);
    vid_text(5, 10, 0x70, "   PRESS F10 TO INSTALL   OR   ESC TO ABORT ");
    int field = 0;
    for (;;) {
        int key = field == 0 ? edit_field(42, 6, FIELD_ATTR, 1, EF_UPPER, f->drive)
                             : edit_field(42, 7, FIELD_ATTR, 11, EF_UPPER, f->target);
        if (field_navigate(&field, 2, key, KEY_F10, KEY_ESC)) return key;
    }
}

// The target path without its drive, "C:\VANTOR" -> "\VANTOR"; a path without
// a drive is all path.
const char* without_drive(const char* path) { return path[0] && path[1] == ':' ? path + 2 : path; }

// Copies "<drive>:<name>" to "<target>\<name>".
int copy_from_disk(const InstallFields& f, const char* name) {
    std::string source = std::string(f.drive) + ":" + name;
    std::string dest = std::string(f.target) + "\\" + name;
    return copy_file(source.c_str(), dest.c_str());
}

void transfer(const InstallFields& f) {
    if (f.target[0] && f.target[1] == ':') dos_set_drive(f.target[0]);
    // With its drive, so that a drive that is not there makes no directory on
    // the current one (the distribution disk).
    dos_mkdir(f.target);  // an existing directory is no error

    int saved = vid_save();
    vid_box(18, 5, 43, 9, 0x71, "TRANSFER PROGRAM");
    for (const DistFile& file : dist_files) {
        vid_text(20, 6, 0x70, file.message);
        video_present();
        copy_from_disk(f, file.name);  // a failed copy is skipped
    }
    if (saved >= 0) {
        vid_restore(saved);
        vid_drop(saved);
    }
}

// A company is there already: its company database, or the data files of
// an earlier version (PRODUCT.MST among them).
bool holds_database(const InstallFields& f) {
    for (const char* name : {"\\VANTOR.DB", "\\PRODUCT.MST"}) {
        std::string path = dos_host_path((std::string(f.target) + name).c_str());
        if (!path.empty() && access(path.c_str(), R_OK) == 0) return true;
    }
    return false;
}

// The sample-data offer; true when DEMOSET.COM is in the target, to be run.
bool offer_sample_data(const InstallFields& f) {
    vid_box(18, 7, 48, 13, 0x74, "UNPACK SAMPLE DATA ?");
    if (choice_list(21, 9, "^Unpack them to hard disk,Finish installation") != 'U') return false;
    // Only a copy that arrived is run: with none, the current directory may be
    // the distribution disk, and its own DEMOSET.COM would be deleted.
    return copy_from_disk(f, DEMOSET_NAME) == CF_COPIED;
}

void tell_where(const InstallFields& f) {
    std::string dir = dos_host_path(f.target);
    std::string launcher = dir + "/VANTOR.EXE";
    if (dir.empty() || access(launcher.c_str(), X_OK) != 0) return;
    std::printf("Vantor is installed in %s.\nStart it there: cd %s && ./VANTOR.EXE\n", dir.c_str(),
                dir.c_str());
}

}  // namespace

int installer_main(int saved_screens) {
    vid_stack_init(saved_screens);
    InstallFields f;
    bool installed = false;
    bool unpack = false;
    if (ask_fields(&f) == KEY_F10) {
        installed = true;
        transfer(f);
        if (!holds_database(f)) unpack = offer_sample_data(f);
    }

    dos_chdir(installed ? without_drive(f.target) : f.target);
    vid_clear(0x07);
    video_present();
    platform_stop();

    if (unpack) {
        dos_exec(DEMOSET_NAME);
        dos_delete(DEMOSET_NAME);
    }
    if (installed) tell_where(f);
    return 0;
}
