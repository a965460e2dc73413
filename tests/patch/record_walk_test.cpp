// Both handlers walk the payload's records: "Select file" lists them
// without writing, "Patch!" lists and writes them.

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "patch/hex_text.h"
#include "patch/payload.h"
#include "patch/record_walk.h"
#include "patch_flow.h"

namespace {

const Bytes kTen = Text("0123456789");

struct WalkCase {
  const char* name;
  Bytes payload;
  Bytes target;
  std::vector<std::string> rows;  // RecordGrid after either handler
  Bytes patched;
};

Bytes With(Bytes bytes, std::size_t at, const Bytes& put) {
  if (bytes.size() < at + put.size()) bytes.resize(at + put.size());
  std::copy(put.begin(), put.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

const WalkCase kWalks[] = {
    {"plain", IpsBuilder().Plain(2, {0xAA, 0xBB}).End(), kTen, {"1 2 3 Execute"}, With(kTen, 2, {0xAA, 0xBB})},
    {"run", IpsBuilder().Run(1, 4, 0xFF).End(), kTen, {"1 1 0 Execute"}, With(kTen, 1, Bytes(4, 0xFF))},
    {"run of length 0 writes nothing but counts",
     IpsBuilder().Run(3, 0, 0x55).Plain(9, {'x'}).End(), kTen, {"1 3 2 Execute", "2 9 9 Execute"},
     With(kTen, 9, {'x'})},
    {"run at offset 0 lists -1", IpsBuilder().Run(0, 2, 7).End(), kTen, {"1 0 -1 Execute"}, With(kTen, 0, {7, 7})},
    {"plain past the end grows the target", IpsBuilder().Plain(12, {1, 2}).End(), kTen, {"1 C D Execute"},
     With(With(kTen, 10, {0, 0}), 12, {1, 2})},
    {"run past the end grows the target", IpsBuilder().Run(0x20, 3, 9).End(), kTen, {"1 20 1F Execute"},
     With(kTen, 0x20, {9, 9, 9})},
    {"overlapping records: the later wins",
     IpsBuilder().Plain(0, {1, 2, 3, 4}).Run(2, 4, 9).Plain(3, {7}).End(), kTen,
     {"1 0 3 Execute", "2 2 1 Execute", "3 3 3 Execute"}, With(kTen, 0, {1, 2, 9, 7, 9, 9})},
    {"empty payload keeps one row holding the end marker", IpsBuilder().End(), kTen, {"1 454F46  "}, kTen},
    {"largest offset and size", IpsBuilder().Plain(0xFFFFFF, Bytes(65535, 0x5A)).End(), Bytes{1},
     {"1 FFFFFF 100FFFD Execute"}, With(Bytes{1}, 0xFFFFFF, Bytes(65535, 0x5A))},
};

}  // namespace

TEST(RecordWalk, SelectFileListsEveryRecordAndWritesNothing) {
  for (const WalkCase& walk : kWalks) {
    PatchFlow flow(Executable(ProgramImage(64), walk.payload), walk.target);
    ASSERT_EQ(flow.SelectFileError(), 0) << walk.name;
    EXPECT_EQ(flow.GridRows(), walk.rows) << walk.name;
    EXPECT_EQ(flow.files.files[kTarget], walk.target) << walk.name;
    EXPECT_EQ(flow.files.OpenCount(), 0) << walk.name;
  }
}

TEST(RecordWalk, PatchListsAndWritesEveryRecordInPayloadOrder) {
  for (const WalkCase& walk : kWalks) {
    PatchFlow flow(Executable(ProgramImage(64), walk.payload), walk.target);
    flow.SelectFile();
    ASSERT_EQ(flow.PatchError(), 0) << walk.name;
    EXPECT_EQ(flow.GridRows(), walk.rows) << walk.name;
    EXPECT_EQ(flow.files.files[kTarget], walk.patched) << walk.name;
    EXPECT_EQ(flow.files.OpenCount(), 0) << walk.name;
  }
}

TEST(RecordWalk, PayloadCutShortFailsTheSelectionWithEndOfFile) {
  const Bytes cuts[] = {
      IpsBuilder().Plain(1, {1, 2, 3}).Unfinished(),               // no end marker
      IpsBuilder().Raw({0, 0, 1, 0, 4, 'a', 'b'}).Unfinished(),    // data cut short
      IpsBuilder().Raw({0, 0, 1, 0, 0, 0}).Unfinished(),           // run length cut short
      IpsBuilder().Raw({0, 0}).Unfinished(),                       // offset cut short
      IpsBuilder().Raw({'E', 'O'}).Unfinished(),
  };
  for (const Bytes& payload : cuts) {
    PatchFlow flow(Executable(ProgramImage(64), payload), kTen);
    EXPECT_EQ(flow.SelectFileError(), kEndOfFile);
    EXPECT_EQ(flow.files.files[kTarget], kTen);
    EXPECT_NE(flow.window.label1, "     Status: file selected!");
    // The failure ends the handler where it happened: both files stay open.
    EXPECT_TRUE(flow.files.IsOpen(kSelfCopy));
    EXPECT_TRUE(flow.files.IsOpen(kTarget));
  }
}

TEST(RecordWalk, TheFirstOfTwoSignaturesMarksThePayload) {
  const Bytes first = IpsBuilder().Plain(0, {'A'}).End();
  const Bytes second = Executable(ProgramImage(8), IpsBuilder().Plain(0, {'B'}).Plain(1, {'B'}).End());
  PatchFlow flow(Executable(Executable(ProgramImage(64), first), second), kTen);
  flow.SelectFile();
  flow.Patch();
  EXPECT_EQ(flow.GridRows(), std::vector<std::string>{"1 0 0 Execute"});
  EXPECT_EQ(flow.files.files[kTarget], With(kTen, 0, {'A'}));
}

TEST(RecordWalk, OnlyRecordsWhoseActionCellReadsExecuteAreWritten) {
  PatchFlow flow(Executable(ProgramImage(64), IpsBuilder().Plain(0, {'A'}).Run(1, 2, 'B').End()), kTen);
  flow.SelectFile();
  // A window whose grid turns every action cell to something else: the
  // records are still read and listed, but nothing reaches the target.
  struct NoExecute : FakeWindow {
    void SetRecordGridCell(int column, int row, const std::string& text) override {
      FakeWindow::SetRecordGridCell(column, row, column == 3 ? "Skip" : text);
    }
  } window;
  window.targetName = kTarget;
  ASSERT_NO_THROW(PatchButtonClick(window, flow.files, flow.state));
  EXPECT_EQ(flow.files.files[kTarget], kTen);
  EXPECT_EQ(window.notes.back(), "Operation completed!");
}

namespace {

// Writes a payload's records byte by byte, the way the program's original
// design does, as the measure for the buffered writer.
Bytes ReferencePatch(Bytes target, const Bytes& payload) {
  std::size_t at = 5;
  auto next = [&](int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | payload.at(at++);
    return value;
  };
  auto put = [&](std::size_t position, std::uint8_t value) {
    if (target.size() <= position) target.resize(position + 1);
    target[position] = value;
  };
  for (;;) {
    const std::uint32_t offset = next(3);
    if (offset == 0x454F46) return target;
    const std::uint32_t size = next(2);
    if (size > 0) {
      for (std::uint32_t i = 0; i < size; ++i) put(offset + i, static_cast<std::uint8_t>(next(1)));
    } else {
      const std::uint32_t length = next(2);
      const auto value = static_cast<std::uint8_t>(next(1));
      for (std::uint32_t i = 0; i < length; ++i) put(offset + i, value);
    }
  }
}

}  // namespace

// Many overlapping records across page boundaries and past the end: the
// buffered writer must leave exactly the bytes the byte-by-byte one does,
// and reach the target in far fewer writes than there are records.
TEST(RecordWalk, BufferedWritesGiveTheByteByByteResult) {
  std::mt19937 random(2016);
  const struct {
    std::size_t targetSize;
    std::uint32_t offsets;     // records start below this
    std::uint32_t longestData; // and carry up to this many bytes
  } cases[] = {
      {0, 400000, 3000},      // everything past the old end
      {1000, 400000, 3000},   // a small target that grows
      {300000, 400000, 3000}, // across many 64 KB steps
      {500, 2000, 40},        // dense: records touch, nest and overlap all the time
  };
  for (const auto& c : cases) {
    const std::size_t targetSize = c.targetSize;
    IpsBuilder ips;
    for (int i = 0; i < 400; ++i) {
      const std::uint32_t offset = random() % c.offsets;
      if (random() % 10 == 0) {
        ips.Run(offset, static_cast<std::uint16_t>(random() % (c.longestData * 20)), static_cast<std::uint8_t>(random()));
      } else {
        Bytes data(1 + random() % c.longestData);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        ips.Plain(offset == 0x454F46 ? 1 : offset, data);
      }
    }
    Bytes target(targetSize);
    for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
    const Bytes payload = ips.End();
    PatchFlow flow(Executable(ProgramImage(5000), payload), target);
    flow.SelectFile();
    ASSERT_EQ(flow.PatchError(), 0);
    EXPECT_EQ(flow.files.files[kTarget], ReferencePatch(target, payload)) << targetSize;
    EXPECT_LT(flow.files.WriteCalls(), 50) << targetSize;
  }
}

// Thousands of records on a small target, one byte each or a few, most
// of them overlapping and some past its end, as a hostile patch may hold
// them: "Patch!" lays their bytes out rather than sorting them into
// pieces, and must still leave exactly what writing them byte by byte does.
TEST(RecordWalk, ThousandsOfOverlappingRecordsGiveTheByteByByteResult) {
  std::mt19937 random(21);
  IpsBuilder ips;
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t offset = random() % 5000;
    if (i % 7 == 0) {
      ips.Run(offset, static_cast<std::uint16_t>(random() % 50), static_cast<std::uint8_t>(random()));
    } else {
      Bytes data(1 + random() % (i % 2 == 0 ? 1 : 12));
      for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
      ips.Plain(offset, data);
    }
  }
  Bytes target(4000);
  for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
  const Bytes payload = ips.End();
  PatchFlow flow(Executable(ProgramImage(5000), payload), target);
  flow.SelectFile();
  ASSERT_EQ(flow.PatchError(), 0);
  EXPECT_EQ(flow.files.files[kTarget], ReferencePatch(target, payload));
  EXPECT_LT(flow.files.WriteCalls(), 10);
}

namespace {

// Follows the walk and, while applying, lets through only the records
// whose numbers (from 1) it is given.
struct ListenerLog final : RecordListener {
  std::vector<std::string> events;
  std::vector<int> executed;
  int records = 0;

