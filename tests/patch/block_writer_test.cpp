// The engine's writes into the target: whatever it is given, in the order
// given, with bytes that follow one another gathered into one write of at
// most a block, and a lone stretch of copied bytes written from where it
// lies.

#include "patch/block_writer.h"

#include <gtest/gtest.h>

#include "patch/memory_file_routines.h"

namespace {

using Bytes = MemoryFileRoutines::Bytes;

Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// Copies of text (or fills of one letter, for a count) at positions.
struct Put {
  // An empty text makes the put a fill, so a copy of no bytes can't be written here.
  std::uint64_t at;
  std::string copy;
  char fill = 0;
  std::uint64_t count = 0;
};

struct Written {
  std::vector<std::string> writes;  // "position:bytes"
  Bytes target;
};

// Runs the puts through one BlockWriter over a sixteen-byte target in memory. Returns the log of
// writes as the writer issued them, and the bytes the target ends up with.
Written WriteAll(const std::vector<Put>& puts, std::uint64_t volume) {
  struct Logging final : MemoryFileRoutines {
    std::vector<std::string> writes;
    std::uint64_t at = 0;
    // Write isn't told a position, so the log keeps its own from the seeks. Both overrides pass
    // the call on, or the target would stay unchanged.
    void Seek(FileHandle file, std::uint64_t position) override {
      at = position;
      MemoryFileRoutines::Seek(file, position);
    }
    void Write(FileHandle file, const void* buffer, std::size_t count) override {
      writes.push_back(std::to_string(at) + ":" + std::string(static_cast<const char*>(buffer), count));
      // Two writes after a single seek still log their true places: "0:abcd", then "4:efg".
      at += count;
      MemoryFileRoutines::Write(file, buffer, count);
    }
  } files;
  files.files["target"] = Text("................");
  const FileHandle target = files.Open("target");
  BlockWriter writer(files, target, volume);
  // By reference, because a copied stretch may be written from where it lies: its text must
  // outlive the call, up to Flush.
  for (const Put& put : puts) {
    if (put.copy.empty()) {
      writer.Fill(put.at, static_cast<std::uint8_t>(put.fill), put.count);
    } else {
      writer.Copy(put.at, reinterpret_cast<const std::uint8_t*>(put.copy.data()), put.copy.size());
    }
  }
  // Bytes still gathered go out here, so the log and the target are read only afterwards.
  writer.Flush();
  return {files.writes, files.files["target"]};
}

}  // namespace

TEST(BlockWriter, GathersWhatFollowsOnAndWritesTheRestApart) {
  const struct {
    const char* what;
    std::vector<Put> puts;
    std::uint64_t volume;
    // Worked for ten bytes at 1, then "kl" at 11, in blocks of four: "abcd" and "efgh" fill two
    // writes, and the "ij" left at 9 is joined by "kl" into "9:ijkl".
    std::vector<std::string> writes;
  } cases[] = {
      {"a lone copy", {{2, "ab"}}, 100, {"2:ab"}},
      {"copies apart", {{2, "ab"}, {6, "cd"}, {12, "e"}}, 100, {"2:ab", "6:cd", "12:e"}},
      {"copies that follow on", {{2, "ab"}, {4, "cd"}, {6, "e"}}, 100, {"2:abcde"}},
      {"a copy, then a fill that follows on", {{2, "ab"}, {4, "", 'x', 3}}, 100, {"2:abxxx"}},
      {"a fill, then a copy that follows on", {{2, "", 'x', 3}, {5, "ab"}}, 100, {"2:xxxab"}},
      {"out of file order", {{9, "ab"}, {1, "cd"}, {3, "e"}}, 100, {"9:ab", "1:cde"}},
      {"a block of four", {{0, "ab"}, {2, "cdef"}, {6, "g"}}, 4, {"0:abcd", "4:efg"}},
      {"a copy larger than the block", {{1, "abcdefghij"}}, 4, {"1:abcd", "5:efgh", "9:ij"}},
      {"a copy larger than the block, then one that follows on", {{1, "abcdefghij"}, {11, "kl"}}, 4,
       {"1:abcd", "5:efgh", "9:ijkl"}},
      {"a fill, then a copy larger than the block", {{0, "", 'x', 2}, {2, "abcdef"}}, 4, {"0:xxab", "4:cdef"}},
      {"a fill larger than the block", {{0, "", 'x', 9}}, 4, {"0:xxxx", "4:xxxx", "8:x"}},
  };
  for (const auto& c : cases) {
    const Written written = WriteAll(c.puts, c.volume);
    EXPECT_EQ(written.writes, c.writes) << c.what;
    // The expected target comes from the puts alone, applied in order, so it holds however the
    // writes were divided.
    Bytes expected = Text("................");
    for (const Put& put : c.puts) {
      const std::string bytes = put.copy.empty() ? std::string(put.count, put.fill) : put.copy;
      if (expected.size() < put.at + bytes.size()) expected.resize(put.at + bytes.size());
      std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(put.at));
    }
    EXPECT_EQ(written.target, expected) << c.what;
  }
}
