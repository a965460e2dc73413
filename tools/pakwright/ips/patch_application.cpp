/*
 * Checks an IPS patch whole, then writes its records into a target through the FileRoutines the
 * caller passes in. The records StudyPatchFile returns are a view into the caller's patch bytes,
 * so those bytes must live until WriteRecords has copied them. OpenFile holds each target handle:
 * its destructor swallows a close error while an exception unwinds, but its Close lets one out.
 */
#include "ips/patch_application.h"

#include "files/system_reason.h"
#include "ips/program_identity.h"
#include "patch/ips_format.h"
#include "patch/ips_walk.h"
#include "patch/last_chance_report.h"
#include "patch/memory_file_routines.h"
#include "patch/patch_in_file.h"
#include "patch/payload.h"
#include "patch/record_walk.h"
#include "refusal.h"

namespace {

// Closes the file on every way out.
class OpenFile {
 public:
  OpenFile(FileRoutines& files, const std::string& name) : files_(files), handle_(files.Open(name)) {}
  ~OpenFile() {
    if (!open_) return;
    try {
      files_.Close(handle_);
    } catch (const FileError&) {
      // Already failing: the first error is the one reported.
    }
  }
  FileHandle Handle() const { return handle_; }
  void Close() {
    // Cleared before the call, so that a Close that throws is not tried a second time by the
    // destructor.
    open_ = false;
    files_.Close(handle_);
  }

 private:
  FileRoutines& files_;
  FileHandle handle_;
  bool open_ = true;
};

}  // namespace

std::string FileErrorReason(const FileError& error) {
  switch (error.Code()) {
    case kFileNotFound:
    case kInvalidFilename:
    case kTooManyOpenFiles:
    case kFileAccessDenied:
    case kEndOfFile:
    case kDiskFull:
      return FileErrorText(error.Code());
    default:
      return SystemReason(error.Code());
  }
}

StudiedPatch StudyPatchFile(ByteSpan patchFile, const std::string& patchName) {
  const auto located = LocatePatch(patchFile);
  if (!located) throw Refusal(patchName + ": " + kNoPatchHere);
  // Offsets count from the header from here on; passing the header as base makes the messages name
  // offsets in the whole file.
  const ByteSpan patch = patchFile.subspan(located->header);
  const IpsWalk walk = WalkIps(patch, located->header);
  if (!walk.complete) throw Refusal(patchName + ": " + walk.problem);

  StudiedPatch studied;
  // The header is left off and the "EOF" kept: with a single run record of 8 bytes the walk ends
  // at 5 + 8 + 3 = 16, and the view holds the 11 bytes from offset 5.
  studied.records = patch.subspan(kIpsHeaderSize, walk.end - kIpsHeaderSize);
  studied.count = walk.records.size();
  if (walk.end < patch.size()) {
    studied.warnings.push_back(patchName + ": " + std::to_string(patch.size() - walk.end) +
                               " bytes after the \"EOF\" marker at " + OffsetText(located->header + walk.end) +
                               " are not applied (the program never reads them)");
  }
  const IdentityReading identity = IdentityOfProgram(patchFile);
  studied.identity = identity.identity;
  if (identity.damage) {
    studied.warnings.push_back(patchName + ": its identity resource is damaged (" + *identity.damage +
                               "), so the file it patches was not checked");
  }
  return studied;
}

ContentIdentity ReadIdentityOf(FileRoutines& files, const std::string& file) {
  OpenFile open(files, file);
  const ContentIdentity identity = ReadContentIdentity(files, open.Handle());
  // Closed by hand, so that a failed close reaches the caller instead of being lost in the
  // destructor.
  open.Close();
  return identity;
}

void CheckOpensForWriting(FileRoutines& files, const std::string& file, const std::string& name) {
  try {
    // Opening and closing both lie inside the try, so a FileError from either becomes the refusal.
    OpenFile(files, file).Close();
  } catch (const FileError& error) {
    throw Refusal("cannot open " + name + " for writing: " + FileErrorReason(error));
  }
}

void WriteRecords(FileRoutines& files, const StudiedPatch& patch, const std::string& file) {
  // The records come from the bytes just checked, so what is written is
  // what was checked, whatever happens to the patch file meanwhile.
  MemoryFileRoutines held;
  const std::string payloadName = "payload";
  held.files[payloadName].assign(patch.records.begin(), patch.records.end());
  const FileHandle payloadFile = held.Open(payloadName);
  PayloadReader payload(held, payloadFile);
  RecordListener everyRecord;
  OpenFile target(files, file);
  ApplyRecords(payload, everyRecord, files, target.Handle(), kIpsHeaderSize + patch.records.size());
  target.Close();
}
