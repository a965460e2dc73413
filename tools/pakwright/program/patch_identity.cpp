/*
 * Applies the patch to an in-memory copy of the original and identifies the file before and after.
 */
#include "program/patch_identity.h"

#include "patch/ips_format.h"
#include "patch/memory_file_routines.h"
#include "patch/payload.h"
#include "patch/record_walk.h"
#include "refusal.h"

PatchIdentity PatchIdentityOf(ByteSpan original, ByteSpan patch) {
  MemoryFileRoutines held;
  const std::string targetName = "target";
  const std::string patchName = "patch";
  held.files[targetName].assign(original.begin(), original.end());
  held.files[patchName].assign(patch.begin(), patch.end());
  const FileHandle target = held.Open(targetName);
  const FileHandle records = held.Open(patchName);
  // The payload reader starts at the first record, past the header.
  held.Seek(records, kIpsHeaderSize);
  PayloadReader payload(held, records);
  // "Patch!" writes every record: its grid's action cells always read
  // "Execute", as the walk's own listener answers.
  RecordListener everyRecord;
  try {
    ApplyRecords(payload, everyRecord, held, target, patch.size());
  } catch (const FileError&) {
    // The patch was complete beforehand and no disk is involved, so a failure here is the tool's
    // own and not a Refusal of the input.
    throw InternalError("the patch, found complete, could not be applied in memory");
  }
  return {IdentityOfBytes(original), IdentityOfBytes(held.files[targetName])};
}
