// Drives "Select file" and then "Patch!" through the real handlers, over
// in-memory files made from the input (see patch_flow_input.h), and holds
// the result against a reference written plainly here: the first 9-byte
// signature, then the records byte by byte in payload order.
// - A complete payload: the target equals the reference apply, no byte
//   outside the records changes, the grid lists every record, and the
//   notes, status, SelfCopy and TargetBackup are what the flow promises.
// - With an identity: the same, the target's and the result's checks
//   passing; made for another file, "Select file" asks, and No leaves
//   nothing selected and the target untouched.
// - No signature, or a payload cut short: "Select file" ends with "End of
//   file" and the target is untouched. "Patch!" on such a SelfCopy (as if
//   it had changed since the study) fails the same way, writing nothing.
// Any mismatch aborts with a line saying what differs.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "patch/content_identity.h"
#include "patch/hex_text.h"
#include "patch/ips_format.h"
#include "patch_flow.h"
#include "patch_flow_input.h"

namespace {

using patch_flow_input::Input;


struct ReferenceRecord {
  std::uint32_t offset;
  std::uint16_t size;  // 0: a run
  std::size_t count;   // bytes written
  std::size_t dataAt;  // plain: where its data stands in the executable
  std::uint8_t runValue;
};

// The payload behind the first signature; none at all reads as incomplete.
struct ReferencePayload {
  bool complete = false;  // its records end in "EOF"
  std::vector<ReferenceRecord> records;
};

ReferencePayload ReadReference(const Bytes& exe) {
  ReferencePayload payload;
  std::size_t at = 0;
  for (;; ++at) {
    if (exe.size() - at < kSignatureSize) return payload;
    bool same = true;
    for (std::size_t i = 0; i < kSignatureSize; ++i) {
      same = same && exe[at + i] == (i < kZeroPrefixSize ? 0 : kIpsHeader[i - kZeroPrefixSize]);
    }
    if (same) break;
  }
  at += kSignatureSize;
  const auto has = [&](std::size_t count) { return exe.size() - at >= count; };
  const auto number = [&](std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | exe[at++];
    return value;
  };
  for (;;) {
    if (!has(3)) return payload;
    const std::uint32_t offset = number(3);
    if (offset == kEndMarker) break;
    if (!has(2)) return payload;
    const auto size = static_cast<std::uint16_t>(number(2));
    if (size > 0) {
      if (!has(size)) return payload;
      payload.records.push_back({offset, size, size, at, 0});
      at += size;
    } else {
      if (!has(3)) return payload;
      const std::uint32_t length = number(2);
      payload.records.push_back({offset, 0, length, 0, static_cast<std::uint8_t>(number(1))});
    }
  }
  payload.complete = true;
  return payload;
}

std::size_t ReferenceSize(const ReferencePayload& payload, const Bytes& target) {
  std::size_t size = target.size();
  for (const ReferenceRecord& record : payload.records) {
    if (record.count > 0) size = std::max(size, record.offset + record.count);
  }
  return size;
}

// The harness's own large buffers live from run to run: a target that
// grows to 16 MiB would otherwise cost fresh pages on every run.
Bytes& Scratch(int which) {
  static Bytes buffers[3];
  return buffers[which];
}

const Bytes& ApplyReference(const ReferencePayload& payload, const Bytes& exe, const Bytes& target) {
  Bytes& out = Scratch(0);
  out.assign(target.begin(), target.end());
  out.resize(ReferenceSize(payload, target), 0);
  for (const ReferenceRecord& record : payload.records) {
    if (record.count == 0) continue;  // may lie past the end
    const auto at = out.begin() + record.offset;
    if (record.size > 0) {
      std::copy_n(exe.begin() + static_cast<std::ptrdiff_t>(record.dataAt), record.count, at);
    } else {
      std::fill_n(at, record.count, record.runValue);
    }
  }
  return out;
}

// Outside every record the target keeps its bytes, and a target that grew
// holds zeros in the gap: the result with each record's stretch taken back
// to what it was must be the target as it was.
void RequireUntouchedOutsideRecords(const ReferencePayload& payload, const Bytes& before, const Bytes& after) {
  Require(after.size() == ReferenceSize(payload, before), "the target has another size");
  Bytes& outside = Scratch(1);
  outside.assign(after.begin(), after.end());
  Bytes& original = Scratch(2);
  original.assign(before.begin(), before.end());
  original.resize(after.size(), 0);
  for (const ReferenceRecord& record : payload.records) {
    if (record.count == 0) continue;
    const auto at = static_cast<std::ptrdiff_t>(record.offset);
    std::copy_n(original.begin() + at, record.count, outside.begin() + at);
  }
  Require(outside == original, "a byte outside the records changed");
}

void RequireGridLists(const PatchFlow& flow, const ReferencePayload& payload) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < payload.records.size(); ++r) {
    const ReferenceRecord& record = payload.records[r];
    rows.push_back(std::to_string(r + 1) + " " + HexText(record.offset) + " " +
                   HexText(std::int64_t{record.offset} + record.size - 1) + " Execute");
  }
  // With no records the end marker's row stays: the grid keeps one.
  if (rows.empty()) rows.push_back("1 454F46  ");
  Require(flow.GridRows() == rows, "RecordGrid does not list the records");
}

