#pragma once
// pakwright apply: the patch a patch program carries, or a plain IPS patch,
// written into a target on this machine exactly as the program's "Patch!"
// writes it, through the patch engine's own record walk and writes.

#include <cstddef>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "patch/file_routines.h"

struct ApplyRequest {
  std::string patchName;  // the patch file, for messages
  std::string target;
  bool backup = false;    // make TargetBackup first, as the check box does
};

struct AppliedPatch {
  std::size_t records = 0;
  std::string backupName;  // TargetBackup, when one was made
  std::vector<std::string> warnings;
};

// Checks the whole payload first, then opens the target for writing, makes
// TargetBackup when asked, and writes the records. Refuses, with nothing
// written, a file that holds no patch, a payload that is broken (naming the
// record and its offset as inspect does), a target that cannot be opened
// for writing and a backup that cannot be made. A write that fails after
// that raises WriteFailure.
AppliedPatch ApplyPatchFile(FileRoutines& files, ByteSpan patchFile, const ApplyRequest& request);
