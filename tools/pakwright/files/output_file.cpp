/*
 * Collects the outputs of a run, writes them under temporary names, and lets them take their real
 * names as a group. Plan must come first for each path, since Stage and StageCopy look up its
 * entry in planned_ and record that entry's index in staged_; Commit then walks staged_ in order.
 * Folders made on the way are kept in madeFolders_. The destructor removes whatever staged_ and
 * madeFolders_ still list, so Commit empties both once it succeeds.
 */
#include "files/output_file.h"

#include <system_error>

#include "console/utf8_path.h"
#include "files/input_file.h"
#include "files/interrupt_cleanup.h"
#include "refusal.h"

namespace fs = std::filesystem;

namespace {

// Two names of one file: the same file when both exist; the same place
// when neither does yet.
bool SameFile(const PathFacts& a, const PathFacts& b) {
  // Identity is filled in only for something that exists, so missing paths are compared as
  // normalised text instead: "out/./a" equals "out/a".
  if (a.kind != PathKind::Missing && b.kind != PathKind::Missing) return a.identity == b.identity;
  if (a.kind != b.kind) return false;
  std::error_code error;
  return fs::absolute(PathFromUtf8(a.file), error).lexically_normal() ==
         fs::absolute(PathFromUtf8(b.file), error).lexically_normal();
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const std::size_t index : staged_) RemoveTemporary(planned_[index].temporary);
  // Innermost first; a folder that is not empty (someone else's file) stays.
  for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
    // The error is dropped because a destructor must not throw.
    std::error_code ignored;
    fs::remove(*folder, ignored);
    UnmarkForRemovalOnInterrupt(Utf8FromPath(*folder));
  }
}

void OutputFiles::Plan(const std::string& path, const std::string& what, const std::vector<std::string>& inputs) {
  const PathFacts facts = LookAt(path);
  switch (facts.kind) {
    case PathKind::Folder:
      throw Refusal("cannot write " + path + ": it is a folder");
    case PathKind::Device:
      throw Refusal("cannot write " + path + ": it is " + facts.deviceKind + ", not a file");
    case PathKind::File:
    case PathKind::Missing:
      break;
  }
  // Only an output that exists can be one of the inputs; a missing one has no identity to compare.
  if (facts.kind == PathKind::File) {
    for (const std::string& input : inputs) {
      if (input.empty()) continue;
      PathFacts read;
      try {
        read = LookAt(input);
      } catch (const Refusal&) {
        continue;  // an input that cannot be looked at is refused when it is read
      }
      if (read.kind == PathKind::File && read.identity == facts.identity) {
        throw Refusal(path + " is " + input + " itself: " + what + " would replace it");
      }
    }
  }
  for (const Planned& other : planned_) {
    if (SameFile(other.facts, facts)) {
      throw Refusal(path + " is " + other.path + " itself: " + what + " and " + other.what +
                    " cannot both be written there");
    }
  }
  if (const auto problem = ReplaceProblem(facts)) throw Refusal("cannot write " + path + ": " + *problem);
  // Reached only when every check has passed, so a refused path leaves planned_ as it was.
  planned_.push_back({path, what, facts, {}});
}

// Matches the spelling given to Plan, not the file's identity: another name for the same file
// raises InternalError.
OutputFiles::Planned& OutputFiles::PlannedFor(const std::string& path) {
  for (Planned& planned : planned_) {
    if (planned.path == path) return planned;
  }
  throw InternalError(path + " is written without having been checked first");
}

// Walks up to the nearest existing folder, putting each missing one in front: for "a/b/c" where
// only "a" exists, missing becomes "a/b", "a/b/c", the order in which they can be created.
void OutputFiles::MakeFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    // A root is its own parent, so without this the walk would never end.
    if (at == at.parent_path()) break;
  }
  for (const fs::path& at : missing) {
    // Marked first: a folder is never there unmarked.
    const InterruptsHeld held;
    MarkForRemovalOnInterrupt(Utf8FromPath(at), true);
    if (!fs::create_directory(at, error)) {
      UnmarkForRemovalOnInterrupt(Utf8FromPath(at));
      if (error) throw Refusal("cannot make the folder " + Utf8FromPath(at) + ": " + error.message());
      continue;  // made in the meantime by someone else: not ours to remove
    }
    madeFolders_.push_back(at);
  }
}

void OutputFiles::Stage(const std::string& path, ByteSpan bytes, FileMode mode) {
  Planned& planned = PlannedFor(path);
  const fs::path file = PathFromUtf8(planned.facts.file);
  if (file.has_parent_path()) MakeFolders(file.parent_path());
  planned.temporary = WriteTemporaryBeside(planned.facts.file, bytes, mode);
  // An index, because a later Plan may move the elements of planned_. It is added only after the
  // write succeeded; a throw leaves nothing staged.
  staged_.push_back(static_cast<std::size_t>(&planned - planned_.data()));
}

std::string OutputFiles::StageCopy(const std::string& path, const std::string& from) {
  Planned& planned = PlannedFor(path);
  planned.temporary = CopyToTemporaryBeside(planned.facts.file, from);
  staged_.push_back(static_cast<std::size_t>(&planned - planned_.data()));
  return planned.temporary;
}

void OutputFiles::Commit() {
  // What was made of an input that changed meanwhile may not hold.
  RefuseChangedInputs();
  // Not split by an interrupt: the files take their names together.
  const InterruptsHeld held;
  std::vector<Renamed> done;
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const Planned& planned = planned_[staged_[i]];
    Renamed renamed = RenameTemporary(planned.temporary, planned.facts.file);
    if (!renamed.failure) {
      done.push_back(renamed);
      continue;
    }
    // Back as they were, the last renamed first.
    std::string notBack;
    // done[k] belongs to staged_[k], because every rename before i succeeded and was appended in
    // the same order.
    for (std::size_t k = done.size(); k-- > 0;) {
      const Planned& earlier = planned_[staged_[k]];
      if (!PutBack(done[k], earlier.facts.file)) {
        notBack += "; " + earlier.path + " could not be put back" +
                   (done[k].kept.empty() ? "" : " (what it held is in " + done[k].kept + ")");
      }
    }
    // The first i entries are settled, and a temporary name among them may now hold an old file
    // that could not be put back, which the destructor must not delete. Entry i and later ones
    // stay for it to remove.
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
    const std::string message = "cannot write " + planned.path + ": " + *renamed.failure;
    // WriteFailure tells that some destination is left changed; a plain Refusal means all were
    // restored.
    if (!notBack.empty()) throw WriteFailure(message + notBack);
    throw Refusal(message);
  }
  // The old files go only now, when no rename can fail any more and none is needed for putting
  // back.
  for (const Renamed& renamed : done) {
    if (!renamed.kept.empty()) RemoveTemporary(renamed.kept);
  }
  for (const fs::path& folder : madeFolders_) UnmarkForRemovalOnInterrupt(Utf8FromPath(folder));
  staged_.clear();
  madeFolders_.clear();
}
