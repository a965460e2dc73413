#include "window/info_text.h"

std::string TextUpToFirstZero(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

std::string GeneratedInfoText(const std::string& dateText, std::uint64_t programSize,
                              const std::string& patchName) {
  // ".exe" whatever the real extension: the text names the patch as the
  // maker handed it out.
  return " The following executable patch was created by\r\n"
         " Marrowind's Pakwright program!\r\n"
         " Parameters:\r\n"
         " Date of creation: " + dateText + "\r\n"
         " The size of the patch: " + std::to_string(programSize) + " bites\r\n"
         " Name of patch: " + patchName + ".exe";
}
