/*
 * Builds pairs of files in memory, each an original and an edited copy of it. A case fills its
 * original with text or random bytes, copies it, then runs the edit helpers over the copy; growth
 * is appended last, past the shared length. One generator is passed by reference through each
 * step, so the bytes depend on the draws before them: adding or reordering a draw alters the later
 * cases too.
 */
#include "diff_cases.h"

#include <cstring>
#include <random>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMegabyte = 1024 * 1024;

Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Lines of words, like a script or a text resource.
Bytes Text(std::mt19937& random, std::size_t size) {
  static const char* const kWords[] = {"the",   "cave",  "sword", "of",   "King", "dragon", "gold",  "and",
                                       "a",     "door",  "opens", "slowly", "you", "find",  "nothing", "here",
                                       "north", "south", "east",  "west", "magic", "potion", "HP",   "MP"};
  Bytes text;
  // The last word and its separator can overshoot size by 7 bytes at most (the longest word has 7
  // letters), so the spare 16 avoid a reallocation.
  text.reserve(size + 16);
  std::size_t line = 0;
  while (text.size() < size) {
    const std::string word = kWords[random() % std::size(kWords)];
    text.insert(text.end(), word.begin(), word.end());
    line += word.size() + 1;
    if (line > 60 + random() % 20) {
      text.push_back('\n');
      line = 0;
    } else {
      text.push_back(' ');
    }
  }
  text.resize(size);
  return text;
}

// Picks a start where length bytes fit. Needs size greater than length: equal values would divide
// by zero, a smaller size would wrap. With size 100 and length 16 the start is 0 to 83, so the
// range ends at byte 98 at most and the last byte is never picked.
std::size_t At(std::mt19937& random, std::size_t size, std::size_t length) { return random() % (size - length); }

// Words overwritten in place by others of the same length.
void EditText(std::mt19937& random, Bytes& text, int edits) {
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = At(random, text.size(), 16);
    // The bound is redrawn at each step: at least 4 letters unless a space or newline comes first,
    // 13 at most, within the 16 bytes asked of At.
    for (std::size_t j = at; j < at + 4 + random() % 10 && text[j] != ' ' && text[j] != '\n'; ++j) {
      text[j] = static_cast<std::uint8_t>('a' + random() % 26);
    }
  }
}

void ScatterBytes(std::mt19937& random, Bytes& bytes, int count) {
  // XOR with 1 to 255 always changes the byte, though a second hit on the same place can undo the
  // first.
  for (int i = 0; i < count; ++i) bytes[At(random, bytes.size(), 1)] ^= static_cast<std::uint8_t>(1 + random() % 255);
}

void Fill(std::mt19937& random, Bytes& bytes, int count, std::size_t longest) {
  for (int i = 0; i < count; ++i) {
    // longest bounds only the random part: 64 * 1024 gives 64 to 65,599 bytes.
    const std::size_t length = 64 + random() % longest;
    const std::size_t at = At(random, bytes.size(), length);
    // One third zeros, one third 0xFF, one third a random value.
    const std::uint8_t value = random() % 3 == 0 ? 0 : random() % 2 ? 0xFF : static_cast<std::uint8_t>(random());
    std::memset(bytes.data() + at, value, length);
  }
}

void RandomBlocks(std::mt19937& random, Bytes& bytes, int count, std::size_t longest) {
  for (int i = 0; i < count; ++i) {
    const std::size_t length = 16 + random() % longest;
    const std::size_t at = At(random, bytes.size(), length);
    for (std::size_t j = at; j < at + length; ++j) bytes[j] = static_cast<std::uint8_t>(random());
  }
}

// Changed bytes 1 to 8 bytes apart, over [from, to).
void CloseChanges(std::mt19937& random, Bytes& bytes, std::size_t from, std::size_t to) {
  // Steps average 4.5 bytes, so 1 MB gets about 233,000 changes; no place is visited twice, so
  // none is undone. The caller keeps to within the size.
  for (std::size_t at = from; at < to; at += 1 + random() % 8) bytes[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
}

}  // namespace

std::vector<Case> MakeCases() {
  // The standard fixes this generator's output for a given seed, and the helpers reduce it with %
  // because library distributions may differ between implementations.
  std::mt19937 random(2016);
  std::vector<Case> cases;
  {
    Case c{"text edits: 20,000 words in 14 MB of text", Text(random, 14 * kMegabyte), {}};
    c.modified = c.original;
    EditText(random, c.modified, 20000);
    cases.push_back(std::move(c));
  }
  {
    Case c{"scattered bytes: 100,000 in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    ScatterBytes(random, c.modified, 100000);
    cases.push_back(std::move(c));
  }
  {
    Case c{"fills: 200 of up to 64 KB in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    Fill(random, c.modified, 200, 64 * 1024);
    cases.push_back(std::move(c));
  }
  {
    Case c{"random blocks: 200 of up to 32 KB in 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    RandomBlocks(random, c.modified, 200, 32 * 1024);
    cases.push_back(std::move(c));
  }
  {
    Case c{"changes 1-8 bytes apart: 1 MB of 16 MB", RandomBytes(random, 16 * kMegabyte), {}};
    c.modified = c.original;
    CloseChanges(random, c.modified, 5 * kMegabyte, 6 * kMegabyte);
    cases.push_back(std::move(c));
  }
  {
    Case c{"changes 1-8 bytes apart: all of 12 MB", RandomBytes(random, 12 * kMegabyte), {}};
    c.modified = c.original;
    CloseChanges(random, c.modified, 0, c.modified.size());
    cases.push_back(std::move(c));
  }
  {
    Case c{"growth: 12 MB by 4 MB, zeros and data", RandomBytes(random, 12 * kMegabyte), {}};
    c.modified = c.original;
    ScatterBytes(random, c.modified, 1000);
    // 100 blocks of at most 16,399 bytes cover about 1.6 MB at most, so more than half of the tail
    // stays zero.
    Bytes tail(4 * kMegabyte, 0);
    RandomBlocks(random, tail, 100, 16 * 1024);
    tail.back() = 0;
    c.modified.insert(c.modified.end(), tail.begin(), tail.end());
    cases.push_back(std::move(c));
  }
  {
    Case c{"all mixed: 15.5 MB growing by 0.5 MB", Text(random, 4 * kMegabyte), {}};
    const Bytes rest = RandomBytes(random, 23 * kMegabyte / 2);
    c.original.insert(c.original.end(), rest.begin(), rest.end());
    c.modified = c.original;
    EditText(random, c.modified, 5000);
    ScatterBytes(random, c.modified, 20000);
    Fill(random, c.modified, 50, 64 * 1024);
    RandomBlocks(random, c.modified, 50, 32 * 1024);
    const std::size_t close = At(random, c.modified.size(), kMegabyte);
    CloseChanges(random, c.modified, close, close + kMegabyte);
    Bytes grown(kMegabyte / 2, 0);
    RandomBlocks(random, grown, 20, 16 * 1024);
    c.modified.insert(c.modified.end(), grown.begin(), grown.end());
    cases.push_back(std::move(c));
  }
  return cases;
}

