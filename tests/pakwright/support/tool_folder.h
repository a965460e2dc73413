#pragma once
// A folder of its own for each test of pakwright's files, emptied before and
// removed after, and pakwright run in it as a patch maker runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_under_test.h"

// The pakwright the tests run: this build's, or FORM_PAKWRIGHT_UNDER_TEST.
inline constexpr const char* kPakwrightUnderTest = "FORM_PAKWRIGHT_UNDER_TEST";

class ToolFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("pakwright-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& content) {
    Write(name, std::string(content.begin(), content.end()));
  }
  std::string Read(const std::string& name) const { return ReadPath(folder_ / name); }
  // Every file and folder in it, with the path from the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      names.push_back(entry.path().lexically_relative(folder_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs pakwright in the folder with the arguments (as the shell reads
  // them); its standard output and error land in out_ and err_, kept
  // outside the folder. Returns the exit code, or -1 when a signal ended it.
  int Run(const std::string& arguments) { return RunWithFault("", arguments); }

  // The same with a fault injected at the n-th call of a system routine,
  // as "CALL:N:ACTION" (support/fault_shim/fault_shim.cpp); none when empty.
  int RunWithFault(const std::string& fault, const std::string& arguments) {
    const std::filesystem::path out = folder_.string() + ".out";
    const std::filesystem::path err = folder_.string() + ".err";
    const std::string injected = fault.empty() ? "" : "LD_PRELOAD='" FAULT_SHIM_PATH "' FORM_FAULT='" + fault + "' ";
    const std::string command = "cd '" + folder_.string() + "' && " + injected + "exec " +
                                ToolUnderTest(kPakwrightUnderTest, PAKWRIGHT_PATH) + " " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    out_ = ReadPath(out);
    err_ = ReadPath(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path folder_;
  std::string out_;
  std::string err_;
  int signal_ = 0;  // the signal that ended the last run, if one did

 private:
  static std::string ReadPath(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};
