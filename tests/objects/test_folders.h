// Test helper: scratch folders of the running test's own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// <temporary folder>/<prefix><process id>_<test name> with the subfolders
// `first` and `second` made in it; returns that root and puts each
// subfolder's path, ending in '/', into *first_dir and *second_dir.
inline std::filesystem::path make_two_test_folders(const std::string& prefix, const char* first, const char* second,
                                                   std::string* first_dir, std::string* second_dir)
{
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / (prefix + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / first);
    fs::create_directories(root / second);
    *first_dir = (root / first).string() + "/";
    *second_dir = (root / second).string() + "/";
    return root;
}
