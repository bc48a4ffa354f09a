// A data directory that this process cannot write, even when the tests run
// as root: the files and the directory lose their write bits, and the
// process gives up its right to override them (CAP_DAC_OVERRIDE) until the
// guard ends, when both come back so that the directory can be removed.
#pragma once

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace read_only_test {

inline bool set_dac_override(bool on) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &head, data) != 0) return false;
    const unsigned bits = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
    if (on)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    return syscall(SYS_capset, &head, data) == 0;
}

// Every regular file of dir gets file_mode, then dir itself dir_mode.
inline void set_modes(const std::string& dir, mode_t file_mode, mode_t dir_mode) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string path = dir + "/" + e->d_name;
            struct stat sb;
            if (stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) chmod(path.c_str(), file_mode);
        }
        closedir(d);
    }
    chmod(dir.c_str(), dir_mode);
}

struct ReadOnly {
    std::string dir;
    bool whole_dir;
    // The directory (whole_dir) or only its files become read-only.
    explicit ReadOnly(const std::string& d, bool whole = true) : dir(d), whole_dir(whole) {
        set_modes(dir, 0444, whole ? 0555 : 0755);
        set_dac_override(false);
    }
    ~ReadOnly() {
        set_dac_override(true);
        set_modes(dir, 0644, 0755);
    }
};

}  // namespace read_only_test
