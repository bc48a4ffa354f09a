// The installer: the installation screen, the copying of the distribution
// into a hard-disk directory and the offer of the sample data.
#pragma once

// A file of the distribution and the progress message shown while it is
// copied (23 characters).
struct DistFile {
    const char* name;
    const char* message;
};

inline constexpr int DIST_FILE_COUNT = 5;
// In the order they are copied.
extern const DistFile dist_files[DIST_FILE_COUNT];

// The self-unpacking program of the sample data.
inline constexpr const char DEMOSET_NAME[] = "DEMOSET.COM";

// Runs the installation on the started platform (dos_drives_init done): the
// screen, F10 or Esc, the copies, the sample-data offer. Ends with the screen
// cleared in 0x07 and the terminal handed back (platform_stop), then runs
// DEMOSET.COM in the target directory when that was chosen and deletes it.
// saved_screens is how many whole screens it may keep saved (1; 0 as when no
// memory is left). Returns the exit status, 0.
int installer_main(int saved_screens);
