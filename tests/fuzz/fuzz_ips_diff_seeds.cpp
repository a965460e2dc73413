// fuzz_ips_diff_seeds <dir>: the diff harness's seeds: identical files, a
// byte, a word, fills and new data, a file grown or cut short, stretches
// longer than a record, changes around the "EOF" offset, small limits at
// every edge, stretches where a run under other records pays, and a few
// IPS files for the reader.
#include <string>

#include "ips_builder.h"
#include "ips_diff_input.h"
#include "seed_writer.h"

namespace {

using namespace ips_diff_input;

Bytes Pair(std::uint8_t flags, const std::string& original, const std::string& modified,
           std::uint8_t limit0 = 0, std::uint8_t limit1 = 0, std::uint8_t limit2 = 0) {
  Input input;
  input.flags = flags;
  input.limits[0] = limit0;
  input.limits[1] = limit1;
  input.limits[2] = limit2;
  input.original = Text(original);
  input.rest = Text(modified);
  return Encode(input);
}

Bytes Edited(std::uint8_t flags, const Bytes& original, const std::vector<Bytes>& edits, std::uint8_t limit0 = 0) {
  Input input;
  input.flags = flags | kEdits;
  input.limits[0] = limit0;
  input.original = original;
  for (const Bytes& edit : edits) input.rest.insert(input.rest.end(), edit.begin(), edit.end());
  return Encode(input);
}

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = SeedFolder(argc, argv, "fuzz_ips_diff_seeds <dir>");
  if (!folder) return 2;
  const std::filesystem::path& dir = *folder;

  WriteSeed(dir, "identical", Pair(0, "the same bytes", "the same bytes"));
  WriteSeed(dir, "one_byte", Pair(0, "abcdefgh", "abcXefgh"));
  WriteSeed(dir, "a_word", Pair(0, "the cat sat", "the dog sat"));
  WriteSeed(dir, "a_fill", Pair(0, "abcdefghijkl", "ab\x01\x01\x01\x01\x01\x01\x01\x01kl"));
  WriteSeed(dir, "grown", Pair(0, "abc", std::string("abc\0\0\0de\0\0", 10)));
  WriteSeed(dir, "shorter_kept_tail", Pair(kKeepTail, "abcdefghij", "abXde"));
  WriteSeed(dir, "shorter_refused", Pair(0, "abcdefghij", "abXde"));
  WriteSeed(dir, "empty_to_some", Pair(0, "", "new"));

  const Bytes counting = Counting(4000);
  WriteSeed(dir, "edits_fill_and_ramp",
        Edited(0, counting, {Edit(kFill, 10, 20, 0xAA), Edit(kRamp, 300, 90, 3), Edit(kFill, 1000, 3, 0)}));
  WriteSeed(dir, "edits_longer_than_a_record",
        Edited(0, counting, {Edit(kFill, 100, 255, 0x55, 7), Edit(kRamp, 200, 255, 9, 7), Edit(kAppend, 0, 7, 1, 2)}));
  WriteSeed(dir, "edits_cut_short", Edited(kKeepTail, counting, {Edit(kRamp, 5, 9, 0), Edit(kTruncate, 2000, 0, 0)}));
  WriteSeed(dir, "edits_grown_with_zeros", Edited(0, counting, {Edit(kAppend, 0, 200, 0, 3), Edit(kAppend, 0, 0, 0x7F)}));

  // Around the "EOF" offset with the real limits: the data starts 8 bytes
  // before it.
  WriteSeed(dir, "near_eof_a_change_over_it", Pair(kNearEof, "abcdefghijklmnop", "abcdefgHIJKLmnop", 8));
  WriteSeed(dir, "near_eof_a_run_from_it", Pair(kNearEof, "abcdefghijklmnop", "abcdefghZZZZZZZp", 8));
  WriteSeed(dir, "near_eof_only_it", Pair(kNearEof, "abcdefghijklmnop", "abcdefghIjklmnop", 8));
  WriteSeed(dir, "near_eof_grown", Edited(kNearEof, Text("abcdefgh"), {Edit(kAppend, 0, 30, 0x11)}, 4));

  // Small limits (see LimitsOf in the harness): records of 4 or 63 bytes at
  // most, the forbidden offset at 5 or 100, the last start at 28, 8 or 4.
  WriteSeed(dir, "small_run_over_records", Pair(kSmallLimits, "abcdefghijkl", "aZZZZZZZZZZl", 2, 99, 135));
  WriteSeed(dir, "small_forbidden_offset", Pair(kSmallLimits, "abcdefghijkl", "abcdEFghijkl", 2, 4, 135));
  WriteSeed(dir, "small_past_last_start", Pair(kSmallLimits, "abcdefghijkl", "abcdefghiJKl", 61, 99, 130));
  WriteSeed(dir, "small_growth_unreachable", Pair(kSmallLimits, "abc", "abcdefghijklmnop", 2, 99, 129));
  WriteSeed(dir, "small_edits", Edited(kSmallLimits, Counting(600), {Edit(kFill, 3, 40, 1), Edit(kRamp, 90, 30, 2)}, 5));

  // Where a run laid under other records pays: a stretch cleared to zero
  // but for bytes that stay, sparse data over a fill, under both limits.
  const Bytes before = Counting(300);
  std::string cleared(300, '\0');
  for (std::size_t at = 7; at < cleared.size(); at += 37) cleared[at] = static_cast<char>(before[at]);
  WriteSeed(dir, "layered_cleared", Pair(0, std::string(before.begin(), before.end()), cleared));
  WriteSeed(dir, "layered_cleared_small",
            Pair(kSmallLimits, std::string(before.begin(), before.begin() + 40), cleared.substr(0, 40), 4, 99, 135));
  WriteSeed(dir, "layered_sparse_over_fill",
            Edited(0, counting, {Edit(kFill, 100, 255, 0, 2), Edit(kRamp, 300, 3, 7), Edit(kRamp, 500, 2, 9),
                                 Edit(kRamp, 700, 1, 4)}));

  // Whole IPS files for the reader.
  WriteSeed(dir, "ips_whole", IpsBuilder().Plain(1, "xy").Run(8, 4, 0xFF).End());
  WriteSeed(dir, "ips_cut_short", IpsBuilder().Plain(1, "xy").Raw({0, 0, 9, 0}).Unfinished());
  return 0;
}
