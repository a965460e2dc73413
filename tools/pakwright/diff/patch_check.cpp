/*
 * Replays a finished patch through the engine's record walk without opening a file. An in-memory
 * set of file routines serves the patch bytes under one handle and passes writes under the other
 * to a TargetCheck. CheckPatch tests the header, walks the records from just past it, and asks for
 * the target's verdict only once the whole patch has been read and nothing follows it.
 */
#include "diff/patch_check.h"

#include <algorithm>
#include <cstring>

#include "diff/target_check.h"
#include "patch/file_routines.h"
#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/record_walk.h"

namespace {

constexpr FileHandle kPatchFile = 1;
constexpr FileHandle kTargetFile = 2;

// The two files the engine works on: the patch, read from memory, and the
// target, whose every write goes to the check.
class CheckingFiles final : public FileRoutines {
 public:
  CheckingFiles(ByteSpan original, ByteSpan modified, ByteSpan patch) : patch_(patch), target_(original, modified) {}

  TargetCheck& Target() { return target_; }

  FileHandle Open(const std::string&) override { return kPatchFile; }
  void Seek(FileHandle file, std::uint64_t position) override {
    (file == kPatchFile ? patchAt_ : targetAt_) = position;
  }
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override {
    // A short read becomes a FileError, which CheckPatch turns into its message about the missing
    // marker.
    if (ReadUpTo(file, buffer, count) != count) RaiseFileError(kEndOfFile);
  }
  // Only the patch is read; the engine never reads the target back.
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override {
    // A position at or past the end gives 0 here, which keeps the unsigned subtraction below from
    // wrapping round.
    if (file != kPatchFile || patchAt_ >= patch_.size()) return 0;
    const std::size_t got = std::min<std::size_t>(count, patch_.size() - patchAt_);
    std::memcpy(buffer, patch_.data() + patchAt_, got);
    patchAt_ += got;
    return got;
  }
  void Write(FileHandle file, const void* buffer, std::size_t count) override {
    if (file != kTargetFile) RaiseFileError(kFileAccessDenied);
    target_.Write(targetAt_, static_cast<const std::uint8_t*>(buffer), count);
    // Advancing here lets consecutive writes land one after another without a Seek between them.
    targetAt_ += count;
  }
  std::uint64_t Length(FileHandle file) override { return file == kPatchFile ? patch_.size() : target_.Length(); }
  void SetLength(FileHandle file, std::uint64_t length) override {
    if (file != kTargetFile) RaiseFileError(kFileAccessDenied);
    target_.SetLength(length);
  }
  void Close(FileHandle) override {}
  void CloseAll() override {}
  bool CopyWholeFile(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
  bool FileExists(const std::string&) override { return false; }
  std::optional<std::uint64_t> FileSize(const std::string&) override { return std::nullopt; }
  std::string ProgramPath() override { return {}; }

 private:
  ByteSpan patch_;
  std::uint64_t patchAt_ = 0;
  std::uint64_t targetAt_ = 0;
  TargetCheck target_;
};

}  // namespace

std::optional<std::string> CheckPatch(ByteSpan original, ByteSpan modified, ByteSpan patch) {
  if (!IsPlainIps(patch)) {
    return "the patch does not begin with \"PATCH\"";
  }
  CheckingFiles files(original, modified, patch);
  // The header was matched on the bytes directly, so the reader must start after it; Consumed then
  // leaves the header out, and its size is added back below.
  files.Seek(kPatchFile, kIpsHeaderSize);
  PayloadReader payload(files, kPatchFile);
  // "Patch!" writes every record: its grid's action cells always read
  // "Execute", as the walk's own listener answers.
  RecordListener everyRecord;
  try {
    ApplyRecords(payload, everyRecord, files, kTargetFile, patch.size());
  } catch (const FileError&) {
    return "the patch ends before its \"EOF\" marker";
  }
  const std::uint64_t read = kIpsHeaderSize + payload.Consumed();
  // With a 5-byte header, 12 bytes consumed and a patch of 20, read is 17 and 3 bytes are reported
  // as left over.
  if (read != patch.size()) return "the patch goes on for " + std::to_string(patch.size() - read) + " bytes after \"EOF\"";
  return files.Target().Problem();
}
