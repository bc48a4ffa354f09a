// A distribution folder (drive A:) and a home directory (drive C:) in a
// temporary directory, and the installer run on the headless PC.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/install.h"
#include "platform/dos_files.h"
#include "platform/headless.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& path, const std::string& bytes, bool program = false) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (program) chmod(path.c_str(), 0755);
}

class Install : public ::testing::Test {
   protected:
    void SetUp() override {
        root = make_temp_dir("install");
        disk = root / "dist";
        home = root / "home";
        fs::create_directories(disk);
        fs::create_directories(home);
        for (const DistFile& f : dist_files)
            write_file(disk / f.name, std::string("bytes of ") + f.name + "\n\x01\xff");
        // The sample-data program says where it ran, so the test sees that it did.
        write_file(disk / DEMOSET_NAME,
                   "#!/bin/sh\npwd > UNPACKED.TXT\necho \"$#\" >> UNPACKED.TXT\n", true);
        setenv("VANTOR_DRIVE_A", disk.c_str(), 1);
        setenv("VANTOR_DRIVE_C", home.c_str(), 1);
        ASSERT_EQ(chdir(root.c_str()), 0);
        dos_drives_init("/nonexistent");
        headless_start();
    }

    // A run of the program from its start: the drives as they are at start-up.
    int run(int saved_screens = 1) {
        dos_drives_init("/nonexistent");
        return installer_main(saved_screens);
    }

    // Every distribution file arrived in dir byte for byte.
    void expect_all_copied(const fs::path& dir) {
        for (const DistFile& f : dist_files) {
            ASSERT_TRUE(fs::exists(dir / f.name)) << f.name;
            EXPECT_EQ(read_file(dir / f.name), read_file(disk / f.name)) << f.name;
        }
    }

    fs::path root, disk, home;
};