// "Select file" then "Patch!" on a complete payload.
void RunCompleteFlow(const Input& input, const Bytes& exe, const ReferencePayload& payload) {
  PatchFlow flow(exe, input.target);
  flow.window.backupTicked = input.Has(patch_flow_input::kBackupTicked);
  if (input.Has(patch_flow_input::kIdentity)) {
    const ContentIdentity result = IdentityOfBytes(ApplyReference(payload, exe, input.target));
    flow.state.Identity = PatchIdentity{IdentityOfBytes(input.target), result};
  }
  Require(flow.SelectFileError() == 0, "Select file failed on a complete payload");
  Require(flow.window.questions.empty(), "Select file asked about the right file");
  Require(flow.window.notes.empty(), "Select file showed a note");
  Require(flow.state.FileSelected == 1, "Select file left no selection");
  Require(flow.files.files[kTarget] == input.target, "Select file changed the target");
  RequireGridLists(flow, payload);

  Require(flow.PatchError() == 0, "Patch! failed on a complete payload");
  const Bytes& patched = flow.files.files[kTarget];
  Require(patched == ApplyReference(payload, exe, input.target), "the target differs from the reference apply");
  RequireUntouchedOutsideRecords(payload, input.target, patched);
  RequireGridLists(flow, payload);

  std::vector<std::string> notes;
  if (flow.window.backupTicked) notes.push_back("Backup copy of the file: game.bin_backup");
  notes.push_back("Operation completed!");
  Require(flow.window.notes == notes, "Patch! showed other notes");
  Require(flow.window.label1 == "     Status: done!" && !flow.window.patchButtonEnabled, "Patch! left another state");
  Require(flow.files.files[kProgram] == exe, "the program's file changed");
  Require(!flow.files.FileExists(kSelfCopy), "SelfCopy was not deleted");
  const std::size_t files = flow.window.backupTicked ? 3 : 2;
  Require(flow.files.files.size() == files, "other files were made or deleted");
  if (flow.window.backupTicked) Require(flow.files.files[kTargetBackup] == input.target, "TargetBackup is no copy");
  Require(flow.files.OpenCount() == 0, "a file was left open");
}

// A program made for another file: the question, and No.
void RunWrongFileFlow(const Input& input, const Bytes& exe) {
  PatchFlow flow(exe, input.target);
  const ContentIdentity target = IdentityOfBytes(input.target);
  flow.state.Identity = PatchIdentity{{target.size + 1, target.crc32}, {target.size + 2, target.crc32}};
  Require(flow.SelectFileError() == 0, "Select file failed on a complete payload");
  Require(flow.window.questions.size() == 1 && flow.window.notes.empty(), "Select file did not ask, alone");
  Require(flow.state.FileSelected == 0 && !flow.state.AwaitingAnswer, "No left a selection");
  Require(!flow.files.FileExists(kSelfCopy) && flow.window.targetName.empty(), "No is not a cancelled dialog");
  Require(flow.files.files[kTarget] == input.target, "Select file changed the target");
  Require(flow.PatchError() == 0 && flow.window.notes == std::vector<std::string>{"Please open the file..."},
          "Patch! after No did not ask for a file");
  Require(flow.files.files[kTarget] == input.target && flow.files.OpenCount() == 0, "Patch! after No wrote");
}

// A payload the study must refuse: it fails where the bytes run out.
void RunRefusedFlow(const Input& input, const Bytes& exe) {
  PatchFlow flow(exe, input.target);
  flow.window.backupTicked = input.Has(patch_flow_input::kBackupTicked);
  Require(flow.SelectFileError() == kEndOfFile, "Select file did not end with \"End of file\"");
  Require(flow.files.files[kTarget] == input.target, "Select file changed the target");
  Require(flow.window.notes.empty(), "Select file showed a note");
  Require(flow.window.patchButtonEnabled && flow.window.label1 == "     Status: waiting...",
          "Select file went on after the failure");
}

// "Patch!" alone on the same SelfCopy: applying must not write before it
// has read the whole payload.
void RunPatchWithoutStudy(const Input& input, const Bytes& exe) {
  PatchFlow flow(exe, input.target);
  flow.window.backupTicked = input.Has(patch_flow_input::kBackupTicked);
  flow.files.files[kSelfCopy] = exe;
  flow.window.targetName = kTarget;
  flow.state.FileSelected = 1;
  Require(flow.PatchError() == kEndOfFile, "Patch! did not end with \"End of file\"");
  Require(flow.files.files[kTarget] == input.target, "Patch! changed the target of a broken payload");
  for (const std::string& note : flow.window.notes) Require(note != "Operation completed!", "Patch! reported success");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = patch_flow_input::Parse(data, size);
  const Bytes exe = input.Executable();
  const ReferencePayload payload = ReadReference(exe);
  if (payload.complete) {
    RunCompleteFlow(input, exe, payload);
    if (input.Has(patch_flow_input::kIdentity)) RunWrongFileFlow(input, exe);
  } else {
    RunRefusedFlow(input, exe);
    RunPatchWithoutStudy(input, exe);
  }
  return 0;
}
