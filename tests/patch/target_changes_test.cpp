// The collected changes of "Patch!" and how they reach the target.

#include "patch/target_changes.h"

#include <gtest/gtest.h>

#include <random>

#include "fake_file_system.h"
#include "file_error_of.h"
#include "ips_builder.h"

namespace {

struct Change {
  std::uint32_t offset;
  Bytes data;  // a run when empty
  std::uint16_t runLength;
  std::uint8_t runValue;
};

Bytes With(Bytes bytes, std::size_t at, const Bytes& put) {
  if (bytes.size() < at + put.size()) bytes.resize(at + put.size());
  std::copy(put.begin(), put.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

Bytes ByteByByte(Bytes target, const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    const std::size_t count = change.data.empty() ? change.runLength : change.data.size();
    if (count > 0 && target.size() < change.offset + count) target.resize(change.offset + count);
    for (std::size_t i = 0; i < count; ++i)
      target[change.offset + i] = change.data.empty() ? change.runValue : change.data[i];
  }
  return target;
}

void Collect(TargetChanges& collected, const Change& change) {
  if (change.data.empty()) {
    collected.AddRun(change.offset, change.runLength, change.runValue);
  } else {
    collected.AddPlain(change.offset, change.data.size());
    // The data arrives in pieces, as the payload reader hands it over.
    const std::size_t half = change.data.size() / 2;
    collected.AppendData(std::span(change.data).first(half));
    collected.AppendData(std::span(change.data).subspan(half));
  }
}

// How the changes held so far are dealt with after some of them: written
// in file order, or compacted and in the end written growth first, as
// "Patch!" does.
enum class Between { Write, Compact };

// Applies the changes, writing or compacting after the given change numbers.
Bytes InBatches(const Bytes& target, const std::vector<Change>& changes, const std::vector<std::size_t>& batchEnds,
                Between between = Between::Write) {
  FakeFileSystem files;
  files.files["target"] = target;
  const FileHandle file = files.Open("target");
  TargetChanges collected;
  std::size_t nextEnd = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    Collect(collected, changes[i]);
    if (nextEnd < batchEnds.size() && batchEnds[nextEnd] == i) {
      if (between == Between::Write) {
        collected.WriteTo(files, file);
      } else {
        collected.Compact();
      }
      ++nextEnd;
    }
  }
  if (between == Between::Write) {
    collected.WriteTo(files, file);
  } else {
    collected.WriteGrowthFirst(files, file);
  }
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

TEST(TargetChanges, BatchesAndCompactingGiveTheSameBytesAsOneWrite) {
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
    EXPECT_EQ(InBatches(target, changes, batchEnds, Between::Compact), expected) << round;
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

// Compacting keeps only the bytes that will be written, so however much
// data comes in, what is held stays within the target's reach.
TEST(TargetChanges, CompactingKeepsOnlyTheFinalBytes) {
  TargetChanges changes;
  const Bytes data(1000, 'd');
  for (int i = 0; i < 50; ++i) {
    changes.AddPlain(100, data.size());
    changes.AppendData(data);
  }
  changes.AddRun(600, 1000, 'r');
  EXPECT_EQ(changes.DataSize(), 50000u);
  changes.Compact();
  EXPECT_EQ(changes.DataSize(), 500u) << "100..599: the run covers the rest";
}

namespace {

// A target of 10 bytes and changes inside it, behind it with a gap, and
// across its end: out of order, as the general way resolves them, or in
// file order, as they are their own pieces.
struct GrowingFixture {
  FakeFileSystem files;
  FileHandle file;
  TargetChanges changes;

  explicit GrowingFixture(bool inFileOrder = false) {
    files.files["target"] = Text("0123456789");
    file = files.Open("target");
    const auto plain = [&](std::uint32_t offset, const std::string& data) {
      changes.AddPlain(offset, data.size());
      changes.AppendData(Text(data));
    };
    if (inFileOrder) {
      changes.AddRun(1, 2, 'a');
      changes.AddRun(5, 1, 'b');
      plain(8, "wxyz");
      plain(20, "gh");
    } else {
      plain(20, "gh");
      changes.AddRun(1, 2, 'a');
      plain(8, "wxyz");
      changes.AddRun(5, 1, 'b');
    }
  }
};

}  // namespace

// The growth past the old end is written first, then the existing bytes:
// a disk too full for the growth fails before any of them changes.
TEST(TargetChanges, TheGrowthIsWrittenBeforeTheExistingBytes) {
  for (bool inFileOrder : {false, true}) {
    GrowingFixture f(inFileOrder);
    f.changes.WriteGrowthFirst(f.files, f.file);
    std::vector<std::string> writes;
    for (const std::string& line : f.files.Trace()) {
      if (line.starts_with("seek") || line.starts_with("write")) writes.push_back(line);
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"seek target 10", "write target 2", "seek target 20",
                                                "write target 2", "seek target 1", "write target 2", "seek target 5",
                                                "write target 1", "seek target 8", "write target 2"}))
        << inFileOrder;
    EXPECT_EQ(f.files.files["target"], With(Text("0aa34b67wxyz"), 20, Text("gh"))) << inFileOrder;
  }
}

// Whichever write of the growth fails, the target is left as it was, its
// length set back; the growth's failure is the one raised, even when
// setting the length back fails too.
TEST(TargetChanges, AFailedGrowthLeavesTheTargetAsItWas) {
  const struct {
    const char* name;
    std::vector<FileFault> faults;
    int raised;
  } cases[] = {
      {"the first write of the growth", {{"write", 1, kDiskFull}}, kDiskFull},
      {"the second write of the growth", {{"write", 2, kDiskFull}}, kDiskFull},
      {"the system's own disk-full code", {{"write", 2, 112}}, 112},
      {"the length cannot be read", {{"length", 1, 5}}, 5},
  };
  for (const auto& c : cases) {
    for (bool inFileOrder : {false, true}) {
      GrowingFixture f(inFileOrder);
      f.files.faults = c.faults;
      EXPECT_EQ(FileErrorOf([&] { f.changes.WriteGrowthFirst(f.files, f.file); }), c.raised) << c.name;
      EXPECT_EQ(f.files.files["target"], Text("0123456789")) << c.name;
    }
  }

  GrowingFixture stuck;
  stuck.files.faults = {{"write", 2, kDiskFull}, {"setlength", 1, 5}};
  EXPECT_EQ(FileErrorOf([&] { stuck.changes.WriteGrowthFirst(stuck.files, stuck.file); }), kDiskFull);
  const Bytes& left = stuck.files.files["target"];
  EXPECT_EQ(Bytes(left.begin(), left.begin() + 10), Text("0123456789")) << "no existing byte changed";
}

// Changes that come sorted and apart, as every patch pakwright diff makes
// does, are their own pieces without being resolved; that must give exactly
// the pieces resolving from the last change back gives, and a change out
// of order or overlapping must still be resolved. Steps of 0 to 3 bytes
// after the furthest end so far make changes that touch and that stand
// apart; in most rounds some reach back to anywhere before it.
TEST(TargetChanges, SortedChangesAreTheirOwnPiecesAsResolvingGivesThem) {
  std::mt19937 random(77);
  for (int round = 0; round < 400; ++round) {
    const unsigned backEvery = round % 4 == 0 ? 0 : 2 + round % 30;
    TargetChanges changes;
    std::uint32_t reach = 0;
    std::size_t held = 0;
    bool sorted = true;
    const int count = static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i) {
      std::uint32_t offset = reach + random() % 4;
      if (backEvery > 0 && random() % backEvery == 0) offset = random() % (reach + 1);
      // Runs of length 0 hold nothing and so never break the order.
      const std::size_t length = random() % 5 == 0 ? 0 : 1 + random() % 12;
      if (length > 0 && offset < reach) sorted = false;
      if (random() % 3 == 0 || length == 0) {
        changes.AddRun(offset, length, static_cast<std::uint8_t>(i));
      } else {
        changes.AddPlain(offset, length);
        changes.AppendData(Bytes(length, static_cast<std::uint8_t>(i)));
      }
      if (length > 0) ++held;
      reach = std::max(reach, static_cast<std::uint32_t>(offset + length));
    }
    const std::vector<TargetChanges::Piece> pieces = changes.VisiblePieces();
    EXPECT_EQ(pieces, changes.ResolvedPieces()) << "round " << round;
    if (sorted) {
      EXPECT_EQ(pieces.size(), held) << "round " << round << ": one piece per change";
    }
  }
}

