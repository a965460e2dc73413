#include "patch/record_walk.h"

#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/target_changes.h"

namespace {

// What becomes of a record's bytes once its header has been read.
class RecordBytes {
 public:
  virtual ~RecordBytes() = default;
  virtual void Plain(PayloadReader& payload, std::uint32_t offset, std::uint16_t size) = 0;
  virtual void Run(std::uint32_t offset, RunRecordData run) = 0;
};

void Walk(PayloadReader& payload, RecordListener& listener, RecordBytes& bytes) {
  for (;;) {
    const std::uint32_t offset = payload.ReadOffset();
    listener.OffsetRead(offset);
    if (offset == kEndMarker) return;
    const std::uint16_t size = payload.ReadSize();
    listener.SizeRead(offset, size);
    IpsRecord record{offset, size, 0, 0};
    if (size > 0) {
      bytes.Plain(payload, offset, size);
    } else {
      const RunRecordData run = payload.ReadRun();
      record.runLength = run.length;
      record.runValue = run.value;
      bytes.Run(offset, run);
    }
    listener.RecordRead(record);
  }
}

class Discarded final : public RecordBytes {
 public:
  void Plain(PayloadReader& payload, std::uint32_t, std::uint16_t size) override { payload.SkipData(size); }
  void Run(std::uint32_t, RunRecordData) override {}
};

class Applied final : public RecordBytes {
 public:
  explicit Applied(RecordListener& listener) : listener_(listener) {}

  // Nothing is written before the walk is complete, so neither a payload
  // cut short nor a full disk can leave the target half-patched.
  void Plain(PayloadReader& payload, std::uint32_t offset, std::uint16_t size) override {
    if (!listener_.Execute()) {
      payload.SkipData(size);
      return;
    }
    const std::uint64_t end = std::uint64_t{offset} + size;
    for (std::uint64_t at = offset; at < end;) {
      const auto chunk = payload.ReadDataChunk(static_cast<std::size_t>(end - at));
      changes_.Copy(at, chunk);
      at += chunk.size();
    }
  }

  void Run(std::uint32_t offset, RunRecordData run) override {
    if (run.length > 0 && listener_.Execute()) changes_.Fill(offset, run.length, run.value);
  }

  const TargetChanges& Changes() const { return changes_; }

 private:
  RecordListener& listener_;
  TargetChanges changes_;
};

}  // namespace

void StudyRecords(PayloadReader& payload, RecordListener& listener) {
  Discarded discarded;
  Walk(payload, listener, discarded);
}

void ApplyRecords(PayloadReader& payload, RecordListener& listener, FileRoutines& files, FileHandle target) {
  Applied applied(listener);
  Walk(payload, listener, applied);
  applied.Changes().WriteGrowthFirst(files, target);
}
