/*
 * Picks the page by trying the given path, the executable's folder and the build's page in turn.
 */
#include "files/page_path.h"

#include <filesystem>
#include <system_error>

#include "files/own_executable.h"
#include "refusal.h"

namespace fs = std::filesystem;

std::string PagePath(const std::string& given) {
  // Returned without a look at the disk; only the fallbacks are tested for being regular files.
  if (!given.empty()) return given;
  std::error_code error;
  if (const auto self = OwnExecutablePath()) {
    const fs::path beside = self->parent_path() / "form.html";
    if (fs::is_regular_file(beside, error)) return beside.string();
  }
  if (fs::is_regular_file(FORM_WEB_BUILD_PAGE, error)) return FORM_WEB_BUILD_PAGE;
  throw Refusal("the page form.html is not at hand: give --page, or build the web preset "
                "(cmake --preset web && cmake --build --preset web)");
}