namespace {

// Shapes of changes that overlap, made of `count` changes on a target of
// 1000 bytes. With a dozen changes they are resolved into pieces; with
// thousands, their bytes are laid out over the stretch they reach instead.
struct OverlapShape {
  const char* name;
  std::vector<Change> (*make)(std::size_t count, std::mt19937& random);
};

constexpr std::size_t kShapeTarget = 1000;

Change Plain(std::uint32_t offset, std::size_t length, std::mt19937& random) {
  Change change{offset, Bytes(length), 0, 0};
  for (auto& byte : change.data) byte = static_cast<std::uint8_t>(random());
  return change;
}

Change Run(std::uint32_t offset, std::size_t length, std::mt19937& random) {
  return {offset, {}, static_cast<std::uint16_t>(length), static_cast<std::uint8_t>(random())};
}

Change PlainOrRun(std::size_t i, std::uint32_t offset, std::size_t length, std::mt19937& random) {
  return i % 3 == 0 ? Run(offset, length, random) : Plain(offset, length, random);
}

const OverlapShape kOverlapShapes[] = {
    {"nested: each inside the one before, starting over every 300",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         const std::uint32_t depth = i % 300;
         changes.push_back(PlainOrRun(i, 100 + depth, 800 - 2 * depth, random));
       }
       return changes;
     }},
    {"enclosing: each around the one before",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         const std::uint32_t width = i % 400;
         changes.push_back(PlainOrRun(i, 450 - width, 2 * width + 1, random));
       }
       return changes;
     }},
    {"chained: each starts inside the one before and ends past it",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         changes.push_back(PlainOrRun(i, static_cast<std::uint32_t>(i * 3 % 900), 8 + random() % 33, random));
       }
       return changes;
     }},
    {"runs over plains over runs",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         const std::uint32_t offset = random() % 900;
         const std::size_t length = 1 + random() % 100;
         changes.push_back(i % 2 == 0 ? Run(offset, length * 2, random) : Plain(offset, length, random));
       }
       return changes;
     }},
    {"one byte each, anywhere in the target",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) changes.push_back(Plain(random() % kShapeTarget, 1, random));
       return changes;
     }},
    {"growth: past the end with gaps, out of order, across it",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         const std::uint32_t offset = kShapeTarget - 200 + random() % 1200;
         changes.push_back(PlainOrRun(i, offset, 1 + random() % 40, random));
       }
       return changes;
     }},
    {"apart but falling: each before the one before",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) {
         changes.push_back(PlainOrRun(i, static_cast<std::uint32_t>((count - i) * 5), 3, random));
       }
       return changes;
     }},
    {"the same stretch again and again",
     [](std::size_t count, std::mt19937& random) {
       std::vector<Change> changes;
       for (std::size_t i = 0; i < count; ++i) changes.push_back(PlainOrRun(i, 100, 64, random));
       return changes;
     }},
};

