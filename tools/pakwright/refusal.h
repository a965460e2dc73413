#pragma once
// Input pakwright will not work with. The message names the problem (and
// where it is) for the patch maker; the tool then exits with code 1.

#include <stdexcept>
#include <string>

class Refusal : public std::runtime_error {
 public:
  explicit Refusal(const std::string& message) : std::runtime_error(message) {}
};

// A write that failed once it had begun (a full disk, a device gone): the
// message names the file and the reason. The tool exits with code 1 too,
// but cannot say that nothing was written.
class WriteFailure : public std::runtime_error {
 public:
  explicit WriteFailure(const std::string& message) : std::runtime_error(message) {}
};

// pakwright's check of its own work found it wrong (a diff whose patch does
// not give the modified file): nothing is written, and the tool exits with
// code 3.
class InternalError : public std::runtime_error {
 public:
  explicit InternalError(const std::string& message) : std::runtime_error(message) {}
};
