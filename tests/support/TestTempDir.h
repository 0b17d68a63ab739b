#pragma once
// A fresh, empty folder for the running test: <temp>/skyfront-<tag>-<pid>-<suite>.<test>.
// The process id keeps test programs that run at the same time (several builds on one
// machine) out of each other's folders; the fixture removes the folder in its TearDown,
// so a full run leaves the temp folder as it found it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

inline std::filesystem::path freshTestDir(const std::string& tag) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_'; // parameterised tests
    const fs::path dir = fs::temp_directory_path() / ("skyfront-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

} // namespace testsupport
