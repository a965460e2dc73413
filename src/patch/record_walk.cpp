#include "patch/record_walk.h"

#include <algorithm>

#include "patch/ips_format.h"
#include "patch/payload.h"
#include "patch/target_changes.h"

namespace {

// The plain records' data that applying holds before it folds what it
// holds into the final bytes: enough for any usual patch in one go, and a
// bound for a 32-bit program. Folding leaves at most kTargetReach bytes,
// so there is always room for the next record after it.
constexpr std::uint64_t kMostHeldData = 64 * 1024 * 1024;
static_assert(kTargetReach + kMaxRecordSize < kMostHeldData);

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
  Applied(RecordListener& listener, FileRoutines& files, FileHandle target, std::uint64_t dataRoom)
      : listener_(listener),
        files_(files),
        target_(target),
        changes_(static_cast<std::size_t>(std::min(dataRoom, kMostHeldData))) {}

  void Plain(PayloadReader& payload, std::uint32_t offset, std::uint16_t size) override {
    if (!listener_.Execute()) {
      payload.SkipData(size);
      return;
    }
    // Nothing is written before the walk is complete, so neither a payload
    // cut short nor a full disk can leave the target half-patched.
    if (changes_.DataSize() + size > kMostHeldData) changes_.Compact();
    changes_.AddPlain(offset, size);
    for (std::size_t left = size; left > 0;) {
      const auto chunk = payload.ReadDataChunk(left);
      changes_.AppendData(chunk);
      left -= chunk.size();
    }
  }

  void Run(std::uint32_t offset, RunRecordData run) override {
    if (run.length > 0 && listener_.Execute()) changes_.AddRun(offset, run.length, run.value);
  }

  void WriteOut() { changes_.WriteGrowthFirst(files_, target_); }

 private:
  RecordListener& listener_;
  FileRoutines& files_;
  FileHandle target_;
  TargetChanges changes_;
};

}  // namespace

void StudyRecords(PayloadReader& payload, RecordListener& listener) {
  Discarded discarded;
  Walk(payload, listener, discarded);
}

void ApplyRecords(PayloadReader& payload, RecordListener& listener, FileRoutines& files, FileHandle target,
                  std::uint64_t dataRoom) {
  Applied applied(listener, files, target, dataRoom);
  Walk(payload, listener, applied);
  applied.WriteOut();
}
