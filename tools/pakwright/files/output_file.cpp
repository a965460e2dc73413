#include "files/output_file.h"

#include <system_error>

#include "files/temporary_file.h"
#include "refusal.h"

namespace fs = std::filesystem;

OutputFiles::~OutputFiles() {
  for (const Staged& file : staged_) RemoveTemporary(file.temporary);
  // Innermost first; a folder that is not empty (someone else's file) stays.
  for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
    std::error_code ignored;
    fs::remove(*folder, ignored);
  }
}

void OutputFiles::MakeFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    if (at == at.parent_path()) break;
  }
  for (const fs::path& at : missing) {
    if (!fs::create_directory(at, error)) {
      if (error) throw Refusal("cannot make the folder " + at.string() + ": " + error.message());
      continue;  // made in the meantime by someone else: not ours to remove
    }
    madeFolders_.push_back(at);
  }
}

void OutputFiles::Stage(const std::string& path, ByteSpan bytes, Kind kind) {
  const fs::path target(path);
  if (target.has_parent_path()) MakeFolders(target.parent_path());
  staged_.push_back({path, WriteTemporaryBeside(path, bytes, kind == Kind::Program)});
}

void OutputFiles::Commit() {
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (const auto reason = RenameTemporary(staged_[i].temporary, staged_[i].path)) {
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      throw Refusal("cannot write " + staged_.front().path + ": " + *reason);
    }
  }
  staged_.clear();
  madeFolders_.clear();
}

void WriteWholeFile(const std::string& path, ByteSpan bytes) {
  OutputFiles output;
  output.Stage(path, bytes);
  output.Commit();
}

void RefuseWritingOverInputs(const std::string& output, std::initializer_list<std::string> inputs,
                             const std::string& what) {
  for (const std::string& input : inputs) {
    std::error_code error;
    if (!input.empty() && fs::equivalent(output, input, error)) {
      throw Refusal(output + " is " + input + " itself: " + what + " would replace it");
    }
  }
}
