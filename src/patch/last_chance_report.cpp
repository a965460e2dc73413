/*
 * Builds the text for an error that nothing else caught. LastChanceReportForCurrentException
 * throws the current exception again to sort it by type, then hands its kind, address and message
 * to LastChanceReportText. Only a FileError brings an address; the other kinds pass a null one,
 * shown as zeros.
 */
#include "patch/last_chance_report.h"

#include <cstdint>
#include <new>

#include "patch/file_error.h"
#include "patch/hex_text.h"

std::string FileErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kFileAccessDenied: return "File access denied";
    case kEndOfFile: return "End of file";
    case kDiskFull: return "Disk full";
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

std::string AddressText(const void* address) {
  // The width is settled first, then the digits are filled in from the right: 0x4012AB gives
  // "004012AB".
  auto value = reinterpret_cast<std::uintptr_t>(address);
  // Eight digits as on the 32-bit program; wider pointers keep all theirs.
  int digits = 8;
  while (digits < static_cast<int>(sizeof value * 2) && (value >> (4 * digits)) != 0) ++digits;
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return text;
}

}  // namespace

std::string LastChanceReportText(const std::string& kind, const std::string& module,
                                 const void* address, const std::string& text) {
  // Empty text is tested first because back() needs a character. "Disk full" gains a full stop; a
  // message that ends with one keeps just that.
  const std::string end = (!text.empty() && text.back() == '.') ? "" : ".";
  return "Exception " + kind + " in module " + module + " at " + AddressText(address) + ".\n" +
         text + end;
}

std::string LastChanceReportForCurrentException(const std::string& module) {
  try {
    // Needs an exception in handling: without one, this ends the program through std::terminate.
    throw;
  } catch (const FileError& error) {
    return LastChanceReportText("FileError", module, error.Address(), FileErrorText(error.Code()));
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would otherwise take bad_alloc as its
    // base class.
    return LastChanceReportText("OutOfMemory", module, nullptr, "Out of memory");
  } catch (const std::exception& error) {
    return LastChanceReportText("Exception", module, nullptr, error.what());
  } catch (...) {
    return LastChanceReportText("Exception", module, nullptr, "Unknown error");
  }
}
