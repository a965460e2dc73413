// fuzz_patch_flow_seeds <dir>: the patch-flow harness's seeds, each a small
// case of the payload format and the flow: plain and run records,
// overlapping ones, records past the target's end and at the highest
// offsets, empty payloads, payloads cut short in every field, an earlier
// signature in the image and one across the scan's block boundary.
#include <string>

#include "ips_builder.h"
#include "patch_flow_input.h"
#include "seed_writer.h"

namespace {

using namespace patch_flow_input;

// The records of a payload without its header or end marker.
Bytes Records(const IpsBuilder& builder) {
  const Bytes bytes = builder.Unfinished();
  return Bytes(bytes.begin() + 5, bytes.end());
}

void Write(const std::filesystem::path& dir, const std::string& name, const Input& input) {
  WriteSeed(dir, name, Encode(input));
}

Input Case(std::uint8_t flags, const Bytes& payload, const Bytes& target = Text("0123456789abcdef")) {
  Input input;
  input.flags = flags;
  input.image = ProgramImage(40);
  input.target = target;
  input.payload = payload;
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = SeedFolder(argc, argv, "fuzz_patch_flow_seeds <dir>");
  if (!folder) return 2;
  const std::filesystem::path& dir = *folder;
  const std::uint8_t whole = kSignature | kEof;

  Write(dir, "plain_and_run", Case(whole, Records(IpsBuilder().Plain(1, "xy").Run(8, 4, 0xFF))));
  Write(dir, "with_backup", Case(whole | kBackupTicked, Records(IpsBuilder().Plain(0, "AB"))));
  Write(dir, "no_records", Case(whole, {}));
  Write(dir, "overlapping", Case(whole, Records(IpsBuilder().Run(2, 10, 'r').Plain(4, "later").Plain(0, "p").Run(6, 1, 0))));
  Write(dir, "run_of_zero", Case(whole, Records(IpsBuilder().Run(0, 0, 0x55).Run(0, 3, 0x66))));
  Write(dir, "past_the_end", Case(whole, Records(IpsBuilder().Plain(40, "far").Run(30, 5, 'g'))));
  Write(dir, "highest_offsets",
        Case(whole, Records(IpsBuilder().Run(0xFFFFFF, 2, 1).Plain(0x454F45, "ab").Run(0x454F47, 1, 2)), {}));
  Write(dir, "long_runs_in_a_row",
        Case(whole, Records(IpsBuilder().Run(0, 0xFFFF, 1).Run(0xFFFF, 0xFFFF, 2).Run(0x1FFFE, 0x2000, 3))));
  Write(dir, "empty_target", Case(whole, Records(IpsBuilder().Plain(3, "abc")), {}));
  Write(dir, "with_identity", Case(whole | kIdentity, Records(IpsBuilder().Plain(1, "xy").Plain(20, "grown"))));
  Write(dir, "with_identity_and_backup", Case(whole | kIdentity | kBackupTicked, Records(IpsBuilder().Run(0, 4, 'i'))));

  // Cut short: in the offset, the size, the data and the run.
  const Bytes full = Records(IpsBuilder().Plain(1, "data").Run(9, 2, 7));
  for (std::size_t cut : {1u, 4u, 7u, 10u, 15u}) {
    Write(dir, "cut_at_" + std::to_string(cut), Case(kSignature, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut))));
  }
  Write(dir, "no_end_marker", Case(kSignature, full));
  Write(dir, "no_signature", Case(kEof, full));

  // The image holds a signature first: that one is taken.
  Input decoy = Case(whole, Records(IpsBuilder().Plain(0, "late")));
  const Bytes early = IpsBuilder().Plain(2, "early").End();
  decoy.image.insert(decoy.image.end(), {0, 0, 0, 0});
  decoy.image.insert(decoy.image.end(), early.begin(), early.end());
  Write(dir, "earlier_signature", decoy);

  Input boundary = Case(whole | kScanBoundary, Records(IpsBuilder().Plain(5, "edge")));
  // The scan's first read takes a block and 8 bytes more: the signature
  // then starts 4 bytes before that read's end.
  boundary.image = ProgramImage(132);
  Write(dir, "across_scan_blocks", boundary);
  return 0;
}
