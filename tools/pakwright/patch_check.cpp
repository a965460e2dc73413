#include "patch_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "change_scan.h"
#include "patch/file_routines.h"
#include "patch/payload.h"
#include "patch/target_changes.h"

namespace {

constexpr FileHandle kPatchFile = 1;
constexpr FileHandle kTargetFile = 2;
constexpr std::size_t kHeaderSize = 5;

// The two files the engine opens: the patch, read from memory, and the
// target, whose every write is compared with what the target must become.
class InMemoryPatching final : public FileRoutines {
 public:
  InMemoryPatching(ByteSpan original, ByteSpan modified, ByteSpan patch)
      : original_(original), modified_(modified), patch_(patch) {}

  // The first wrong byte found, if any.
  const std::optional<std::int64_t>& Wrong() const { return wrong_; }
  // The patched file's length so far: the original's, or the furthest write.
  std::int64_t Length() const { return length_; }
  // Checks the bytes no write has reached, up to the file's end.
  void Finish() { CheckUnwritten(covered_, length_); }

  FileHandle Open(const std::string&) override { return kPatchFile; }
  void Seek(FileHandle file, std::uint64_t position) override { PositionOf(file) = position; }
  void ReadExact(FileHandle file, void* buffer, std::size_t count) override {
    if (ReadUpTo(file, buffer, count) != count) RaiseFileError(kEndOfFile);
  }
  std::size_t ReadUpTo(FileHandle file, void* buffer, std::size_t count) override {
    if (file != kPatchFile || patchAt_ >= patch_.size()) return 0;
    const std::size_t got = std::min<std::size_t>(count, patch_.size() - patchAt_);
    std::memcpy(buffer, patch_.data() + patchAt_, got);
    patchAt_ += got;
    return got;
  }
  void Write(FileHandle file, const void* buffer, std::size_t count) override {
    if (file != kTargetFile) RaiseFileError(kFileAccessDenied);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const auto start = static_cast<std::int64_t>(targetAt_);
    const std::int64_t end = start + static_cast<std::int64_t>(count);
    // Every byte written must be the one the file must hold, so whatever
    // writes come later, written bytes end right; bytes passed over keep
    // their old value unless a later write puts the right one there.
    if (start > covered_) CheckUnwritten(covered_, start);
    const std::int64_t wrong = FirstWrong(bytes, start, end);
    if (wrong < end) Report(wrong);
    covered_ = std::max(covered_, end);
    length_ = std::max(length_, end);
    targetAt_ += count;
  }
  std::uint64_t Length(FileHandle file) override {
    return file == kPatchFile ? patch_.size() : static_cast<std::uint64_t>(length_);
  }
  // The check writes in file order and never cuts the file.
  void SetLength(FileHandle, std::uint64_t) override { RaiseFileError(kFileAccessDenied); }
  void Close(FileHandle) override {}
  void CloseAll() override {}
  bool CopyWholeFile(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
  bool FileExists(const std::string&) override { return false; }
  std::optional<std::uint64_t> FileSize(const std::string&) override { return std::nullopt; }
  std::string ProgramPath() override { return {}; }

 private:
  std::uint64_t& PositionOf(FileHandle file) { return file == kPatchFile ? patchAt_ : targetAt_; }

  void Report(std::int64_t offset) {
    if (!wrong_ || offset < *wrong_) wrong_ = offset;
  }

  // Bytes no write reached keep the original's value, or are the zeros a
  // file grows with.
  void CheckUnwritten(std::int64_t from, std::int64_t to) {
    const auto originalSize = static_cast<std::int64_t>(original_.size());
    const std::int64_t kept = std::min(to, std::min(originalSize, static_cast<std::int64_t>(modified_.size())));
    if (from < kept) {
      const std::int64_t wrong = FirstDifference(original_.data(), modified_.data(), from, kept);
      if (wrong < kept) return Report(wrong);
    }
    const std::int64_t zeros = std::max(from, originalSize);
    if (zeros < to) {
      const std::int64_t wrong = FirstOther(modified_.data(), 0, zeros, to);
      if (wrong < to) Report(wrong);
    }
  }

  // First offset in [from, to) where bytes, standing at from, differ from
  // what the target must hold there: MODIFIED's byte, or past MODIFIED's
  // end the byte ORIGINAL keeps; nothing may be written past both.
  std::int64_t FirstWrong(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) const {
    const auto modifiedSize = static_cast<std::int64_t>(modified_.size());
    const auto originalSize = static_cast<std::int64_t>(original_.size());
    const auto firstIn = [&](const std::uint8_t* must, std::int64_t start, std::int64_t end) {
      return start + FirstDifference(bytes + (start - from), must + start, 0, end - start);
    };
    const std::int64_t inModified = std::min(to, std::max(from, modifiedSize));
    if (from < inModified) {
      const std::int64_t wrong = firstIn(modified_.data(), from, inModified);
      if (wrong < inModified) return wrong;
    }
    const std::int64_t keptFrom = std::max(from, modifiedSize);
    const std::int64_t inOriginal = std::min(to, std::max(keptFrom, originalSize));
    if (keptFrom < inOriginal) {
      const std::int64_t wrong = firstIn(original_.data(), keptFrom, inOriginal);
      if (wrong < inOriginal) return wrong;
    }
    return std::max(from, std::min(to, std::max(modifiedSize, originalSize)));
  }

  ByteSpan original_;
  ByteSpan modified_;
  ByteSpan patch_;
  std::uint64_t patchAt_ = 0;
  std::uint64_t targetAt_ = 0;
  std::int64_t covered_ = 0;  // every byte before has been written or checked
  std::int64_t length_ = static_cast<std::int64_t>(original_.size());
  std::optional<std::int64_t> wrong_;
};

// The records gathered before the target is written: batches keep the
// engine's bookkeeping small, and give the same file as one batch.
constexpr std::size_t kBatchData = 1 << 20;
constexpr std::size_t kBatchRecords = 4096;

// Applies the records as "Patch!" does: read in payload order, gathered,
// then written with a later record winning where records overlap. Returns
// the payload bytes read, up to and with "EOF".
std::size_t Apply(InMemoryPatching& files) {
  files.Seek(kPatchFile, kHeaderSize);
  PayloadReader payload(files, kPatchFile);
  TargetChanges changes(kBatchData);
  std::size_t batch = 0;
  std::size_t read = kHeaderSize;
  for (;;) {
    const std::uint32_t offset = payload.ReadOffset();
    read += 3;
    if (offset == kEndMarker) break;
    const std::uint16_t size = payload.ReadSize();
    read += 2;
    if (++batch > kBatchRecords || changes.DataSize() + size > kBatchData) {
      changes.WriteTo(files, kTargetFile);
      batch = 1;
    }
    if (size > 0) {
      changes.AddPlain(offset, size);
      for (std::size_t left = size; left > 0;) {
        const auto chunk = payload.ReadDataChunk(left);
        changes.AppendData(chunk);
        left -= chunk.size();
      }
      read += size;
    } else {
      const RunRecordData run = payload.ReadRun();
      read += 3;
      if (run.length > 0) changes.AddRun(offset, run.length, run.value);
    }
  }
  changes.WriteTo(files, kTargetFile);
  return read;
}

}  // namespace

std::optional<std::string> CheckPatch(ByteSpan original, ByteSpan modified, ByteSpan patch) {
  if (patch.size() < kHeaderSize || !std::equal(patch.begin(), patch.begin() + kHeaderSize, "PATCH")) {
    return "the patch does not begin with \"PATCH\"";
  }
  InMemoryPatching files(original, modified, patch);
  std::size_t read = 0;
  try {
    read = Apply(files);
  } catch (const FileError&) {
    return "the patch ends before its \"EOF\" marker";
  }
  if (read != patch.size()) return "the patch goes on for " + std::to_string(patch.size() - read) + " bytes after \"EOF\"";
  files.Finish();
  if (files.Wrong()) return "the patched file differs at " + OffsetText(static_cast<std::size_t>(*files.Wrong()));
  const std::int64_t expectedLength = static_cast<std::int64_t>(std::max(original.size(), modified.size()));
  if (files.Length() != expectedLength) {
    return "the patched file is " + std::to_string(files.Length()) + " bytes long, not " + std::to_string(expectedLength);
  }
  return std::nullopt;
}
