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

  // The first write that puts a wrong byte, if any.
  const std::optional<std::int64_t>& WrongWrite() const { return wrongWrite_; }
  // The stretches written, in the order of the writes.
  const std::vector<Span>& Written() const { return written_; }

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
    const std::int64_t wrong = FirstWrong(bytes, start, start + static_cast<std::int64_t>(count));
    if (wrong < start + static_cast<std::int64_t>(count) && (!wrongWrite_ || wrong < *wrongWrite_)) wrongWrite_ = wrong;
    written_.push_back({start, start + static_cast<std::int64_t>(count)});
    targetAt_ += count;
  }
  void Close(FileHandle) override {}
  bool CopyWholeFile(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string&) override { return false; }
  bool FileExists(const std::string&) override { return false; }
  std::optional<std::uint64_t> FileSize(const std::string&) override { return std::nullopt; }
  std::string ProgramPath() override { return {}; }

 private:
  std::uint64_t& PositionOf(FileHandle file) { return file == kPatchFile ? patchAt_ : targetAt_; }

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
  std::optional<std::int64_t> wrongWrite_;
  std::vector<Span> written_;
};

std::string At(std::int64_t offset) { return OffsetText(static_cast<std::size_t>(offset)); }

// Applies the records as "Patch!" does: read in payload order, gathered,
// then written with a later record winning where records overlap. Returns
// the payload bytes read, up to and with "EOF".
std::size_t Apply(InMemoryPatching& files, std::size_t expectedData) {
  files.Seek(kPatchFile, kHeaderSize);
  PayloadReader payload(files, kPatchFile);
  TargetChanges changes(expectedData);
  std::size_t read = kHeaderSize;
  for (;;) {
    const std::uint32_t offset = payload.ReadOffset();
    read += 3;
    if (offset == kEndMarker) break;
    const std::uint16_t size = payload.ReadSize();
    read += 2;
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
    read = Apply(files, patch.size());
  } catch (const FileError&) {
    return "the patch ends before its \"EOF\" marker";
  }
  if (read != patch.size()) return "the patch goes on for " + std::to_string(patch.size() - read) + " bytes after \"EOF\"";
  if (files.WrongWrite()) return "the patched file differs at " + At(*files.WrongWrite());

  // Bytes no record wrote keep ORIGINAL's value, or are the zeros a file
  // grows with; the file is as long as ORIGINAL or the furthest record.
  std::vector<Span> written = files.Written();
  std::sort(written.begin(), written.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  const auto originalSize = static_cast<std::int64_t>(original.size());
  const auto modifiedSize = static_cast<std::int64_t>(modified.size());
  std::int64_t length = originalSize;
  for (const Span& span : written) length = std::max(length, span.end);
  const std::int64_t expectedLength = std::max(originalSize, modifiedSize);
  if (length != expectedLength) {
    return "the patched file is " + std::to_string(length) + " bytes long, not " + std::to_string(expectedLength);
  }
  const auto checkUnwritten = [&](std::int64_t from, std::int64_t to) -> std::optional<std::int64_t> {
    const std::int64_t kept = std::min(to, std::min(originalSize, modifiedSize));
    if (from < kept) {
      const std::int64_t wrong = FirstDifference(original.data(), modified.data(), from, kept);
      if (wrong < kept) return wrong;
    }
    const std::int64_t zeros = std::max(from, originalSize);
    if (zeros < to) {
      const std::int64_t wrong = FirstOther(modified.data(), 0, zeros, to);
      if (wrong < to) return wrong;
    }
    return std::nullopt;
  };
  std::int64_t covered = 0;
  for (const Span& span : written) {
    if (span.start > covered) {
      if (const auto wrong = checkUnwritten(covered, span.start)) return "the patched file differs at " + At(*wrong);
    }
    covered = std::max(covered, span.end);
  }
  if (const auto wrong = checkUnwritten(covered, length)) return "the patched file differs at " + At(*wrong);
  return std::nullopt;
}
