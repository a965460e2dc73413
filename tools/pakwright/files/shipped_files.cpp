/*
 * Settles which form.exe and form.html a run works with. Both public functions pass a fixed
 * description of their file to one shared search, which tries the caller's path, then the
 * executable's folder, then the source tree's build, and throws Refusal when all of them fail.
 */
#include "files/shipped_files.h"

#include <filesystem>
#include <system_error>

#include "console/utf8_path.h"
#include "files/own_executable.h"
#include "refusal.h"

namespace fs = std::filesystem;

namespace {

struct ShippedFile {
  const char* name;
  const char* what;  // as a refusal names it
  const char* option;
  // The file as the source tree's own build makes it, and how to make it;
  // none in the release, which ships it beside pakwright.
  const char* treeBuild;
  // Null exactly when treeBuild is null; the refusal then advises keeping the file beside
  // pakwright.
  const char* howToBuild;
};

#ifdef FORM_WIN32_BUILD_PROGRAM
constexpr ShippedFile kProgram{"form.exe", "the program form.exe", "--program", FORM_WIN32_BUILD_PROGRAM,
                               "build the win32 preset (cmake --preset win32 && cmake --build --preset win32)"};
#else
constexpr ShippedFile kProgram{"form.exe", "the program form.exe", "--program", nullptr, nullptr};
#endif
#ifdef FORM_WEB_BUILD_PAGE
constexpr ShippedFile kPage{"form.html", "the page form.html", "--page", FORM_WEB_BUILD_PAGE,
                            "build the web preset (cmake --preset web && cmake --build --preset web)"};
#else
constexpr ShippedFile kPage{"form.html", "the page form.html", "--page", nullptr, nullptr};
#endif

// A given path comes back as it is, without a look at the disk, so a missing file shows only when
// the caller opens it.
std::string Find(const std::string& given, const ShippedFile& file) {
  if (!given.empty()) return given;
  // Passing an error_code makes is_regular_file answer false instead of throwing, so a place that
  // cannot be examined just moves the search on.
  std::error_code error;
  if (const auto self = OwnExecutablePath()) {
    const fs::path beside = self->parent_path() / file.name;
    if (fs::is_regular_file(beside, error)) return Utf8FromPath(beside);
  }
  if (file.treeBuild != nullptr && fs::is_regular_file(PathFromUtf8(file.treeBuild), error)) return file.treeBuild;
  throw Refusal(std::string(file.what) + " is not at hand: give " + file.option + ", or " +
                (file.howToBuild != nullptr ? file.howToBuild : std::string("keep it beside pakwright")));
}

}  // namespace

std::string ProgramPath(const std::string& given) { return Find(given, kProgram); }

std::string PagePath(const std::string& given) { return Find(given, kPage); }
