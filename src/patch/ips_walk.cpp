/*
 * Runs the shared record walk over a patch in memory and tells where and how it ended. WalkIps
 * checks the header, puts a copy of the bytes into a one-file memory file system and lets
 * StudyRecords read from there. RecordCollector stores the records straight into the result, so
 * those read before a cut are kept.
 */
#include "patch/ips_walk.h"

#include "patch/file_error.h"
#include "patch/ips_format.h"
#include "patch/memory_file_routines.h"
#include "patch/payload.h"

namespace {

// Keeps every record the walk reads, and where the next one begins.
class RecordCollector final : public RecordListener {
 public:
  RecordCollector(std::vector<IpsRecord>& records, const PayloadReader& payload)
      : records_(records), payload_(payload) {}

  void RecordRead(const IpsRecord& record) override {
    records_.push_back(record);
    // Taken only after a whole record, so it stays at the start of a record that is then cut
    // short.
    nextStart_ = payload_.Consumed();
  }

  // Counted from the first record.
  std::uint64_t NextStart() const { return nextStart_; }

 private:
  std::vector<IpsRecord>& records_;
  const PayloadReader& payload_;
  std::uint64_t nextStart_ = 0;
};

}  // namespace

IpsWalk WalkIps(ByteSpan patch, std::size_t base) {
  IpsWalk walk;
  if (!IsPlainIps(patch)) {
    walk.problem = "no \"PATCH\" header at " + OffsetText(base);
    return walk;
  }

  MemoryFileRoutines files;
  const std::string name = "patch";
  files.files[name].assign(patch.begin(), patch.end());
  const FileHandle file = files.Open(name);
  // Past the header, so that Consumed counts from the first record; the header size is added back
  // for offsets in the patch.
  files.Seek(file, kIpsHeaderSize);
  PayloadReader payload(files, file);
  RecordCollector collector(walk.records, payload);
  try {
    StudyRecords(payload, collector);
    walk.end = kIpsHeaderSize + static_cast<std::size_t>(payload.Consumed());
    walk.complete = true;
  } catch (const FileError& error) {
    // Only running out of bytes means a cut patch; any other file error goes on to the caller.
    if (error.Code() != kEndOfFile) throw;
    // After one plain record with 3 data bytes NextStart is 3 + 2 + 3 = 8, so start is 13.
    const std::size_t start = kIpsHeaderSize + static_cast<std::size_t>(collector.NextStart());
    walk.end = start;
    if (payload.Consumed() == collector.NextStart()) {
      // Not one byte of a next record: the patch just stops.
      walk.problem = "the \"EOF\" marker is missing: the patch ends at " + OffsetText(base + start);
    } else {
      walk.problem = "record " + std::to_string(walk.records.size() + 1) + " at " + OffsetText(base + start) +
                     " is cut short: the patch ends at " + OffsetText(base + patch.size());
    }
  }
  files.Close(file);
  return walk;
}
