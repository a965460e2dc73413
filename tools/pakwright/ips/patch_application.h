#pragma once
// pakwright apply's work: the patch a patch program carries, or a plain IPS
// patch, checked whole, then written into a file exactly as the program's
// "Patch!" writes it, through the patch engine's own record walk and
// writes. Where the records go (the target itself, or a copy of it that
// then takes its name) is the command's choice.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "patch/byte_view.h"
#include "patch/content_identity.h"
#include "patch/file_routines.h"

struct StudiedPatch {
  // The records and their "EOF", inside the patch file (which the caller
  // keeps).
  ByteSpan records;
  std::size_t count = 0;
  // The file it was made for and the file it makes, when the patch program
  // carries their identity.
  std::optional<PatchIdentity> identity;
  std::vector<std::string> warnings;
};

// Finds the patch as the program finds it and walks all of it. Refuses,
// naming the file, one that holds no patch and a payload that is broken
// (naming the record and its offset as inspect does). A damaged identity
// is warned of, and checks nothing.
StudiedPatch StudyPatchFile(ByteSpan patchFile, const std::string& patchName);

// Opens the file as "Patch!" opens its target, for reading and writing, and
// closes it again. Refuses, naming it as name, one that cannot be opened so.
void CheckOpensForWriting(FileRoutines& files, const std::string& file, const std::string& name);

// Writes the records into file, in place, as "Patch!" does: later records
// winning where they overlap, the file growing for records past its end.
// A failure raises the FileError of the routine that failed.
void WriteRecords(FileRoutines& files, const StudiedPatch& patch, const std::string& file);

// A file's size and CRC-32, read once as "Select file" reads its target. A
// failure raises the FileError of the routine that failed.
ContentIdentity ReadIdentityOf(FileRoutines& files, const std::string& file);

// The reason a file routine failed, in the program's own words where it
// has them and in the system's for the rest.
std::string FileErrorReason(const FileError& error);
