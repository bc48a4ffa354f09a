// The DOS drives and files of a program that works with drive letters (the
// installer): each drive letter names a directory of this machine.
//
//   A: and B:   the directory given to dos_drives_init (the installer's own:
//               the distribution folder, as the floppy disk was)
//   C:          the home directory ($HOME)
//   any letter  VANTOR_DRIVE_<letter> when set, e.g. VANTOR_DRIVE_D=/mnt/usb
//
// A letter without a directory (or naming one that is not there) is a drive
// that is not there: every path on it fails. A DOS path "C:\VANTOR\X.DAT"
// becomes "$HOME/VANTOR/X.DAT": backslashes (or slashes) separate the parts,
// "." and empty parts are dropped, ".." goes up but never above the drive's
// directory. Names are used exactly as given (the installer gives upper case).
// Every drive has its own current directory, its root at first; A: is the
// current drive at first.
#pragma once

#include <string>

// Sets up the drive table; program_dir becomes A: and B:. Call once first.
void dos_drives_init(const char* program_dir);

// The current drive letter, 'A'..'Z'.
char dos_current_drive();

// Makes letter (either case) the current drive: 0, or -1 when the drive is not
// there (the current drive stays).
int dos_set_drive(char letter);

// The directory of this machine a DOS path names, or "" when its drive is not
// there.
std::string dos_host_path(const char* path);

// Makes path the current directory of its drive (the current drive stays
// what it was, as with CHDIR): 0, or -1 when it is no directory.
int dos_chdir(const char* path);

// The current directory of the current drive, as a path of this machine ("" when
// the drive has gone).
std::string dos_current_dir();

// Creates a directory: 0, or -1 (it exists already, or cannot be made).
int dos_mkdir(const char* path);

// Deletes a file: 0, or -1.
int dos_delete(const char* path);

// Runs a program with an empty command line, in the current directory of the
// current drive, on this process's standard input and output, and waits for
// it. Returns its exit status, or -1 when it could not be started.
int dos_exec(const char* path);