  void OffsetRead(std::uint32_t offset) override { events.push_back("offset " + HexText(offset)); }
  void SizeRead(std::uint32_t offset, std::uint16_t size) override {
    ++records;
    events.push_back("size " + HexText(offset) + " " + std::to_string(size));
  }
  bool Execute() override {
    events.push_back("execute?");
    return std::find(executed.begin(), executed.end(), records) != executed.end();
  }
  void RecordRead(const IpsRecord& record) override {
    events.push_back("record " + HexText(record.offset) + " " + std::to_string(record.size) + " " +
                     std::to_string(record.runLength) + " " + std::to_string(record.runValue));
  }
};

// The payload as a file of its own, opened and standing at its first record.
struct OpenPayload {
  FakeFileSystem files;
  FileHandle payload;
  FileHandle target;

  OpenPayload(const Bytes& ips, const Bytes& targetBytes) {
    files.files["payload"] = ips;
    files.files["target"] = targetBytes;
    payload = files.Open("payload");
    files.Seek(payload, 5);
    target = files.Open("target");
  }
};

}  // namespace

// The walk needs no window: a listener hears of every record in payload
// order, and is asked about writing only while applying, once for each
// record that has bytes to write.
TEST(RecordWalk, ListenerFollowsEveryRecordInPayloadOrder) {
  const Bytes ips = IpsBuilder().Plain(2, {0xAA, 0xBB}).Run(1, 0, 9).Run(7, 3, 0x5C).End();
  const std::vector<std::string> study = {
      "offset 2", "size 2 2", "record 2 2 0 0",   "offset 1", "size 1 0", "record 1 0 0 9",
      "offset 7", "size 7 0", "record 7 0 3 92", "offset 454F46"};
  std::vector<std::string> apply = study;
  apply.insert(apply.begin() + 2, "execute?");
  apply.insert(apply.begin() + 9, "execute?");  // the run of length 0 has nothing to write

  OpenPayload studied(ips, kTen);
  PayloadReader studyReader(studied.files, studied.payload);
  ListenerLog studyLog;
  StudyRecords(studyReader, studyLog);
  EXPECT_EQ(studyLog.events, study);
  EXPECT_EQ(studied.files.WriteCalls(), 0);
  EXPECT_EQ(studyReader.Consumed(), ips.size() - 5) << "the walk stops right behind the end marker";

  OpenPayload applied(ips, kTen);
  PayloadReader applyReader(applied.files, applied.payload);
  ListenerLog applyLog;
  applyLog.executed = {1, 3};
  ApplyRecords(applyReader, applyLog, applied.files, applied.target, ips.size());
  EXPECT_EQ(applyLog.events, apply);
  EXPECT_EQ(applied.files.files["target"], With(With(kTen, 2, {0xAA, 0xBB}), 7, {0x5C, 0x5C, 0x5C}));
}

// What "Patch!" writes, applying the records without any window, as
// pakwright will.
TEST(RecordWalk, ApplyingWithoutAWindowWritesWhatPatchWrites) {
  for (const WalkCase& walk : kWalks) {
    OpenPayload open(walk.payload, walk.target);
    PayloadReader payload(open.files, open.payload);
    ListenerLog everything;
    everything.executed = {1, 2, 3};
    ApplyRecords(payload, everything, open.files, open.target, walk.payload.size());
    EXPECT_EQ(open.files.files["target"], walk.patched) << walk.name;
  }
}

// Only the records the listener lets through are written; a record it
// holds back is still read in full.
TEST(RecordWalk, ARecordHeldBackLeavesTheTargetAsTheOthersMakeIt) {
  const Bytes ips = IpsBuilder().Plain(0, {'A'}).Plain(1, {'B', 'B'}).Run(3, 2, 'C').End();
  OpenPayload open(ips, kTen);
  PayloadReader payload(open.files, open.payload);
  ListenerLog secondHeldBack;
  secondHeldBack.executed = {1, 3};
  ApplyRecords(payload, secondHeldBack, open.files, open.target, ips.size());
  EXPECT_EQ(open.files.files["target"], With(With(kTen, 0, {'A'}), 3, {'C', 'C'}));
  EXPECT_EQ(secondHeldBack.records, 3);
}

// A payload cut short stops the walk where its bytes run out; the listener
// has heard of every record before, and nothing was written.
TEST(RecordWalk, PayloadCutShortStopsTheWalkWithEndOfFile) {
  const Bytes ips = IpsBuilder().Plain(2, {1}).Raw({0, 0, 4, 0, 3, 'x'}).Unfinished();
  for (bool applying : {false, true}) {
    OpenPayload open(ips, kTen);
    PayloadReader payload(open.files, open.payload);
    ListenerLog log;
    log.executed = {1, 2};
    try {
      if (applying) {
        ApplyRecords(payload, log, open.files, open.target, ips.size());
      } else {
        StudyRecords(payload, log);
      }
      ADD_FAILURE() << "no failure raised";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Code(), kEndOfFile);
    }
    EXPECT_EQ(log.records, 2) << applying;
    EXPECT_EQ(log.events.back(), applying ? "execute?" : "size 4 3");
    EXPECT_EQ(open.files.files["target"], kTen) << applying;
  }
}

