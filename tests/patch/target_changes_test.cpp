// The collected changes of "Patch!" and how they reach the target.

#include "patch/target_changes.h"

#include <gtest/gtest.h>

#include <random>

#include "fake_file_system.h"

namespace {

struct Change {
  std::uint32_t offset;
  Bytes data;  // a run when empty
  std::uint16_t runLength;
  std::uint8_t runValue;
};

Bytes ByteByByte(Bytes target, const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    const std::size_t count = change.data.empty() ? change.runLength : change.data.size();
    if (count > 0 && target.size() < change.offset + count) target.resize(change.offset + count);
    for (std::size_t i = 0; i < count; ++i)
      target[change.offset + i] = change.data.empty() ? change.runValue : change.data[i];
  }
  return target;
}

// Applies the changes in batches that end after the given change numbers.
Bytes InBatches(const Bytes& target, const std::vector<Change>& changes, const std::vector<std::size_t>& batchEnds) {
  FakeFileSystem files;
  files.files["target"] = target;
  const FileHandle file = files.Open("target");
  TargetChanges collected;
  std::size_t nextEnd = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    if (change.data.empty()) {
      collected.AddRun(change.offset, change.runLength, change.runValue);
    } else {
      collected.AddPlain(change.offset, change.data.size());
      // The data arrives in pieces, as the payload reader hands it over.
      const std::size_t half = change.data.size() / 2;
      collected.AppendData(std::span(change.data).first(half));
      collected.AppendData(std::span(change.data).subspan(half));
    }
    if (nextEnd < batchEnds.size() && batchEnds[nextEnd] == i) {
      collected.WriteTo(files, file);
      ++nextEnd;
    }
  }
  collected.WriteTo(files, file);
  files.Close(file);
  return files.files["target"];
}

}  // namespace

TEST(TargetChanges, LaterChangesWinAndTheTargetGrows) {
  const Bytes target = {'0', '1', '2', '3', '4', '5'};
  const std::vector<Change> changes = {
      {1, {'a', 'b', 'c'}, 0, 0}, {2, {}, 3, 'r'}, {0, {'z'}, 0, 0}, {9, {'e', 'f'}, 0, 0}, {4, {}, 0, 'n'},
  };
  EXPECT_EQ(InBatches(target, changes, {}), (Bytes{'z', 'a', 'r', 'r', 'r', '5', 0, 0, 0, 'e', 'f'}));
}

TEST(TargetChanges, BatchesGiveTheSameBytesAsOneWrite) {
  std::mt19937 random(1234);
  for (int round = 0; round < 20; ++round) {
    std::vector<Change> changes;
    for (int i = 0; i < 200; ++i) {
      Change change{static_cast<std::uint32_t>(random() % 5000), {}, 0, 0};
      if (random() % 4 == 0) {
        change.runLength = static_cast<std::uint16_t>(random() % 300);
        change.runValue = static_cast<std::uint8_t>(random());
      } else {
        change.data.resize(1 + random() % 200);
        for (auto& byte : change.data) byte = static_cast<std::uint8_t>(random());
      }
      changes.push_back(change);
    }
    Bytes target(random() % 6000);
    for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
    std::vector<std::size_t> batchEnds;
    for (std::size_t i = 0; i < changes.size(); ++i)
      if (random() % 25 == 0) batchEnds.push_back(i);
    const Bytes expected = ByteByByte(target, changes);
    EXPECT_EQ(InBatches(target, changes, {}), expected) << round;
    EXPECT_EQ(InBatches(target, changes, batchEnds), expected) << round;
  }
}

TEST(TargetChanges, StretchesThatFollowOneAnotherGoOutAsOneWrite) {
  FakeFileSystem files;
  files.files["target"] = Bytes(100, 'x');
  const FileHandle file = files.Open("target");
  TargetChanges changes;
  changes.AddRun(10, 5, 'a');
  changes.AddRun(15, 5, 'b');
  changes.AddRun(12, 2, 'c');
  changes.AddRun(50, 1, 'd');
  changes.WriteTo(files, file);
  EXPECT_EQ(files.WriteCalls(), 2) << "10..19 in one write, 50 in another";
  changes.WriteTo(files, file);
  EXPECT_EQ(files.WriteCalls(), 2) << "a written batch is forgotten";
}
