// Checks the engine's block over the target's reach where it meets the
// system: reserved whole, committed as the records reach further. Run under
// Wine by the win32 build's tests. Prints every failed expectation and
// exits 1.

#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "patch/ips_format.h"
#include "patch/memory_file_routines.h"
#include "patch/reach_block.h"
#include "patch/target_changes.h"
#include "system_check.h"

namespace {

// Whether the memory at address is committed, as far as the system says.
bool Committed(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(address, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
}

}  // namespace

int main() {
  ReachBlock block(kTargetReach);
  block.Reach(1);
  std::uint8_t* const bytes = block.Bytes();
  bytes[0] = 'a';
  Expect(!Committed(bytes + 2 * 64 * 1024), "only what the reach needs is committed");
  block.Reach(100000);
  bytes[99999] = 'b';
  block.Reach(kTargetReach);
  bytes[kTargetReach - 1] = 'c';
  Expect(block.Bytes() == bytes, "the block never moves");
  Expect(bytes[0] == 'a' && bytes[99999] == 'b', "what the block held is kept as it grows");
  bool refused = false;
  try {
    block.Reach(kTargetReach + 1);
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  Expect(refused, "no more than the reach");

  // Changes at both ends of the reach, in a 32-bit program: written as
  // writing them byte by byte would.
  MemoryFileRoutines files;
  files.files["target"] = {'0', '1', '2'};
  const FileHandle target = files.Open("target");
  TargetChanges changes;
  const std::uint8_t last[] = {'z'};
  changes.Copy(kTargetReach - 1, last);
  changes.Fill(1, 1, 'y');
  changes.WriteGrowthFirst(files, target);
  const auto& patched = files.files["target"];
  Expect(patched.size() == kTargetReach && patched[1] == 'y' && patched[kTargetReach - 1] == 'z' &&
             patched[kTargetReach - 2] == 0 && patched[0] == '0',
         "changes at both ends of the reach");

  return CheckResult("all Win32 reach block checks passed");
}
