// CRC-32 as ZIP and PNG compute it: known values, and agreement with the
// polynomial worked bit by bit at every length and alignment, in one piece
// and in pieces, by every method this processor has (the folding, the
// 16-byte tables and the byte steps each take over at some length).
#include "patch/crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The definition itself: one bit at a time.
std::uint32_t BitByBit(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t state = 0xFFFFFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    state ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) state = (state >> 1) ^ ((state & 1) ? 0xEDB88320 : 0);
  }
  return ~state;
}

const Crc32Method kMethods[] = {Crc32Method::Tables, Crc32Method::Folding, Crc32Method::WideFolding};

std::string NameOf(Crc32Method method) {
  switch (method) {
    case Crc32Method::Tables: return "tables";
    case Crc32Method::Folding: return "folding";
    case Crc32Method::WideFolding: return "wide folding";
  }
  return "?";
}

Bytes Random(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace

TEST(Crc32, KnownValues) {
  // As zlib's crc32, cksum -a crc32b and every ZIP tool give them.
  Bytes counting;
  for (int i = 0; i < 4096; ++i) {
    for (int byte = 0; byte < 256; ++byte) counting.push_back(static_cast<std::uint8_t>(byte));
  }
  const struct {
    const char* name;
    Bytes bytes;
    std::uint32_t crc;
  } cases[] = {
      {"nothing", {}, 0x00000000},
      {"a", BytesOf("a"), 0xE8B7BE43},
      {"the check value", BytesOf("123456789"), 0xCBF43926},
      {"a sentence", BytesOf("The quick brown fox jumps over the lazy dog"), 0x414FA339},
      {"1 MiB of zeros", Bytes(1 << 20, 0), 0xA738EA1C},
      {"1 MiB counting 0..255", counting, 0x04D0E435},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Crc32(c.bytes), c.crc) << c.name;
    for (Crc32Method method : kMethods) {
      if (!Crc32MethodAvailable(method)) continue;
      EXPECT_EQ(Crc32By(method, c.bytes), c.crc) << c.name << ", " << NameOf(method);
    }
  }
}

// The tables are there everywhere; on an x86 processor of this century
// the folding too. A method missing here is untested on this machine.
TEST(Crc32, MethodsOfThisProcessor) {
  EXPECT_TRUE(Crc32MethodAvailable(Crc32Method::Tables));
  for (Crc32Method method : kMethods) {
    if (!Crc32MethodAvailable(method)) std::printf("note: CRC-32 by %s cannot be tested here\n", NameOf(method).c_str());
  }
}

TEST(Crc32, AgreesWithTheDefinitionAtEveryLengthAndAlignment) {
  const Bytes bytes = Random(3000 + 64, 1);
  for (Crc32Method method : kMethods) {
    if (!Crc32MethodAvailable(method)) continue;
    for (std::size_t length = 0; length <= 3000; ++length) {
      for (std::size_t at : {0, 1, 3, 13}) {
        ASSERT_EQ(Crc32By(method, std::span(bytes.data() + at, length)), BitByBit(bytes.data() + at, length))
            << length << " bytes from " << at << ", " << NameOf(method);
      }
    }
  }
}

TEST(Crc32, PiecesGiveTheCrcOfTheWhole) {
  const Bytes bytes = Random(200000, 2);
  const std::uint32_t whole = BitByBit(bytes.data(), bytes.size());
  ASSERT_EQ(Crc32(bytes), whole);
  std::mt19937 random(3);
  for (Crc32Method method : kMethods) {
    if (!Crc32MethodAvailable(method)) continue;
    for (int round = 0; round < 50; ++round) {
      std::uint32_t crc = 0;
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = std::min<std::size_t>(random() % 70000, bytes.size() - at);
        crc = Crc32By(method, std::span(bytes.data() + at, piece), crc);
        at += piece;
      }
      ASSERT_EQ(crc, whole) << "round " << round << ", " << NameOf(method);
    }
  }
}
