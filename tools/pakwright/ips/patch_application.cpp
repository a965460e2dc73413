#include "ips/patch_application.h"

#include <cstring>

#include "patch/ips_walk.h"
#include "patch/patch_in_file.h"
#include "patch/backup_names.h"
#include "patch/ips_format.h"
#include "patch/last_chance_report.h"
#include "patch/memory_file_routines.h"
#include "patch/payload.h"
#include "patch/record_walk.h"
#include "refusal.h"

namespace {

// The program's own words for the failures it names; the system's for the
// rest, which the routines of this system pass on as they come.
std::string ReasonOf(const FileError& error) {
  switch (error.Code()) {
    case kFileNotFound:
    case kInvalidFilename:
    case kTooManyOpenFiles:
    case kFileAccessDenied:
    case kEndOfFile:
    case kDiskFull:
      return FileErrorText(error.Code());
    default:
      return std::strerror(error.Code());
  }
}

// Closes the target on every way out.
class OpenTarget {
 public:
  OpenTarget(FileRoutines& files, const std::string& name) : files_(files), handle_(files.Open(name)) {}
  ~OpenTarget() {
    if (!open_) return;
    try {
      files_.Close(handle_);
    } catch (const FileError&) {
      // Already failing: the first error is the one reported.
    }
  }
  FileHandle Handle() const { return handle_; }
  void Close() {
    open_ = false;
    files_.Close(handle_);
  }

 private:
  FileRoutines& files_;
  FileHandle handle_;
  bool open_ = true;
};

}  // namespace

AppliedPatch ApplyPatchFile(FileRoutines& files, ByteSpan patchFile, const ApplyRequest& request) {
  const auto located = LocatePatch(patchFile);
  if (!located) throw Refusal(request.patchName + ": " + kNoPatchHere);
  const ByteSpan patch = patchFile.subspan(located->header);
  const IpsWalk walk = WalkIps(patch, located->header);
  if (!walk.complete) throw Refusal(request.patchName + ": " + walk.problem);

  AppliedPatch applied;
  applied.records = walk.records.size();
  if (walk.end < patch.size()) {
    applied.warnings.push_back(request.patchName + ": " + std::to_string(patch.size() - walk.end) +
                               " bytes after the \"EOF\" marker at " + OffsetText(located->header + walk.end) +
                               " are not applied (the program never reads them)");
  }

  if (!files.FileExists(request.target)) {
    throw Refusal("cannot open " + request.target + ": it is not an existing file");
  }
  std::optional<OpenTarget> target;
  try {
    target.emplace(files, request.target);
  } catch (const FileError& error) {
    throw Refusal("cannot open " + request.target + " for writing: " + ReasonOf(error));
  }

  if (request.backup) {
    const std::string backupName = TargetBackupName(request.target);
    if (!files.CopyWholeFile(request.target, backupName)) {
      throw Refusal("the backup copy " + backupName + " cannot be made");
    }
    applied.backupName = backupName;
  }

  // The records come from the bytes just checked, so what is written is
  // what was checked, whatever happens to the patch file meanwhile.
  MemoryFileRoutines held;
  const std::string payloadName = "payload";
  held.files[payloadName].assign(patch.begin() + kIpsHeaderSize, patch.begin() + static_cast<std::ptrdiff_t>(walk.end));
  const FileHandle payloadFile = held.Open(payloadName);
  PayloadReader payload(held, payloadFile);
  RecordListener everyRecord;
  try {
    ApplyRecords(payload, everyRecord, files, target->Handle(), walk.end);
    target->Close();
  } catch (const FileError& error) {
    throw WriteFailure("cannot write " + request.target + ": " + ReasonOf(error));
  }
  return applied;
}