// A payload whose records carry more data than applying holds at once
// (64 MB) is folded as it comes in, not written in batches: a cut at its
// very end still leaves the target untouched, and a whole one gives the
// byte-by-byte result.
TEST(RecordWalk, APayloadBeyondWhatIsHeldIsWrittenOnlyWhenComplete) {
  IpsBuilder ips;
  Bytes data(65535);
  for (std::uint32_t i = 0; i < 1100; ++i) {
    std::fill(data.begin(), data.end(), static_cast<std::uint8_t>(i));
    ips.Plain(i * 4099 % 0xF00000, data);
  }
  const Bytes target = Text("a small target");
  for (bool complete : {false, true}) {
    const Bytes payload = complete ? ips.End() : ips.Unfinished();
    OpenPayload open(payload, target);
    PayloadReader reader(open.files, open.payload);
    ListenerLog everything;
    everything.executed.resize(1100);
    std::iota(everything.executed.begin(), everything.executed.end(), 1);
    const int error = FileErrorOf([&] { ApplyRecords(reader, everything, open.files, open.target, payload.size()); });
    if (complete) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(open.files.files["target"], ReferencePatch(target, payload));
    } else {
      EXPECT_EQ(error, kEndOfFile);
      EXPECT_EQ(open.files.files["target"], target);
      EXPECT_EQ(open.files.WriteCalls(), 0);
    }
  }
}
