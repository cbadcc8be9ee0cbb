// A saves folder of the test's own for the host tests that write the
// settings file: named after the build and the test, so that the two
// builds' programs and the tests of one program never share one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/settings.h"
#include "core/core.h"

// Makes <temporary folder>/<prefix>_hd_<test> (or _std_) empty and points
// saves_dir at it; the caller removes it at the end.
inline void host_test_saves_folder(const char* prefix) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (std::string(prefix) + (host_build.hd ? "_hd_" : "_std_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    snprintf(saves_dir, sizeof saves_dir, "%s", dir.string().c_str());
}
