/*
 * Checks the report for an exception nobody else caught, from its parts up: the text for an error
 * code, the message built from given parts, and the message drawn from the exception in flight.
 */
#include "patch/last_chance_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "patch/file_error.h"

TEST(LastChanceReport, ErrorCodesAndTheirTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {2, "File not found"},      {3, "Invalid filename"}, {4, "Too many open files"},
      {5, "File access denied"},  {100, "End of file"},    {101, "Disk full"},
      {32, "I/O error 32"},       {0, "I/O error 0"},      {1, "I/O error 1"},
      {102, "I/O error 102"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileErrorText(c.code), c.text) << c.code;
}

TEST(LastChanceReport, NamesKindModuleAddressAndText) {
  // The address is only a number to print, never read through. It comes out padded to eight
  // digits, 0040123A.
  const void* address = reinterpret_cast<const void*>(std::uintptr_t{0x40123A});
  EXPECT_EQ(LastChanceReportText("FileError", "fix.exe", address, "File not found"),
            "Exception FileError in module fix.exe at 0040123A.\nFile not found.");
  EXPECT_EQ(LastChanceReportText("Exception", "fix.exe", nullptr, "Stopped."),
            "Exception Exception in module fix.exe at 00000000.\nStopped.")
      << "no second full stop";
}

// The report takes no exception as an argument, so it has to be called inside the catch block,
// while the exception is still being handled.
TEST(LastChanceReport, ReportsTheExceptionBeingHandled) {
  try {
    RaiseFileError(32);
  } catch (...) {
    const std::string report = LastChanceReportForCurrentException("fix.exe");
    EXPECT_TRUE(report.starts_with("Exception FileError in module fix.exe at ")) << report;
    EXPECT_TRUE(report.ends_with(".\nI/O error 32.")) << report;
    EXPECT_EQ(report.find(" at 00000000."), std::string::npos) << "the failing call's address is shown";
  }
  try {
    throw std::runtime_error("broken");
  } catch (...) {
    // A standard exception is reported under the general kind "Exception" and with a zero address,
    // unlike the FileError above.
    EXPECT_EQ(LastChanceReportForCurrentException("fix.exe"),
              "Exception Exception in module fix.exe at 00000000.\nbroken.");
  }
}
