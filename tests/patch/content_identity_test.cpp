// A file's identity: its size and CRC-32, as the messages show them and as
// the handlers read them from an open file.
#include "patch/content_identity.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"
#include "patch/crc32.h"

TEST(ContentIdentity, TextIsTheSizeInDecimalAndTheCrcInEightDigits) {
  EXPECT_EQ(ContentIdentityText({9, 0xCBF43926}), "9 bytes, CRC-32 CBF43926");
  EXPECT_EQ(ContentIdentityText({0, 0}), "0 bytes, CRC-32 00000000");
  EXPECT_EQ(ContentIdentityText({0xFFFFFFFFFFFFFFFF, 0xA}), "18446744073709551615 bytes, CRC-32 0000000A");
  const std::vector<std::uint8_t> checkText{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(IdentityOfBytes(checkText), (ContentIdentity{9, 0xCBF43926}));
}

// The whole file, from its start whatever the position, in reads of many
// bytes each.
TEST(ContentIdentity, ReadOnceFromTheStartInLargeBlocks) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{1000003}}) {
    FakeFileSystem files;
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    files.files["game.bin"] = bytes;
    const FileHandle file = files.Open("game.bin");
    files.Seek(file, size / 2);
    EXPECT_EQ(ReadContentIdentity(files, file), (ContentIdentity{size, Crc32(bytes)})) << size;
    std::uint64_t reads = 0;
    for (const FileCall& call : files.Calls()) reads += call.routine == "readupto" ? 1 : 0;
    EXPECT_LE(reads, size / 65536 + 2) << size;
    files.Close(file);
  }
}

TEST(ContentIdentity, AFailingReadRaisesAsEveryReadDoes) {
  FakeFileSystem files;
  files.files["game.bin"] = Bytes(200000, 1);
  files.faults.push_back({"readupto", 2, 23});
  const FileHandle file = files.Open("game.bin");
  try {
    ReadContentIdentity(files, file);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.Code(), 23);
  }
}
