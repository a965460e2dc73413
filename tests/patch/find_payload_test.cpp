#include "patch/payload.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "ips_builder.h"

namespace {

const Bytes kSignature = {0, 0, 0, 0, 'P', 'A', 'T', 'C', 'H'};

// The scan as the program's original design does it: one 9-byte window per
// byte position, compared as decimal text. The buffered scan must agree.
std::optional<std::uint64_t> ReferenceScan(const Bytes& file) {
  for (std::size_t p = 0; p + kSignatureSize <= file.size(); ++p) {
    if (ScanText(&file[p]) == "00008065846772") return p;
  }
  return std::nullopt;
}

struct Scanned {
  std::optional<FindPayloadResult> result;
  std::optional<int> errorCode;
  std::uint64_t positionAfter = 0;
};

Scanned Scan(const Bytes& file) {
  FakeFileSystem files;
  files.files["self"] = file;
  const FileHandle handle = files.Open("self");
  Scanned scanned;
  try {
    scanned.result = FindPayload(files, handle);
    std::uint8_t next = 0;
    // The file stands at the first record: read what comes next.
    if (files.ReadUpTo(handle, &next, 1) == 1) scanned.positionAfter = next;
  } catch (const FileError& error) {
    scanned.errorCode = error.Code();
  }
  return scanned;
}

}  // namespace

TEST(ScanText, DecimalValuesRunTogether) {
  const struct {
    Bytes window;
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0, 0x50, 0x41, 0x54, 0x43, 0x48}, "00008065846772"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, "000000000"},
      {{0x0A, 0xFF, 0x00, 1, 2, 3, 4, 5, 6}, "10255"
                                             "0123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanText(c.window.data()), c.text);
}

TEST(FindPayload, StandsOnTheFirstRecordOfTheFirstSignature) {
  // The 0x77 after "PATCH" is the first record's first byte.
  Bytes file = ProgramImage(300);
  file.insert(file.end(), {'P', 'A', 'T', 'C', 'H', 0x77, 0, 0, 0, 0, 'P', 'A', 'T', 'C', 'H', 0x88});
  const Scanned scanned = Scan(file);
  ASSERT_TRUE(scanned.result);
  EXPECT_TRUE(scanned.result->headerValid);
  EXPECT_EQ(scanned.result->scanPosition, 297u) << "one past the signature's start";
  EXPECT_EQ(scanned.positionAfter, 0x77);
}

// The scan reads in blocks; signatures at and across block boundaries, and
// near misses before them, must be found exactly where the byte-by-byte
// scan finds them.
TEST(FindPayload, AgreesWithTheByteByByteScanAcrossBlockBoundaries) {
  constexpr std::size_t kBlock = 256 * 1024;
  for (std::size_t start : {std::size_t{0}, std::size_t{1}, kBlock - 9, kBlock - 8, kBlock - 5, kBlock - 4,
                            kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7}) {
    Bytes file(start, 0);  // long runs of zeros: every position is a candidate
    for (std::size_t i = 0; i < start; i += 5) file[i] = 'P';
    file.insert(file.end(), kSignature.begin(), kSignature.end());
    file.insert(file.end(), {0x12, 'E', 'O', 'F'});
    const auto expected = ReferenceScan(file);
    ASSERT_TRUE(expected) << start;
    const Scanned scanned = Scan(file);
    ASSERT_TRUE(scanned.result) << start;
    EXPECT_EQ(scanned.result->scanPosition, *expected + 1) << start;
    EXPECT_EQ(scanned.positionAfter, 0x12) << start;
  }
}

// The search FindPayload runs on every block, on its own: what pakwright
// uses to check a program and to find a patch program's payload.
TEST(FindSignature, FindsTheFirstSignatureWhereTheByteByByteScanDoes) {
  Bytes twice = ProgramImage(40);
  twice.insert(twice.end(), kSignature.begin(), kSignature.end());
  twice.insert(twice.end(), kSignature.begin(), kSignature.end());
  Bytes nearMiss = {0, 0, 0, 0, 'P', 'A', 'T', 'C', 'X', 0, 0, 0, 1, 'P', 'A', 'T', 'C', 'H'};
  const Bytes cases[] = {kSignature, twice, nearMiss, Bytes(kSignature.begin(), kSignature.end() - 1), {}};
  for (const Bytes& bytes : cases) {
    const auto expected = ReferenceScan(bytes);
    const auto found = FindSignature(bytes);
    EXPECT_EQ(found.has_value(), expected.has_value()) << bytes.size();
    EXPECT_EQ(found.value_or(0), expected.value_or(0)) << bytes.size();
  }
}

TEST(FindPayload, EndOfFileWhenThereIsNoSignature) {
  Bytes nearMiss = ProgramImage(1000);
  nearMiss.insert(nearMiss.end(), {1, 0, 0, 0, 'P', 'A', 'T', 'C', 'H', 0, 0, 0, 0, 'P', 'A', 'T', 'C', 'X'});
  Bytes cutInside = ProgramImage(100);
  cutInside.insert(cutInside.end(), {'P', 'A', 'T', 'C'});
  const Bytes cases[] = {{}, {0, 0, 0, 0, 'P'}, Bytes(200000, 0), nearMiss, cutInside};
  for (const Bytes& file : cases) {
    EXPECT_FALSE(ReferenceScan(file));
    EXPECT_EQ(Scan(file).errorCode, kEndOfFile) << file.size();
  }
}

TEST(FindPayload, HeaderCheckFailsWhenTheFileChangesBetweenTheReads) {
  FakeFileSystem files;
  Bytes file = Executable(ProgramImage(100), IpsBuilder().End());
  files.files["self"] = file;
  // The header read seeks to the signature's start + 4: cut the file there.
  files.beforeCall = [&](const FileCall& call) {
    if (call.routine == "seek" && call.amount == 100) files.files[call.name].resize(102);
  };
  const FileHandle handle = files.Open("self");
  const FindPayloadResult result = FindPayload(files, handle);
  EXPECT_FALSE(result.headerValid);
  EXPECT_EQ(result.scanPosition, 97u);
}
