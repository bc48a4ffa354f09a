// Drive letters onto directories, DOS paths onto paths of this machine.
#include "platform/dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// Maps drive letters and DOS paths onto host directories and carries out file calls and program
// starts on the result. resolve() splits a path into a drive and cleaned parts, join() and
// host_of() turn those into a host path, and an empty string marks failure, which the calls
// returning a status pass on as -1. The drive table, the current directories and the current drive
// are shared by all calls, so dos_drives_init() must run first; until then no drive exists.
constexpr int DRIVES = 26;

std::string drive_dir[DRIVES];  // "" for a drive that is not there
std::string drive_cwd[DRIVES];  // the drive's current directory, parts joined by '/'
int current = 0;                // 'A'

int drive_index(char letter) {
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    int up = std::toupper(static_cast<unsigned char>(letter));
    return up >= 'A' && up <= 'Z' ? up - 'A' : -1;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Splits the path after its drive into the drive and its parts from the
// drive's root: "C:X\..\Y" with C:'s current directory "VANTOR" gives
// {"VANTOR", "Y"}.
bool resolve(const char* path, int* drive, std::vector<std::string>* parts) {
    const char* p = path;
    *drive = current;
    // Testing p[0] first keeps an empty path from being read past its end.
    if (p[0] && p[1] == ':') {
        *drive = drive_index(p[0]);
        if (*drive < 0) return false;
        p += 2;
    }
    // A path without a leading separator starts from the drive's own current directory, so "C:"
    // alone names that directory.
    std::string start = (*p == '\\' || *p == '/') ? std::string() : drive_cwd[*drive];
    auto add = [parts](const std::string& text) {
        size_t begin = 0;
        // The <= lets the last part through; when end reaches the text's size, begin becomes size
        // + 1 and the loop ends. Doubled or trailing separators only give empty parts, which are
        // dropped.
        while (begin <= text.size()) {
            size_t end = text.find_first_of("\\/", begin);
            if (end == std::string::npos) end = text.size();
            std::string part = text.substr(begin, end - begin);
            if (part == "..") {
                // At the root ".." has nothing to remove and is ignored, so the parts cannot climb
                // above the drive's directory.
                if (!parts->empty()) parts->pop_back();
            } else if (!part.empty() && part != ".") {
                parts->push_back(part);
            }
            begin = end + 1;
        }
    };
    parts->clear();
    add(start);
    add(p);
    return true;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::string host_of(int drive, const std::string& rel) {
    // Tested on every call, so a drive whose directory has gone fails from then on. The rest of
    // the path is not tested, which lets dos_mkdir name something that does not exist yet.
    if (!is_directory(drive_dir[drive])) return "";
    return rel.empty() ? drive_dir[drive] : drive_dir[drive] + "/" + rel;
}

}  // namespace

void dos_drives_init(const char* program_dir) {
    for (int i = 0; i < DRIVES; ++i) {
        drive_dir[i].clear();
        drive_cwd[i].clear();
    }
    drive_dir[0] = drive_dir[1] = program_dir ? program_dir : "";
    drive_dir[2] = home_directory();
    for (int i = 0; i < DRIVES; ++i) {
        std::string name = std::string("VANTOR_DRIVE_") + char('A' + i);
        const char* value = std::getenv(name.c_str());
        // Runs after the defaults, so a variable also replaces A:, B: or C:; an empty one counts
        // as unset.
        if (value && *value) drive_dir[i] = value;
    }
    current = 0;
}

char dos_current_drive() { return static_cast<char>('A' + current); }

int dos_set_drive(char letter) {
    int drive = drive_index(letter);
    if (drive < 0 || !is_directory(drive_dir[drive])) return -1;
    current = drive;
    return 0;
}

std::string dos_host_path(const char* path) {
    int drive;
    std::vector<std::string> parts;
    if (!resolve(path, &drive, &parts)) return "";
    return host_of(drive, join(parts));
}

int dos_chdir(const char* path) {
    int drive;
    std::vector<std::string> parts;
    if (!resolve(path, &drive, &parts)) return -1;
    std::string rel = join(parts);
    if (!is_directory(host_of(drive, rel))) return -1;
    // Stored only once the directory is known to exist, and already free of dots, so a failed
    // change leaves the old one in place.
    drive_cwd[drive] = rel;
    return 0;
}

std::string dos_current_dir() { return host_of(current, drive_cwd[current]); }

int dos_mkdir(const char* path) {
    std::string host = dos_host_path(path);
    if (host.empty()) return -1;
    return mkdir(host.c_str(), 0777) == 0 ? 0 : -1;
}

int dos_delete(const char* path) {
    std::string host = dos_host_path(path);
    if (host.empty()) return -1;
    return unlink(host.c_str()) == 0 ? 0 : -1;
}

int dos_exec(const char* path) {
    std::string program = dos_host_path(path);
    std::string dir = dos_current_dir();
    if (program.empty() || dir.empty()) return -1;
    // The child reports a failed chdir or exec through this pipe; a clean exec closes it.
    int report[2];
    // O_CLOEXEC makes a successful exec close the child's write end, so the parent reads end of
    // file; a failure sends errno instead. This tells a failed start from a program that itself
    // exits with 127.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        int err = 0;
        if (chdir(dir.c_str()) != 0) {
            err = errno;
        } else {
            std::string name = program.substr(program.rfind('/') + 1);
            char* argv[] = {name.data(), nullptr};
            execv(program.c_str(), argv);
            err = errno;
        }
        ssize_t n = write(report[1], &err, sizeof err);
        (void)n;
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // whose pending output would otherwise appear twice.
        _exit(127);
    }
    // Must come before the read: while the parent holds a write end itself, end of file never
    // arrives and the read would block for ever.
    close(report[1]);
    int err = 0;
    ssize_t got;
    do {
        got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    // The child is waited for even when its start failed, so that no zombie remains; only then is
    // the report looked at.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (got > 0) return -1;
    // A program ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
