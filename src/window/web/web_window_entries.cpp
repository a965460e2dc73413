// The texts of Form1 that the page shows, made by the program's own code.
// Each keeps its text for the page (web_text_result.h); the page passes
// texts in as bytes with their count.
#include <cstdint>
#include <string>

#include "window/about_text.h"
#include "window/info_text.h"
#include "window/patch_name.h"
#include "window/web/web_text_result.h"

namespace {

std::string TextOf(const char* bytes, std::uint32_t length) {
  return length == 0 ? std::string() : std::string(bytes, length);
}

}  // namespace

extern "C" {

// PatchName of a program file name: the caption and the side files' name.
void WebPatchName(const char* path, std::uint32_t length) {
  KeepTextForPage(PatchNameOf(TextOf(path, length)));
}

// What Memo1 shows of an information file: its bytes up to the first zero.
void WebInfoFileText(const char* bytes, std::uint32_t length) {
  KeepTextForPage(TextUpToFirstZero(TextOf(bytes, length)));
}

// The generated information text of a program without an information file.
void WebGeneratedInfoText(const char* date, std::uint32_t dateLength, double programSize,
                          const char* patchName, std::uint32_t patchNameLength) {
  KeepTextForPage(GeneratedInfoText(TextOf(date, dateLength),
                                    static_cast<std::uint64_t>(programSize),
                                    TextOf(patchName, patchNameLength)));
}

void WebAboutText() { KeepTextForPage(AboutText()); }

}  // extern "C"
