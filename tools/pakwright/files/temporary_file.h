#pragma once
// The system's part in writing files whole (output_file.h): the bytes go
// to a new file under a temporary name in the folder of the file they are
// for, synced to the disk, which then takes the file's name in one step.
// What stood under that name is kept aside until every file of the run has
// its name, so that it can be put back. Every temporary name is marked for
// removal on an interrupt (interrupt_cleanup.h) while it exists. Its side
// is posix/posix_temporary_file.cpp (a Windows side renames with
// MoveFileExW, replacing and writing through, or ReplaceFileW with a backup
// name for what is kept aside).
//
// Failures refuse (Refusal) with "cannot write PATH: " and the system's
// reason, and leave no temporary file behind.

#include <optional>
#include <string>

#include "patch/byte_view.h"
#include "refusal.h"

// A refusal for want of room: the disk, or the user's quota, is full.
class NoRoomRefusal : public Refusal {
 public:
  NoRoomRefusal(const std::string& message, const std::string& reason) : Refusal(message), reason_(reason) {}
  // The system's words alone, e.g. "No space left on device".
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// The mode a file of its own is given: a program the execute bits, data
// not; or exactly that of the file copied (CopyToTemporaryBeside).
enum class FileMode { Data, Program };

// A disk too full for the file refuses with NoRoomRefusal.
//
// Writes bytes to a new temporary file beside path, with the mode a new
// file of its kind gets there, and returns its name.
std::string WriteTemporaryBeside(const std::string& path, ByteSpan bytes, FileMode mode);

// Copies the regular file from to a new temporary file beside path, with
// from's mode (and its owner and group, where the system allows; where it
// does not, without set-user and set-group bits), and returns its name.
// The copy may be changed before it takes its name; RenameTemporary syncs
// it. Refuses a from that changes while it is copied ("FROM changed while
// it was read").
std::string CopyToTemporaryBeside(const std::string& path, const std::string& from);

// What became of the name a temporary took.
struct Renamed {
  std::optional<std::string> failure;  // the system's reason; then nothing changed
  // Where the file that stood under the name now lies, under a temporary
  // name of its own; empty when the name was new.
  std::string kept;
};

// Syncs the temporary and gives it the name path (a name in the same
// folder), in one step: at no moment is path missing or half-written.
Renamed RenameTemporary(const std::string& temporary, const std::string& path);

// Undoes RenameTemporary: the file kept aside takes the name path again,
// or, when the name was new, path goes. False when the system refuses.
bool PutBack(const Renamed& renamed, const std::string& path);

// Removes a temporary file (or one kept aside, once it is not needed).
void RemoveTemporary(const std::string& temporary);