// The writes the changes must make: every stretch some change covers, one
// seek and one write each, those past the target's old end first.
std::vector<std::string> CoveredWrites(std::size_t targetSize, const std::vector<Change>& changes) {
  std::vector<bool> covered;
  for (const Change& change : changes) {
    const std::size_t count = change.data.empty() ? change.runLength : change.data.size();
    if (count == 0) continue;
    if (covered.size() < change.offset + count) covered.resize(change.offset + count);
    std::fill(covered.begin() + change.offset, covered.begin() + static_cast<std::ptrdiff_t>(change.offset + count),
              true);
  }
  std::vector<std::string> writes;
  const auto stretches = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < std::min(to, covered.size());) {
      if (!covered[at]) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < std::min(to, covered.size()) && covered[end]) ++end;
      writes.push_back("seek target " + std::to_string(at));
      writes.push_back("write target " + std::to_string(end - at));
      at = end;
    }
  };
  stretches(targetSize, covered.size());
  stretches(0, targetSize);
  return writes;
}

}  // namespace

// However the changes overlap, and whether they are resolved into pieces
// or laid out, the target ends as writing every change byte by byte in
// order leaves it: in one batch, in two, compacted between them; the
// writes are the stretches covered, growth first; and a disk full at the
// first write leaves the target as it was.
TEST(TargetChanges, OverlappingChangesGiveTheBytesOfAByteByByteApply) {
  for (const OverlapShape& shape : kOverlapShapes) {
    for (const std::size_t count : {12, 3000}) {
      const std::string label = std::string(shape.name) + ", " + std::to_string(count) + " changes";
      std::mt19937 random(static_cast<unsigned>(count));
      const std::vector<Change> changes = shape.make(count, random);
      Bytes target(kShapeTarget);
      for (auto& byte : target) byte = static_cast<std::uint8_t>(random());
      const Bytes expected = ByteByByte(target, changes);
      // Halves of 1500 changes are each laid out, as the whole is.
      const std::vector<std::size_t> half = {count / 2};
      EXPECT_EQ(InBatches(target, changes, {}), expected) << label;
      EXPECT_EQ(InBatches(target, changes, half), expected) << label;
      EXPECT_EQ(InBatches(target, changes, half, Between::Compact), expected) << label;

      FakeFileSystem files;
      files.files["target"] = target;
      const FileHandle file = files.Open("target");
      TargetChanges collected;
      for (const Change& change : changes) Collect(collected, change);
      collected.WriteGrowthFirst(files, file);
      std::vector<std::string> writes;
      for (const std::string& line : files.Trace()) {
        if (line.starts_with("seek") || line.starts_with("write")) writes.push_back(line);
      }
      EXPECT_EQ(writes, CoveredWrites(kShapeTarget, changes)) << label;

      FakeFileSystem full;
      full.files["target"] = target;
      full.faults = {{"write", 1, kDiskFull}};
      const FileHandle fullFile = full.Open("target");
      TargetChanges refused;
      for (const Change& change : changes) Collect(refused, change);
      EXPECT_EQ(FileErrorOf([&] { refused.WriteGrowthFirst(full, fullFile); }), kDiskFull) << label;
      EXPECT_EQ(full.files["target"], target) << label;
    }
  }
}
