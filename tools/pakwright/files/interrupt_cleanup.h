#pragma once
// What a run leaves when it is interrupted (Ctrl+C, a terminal closed, a
// kill that can be caught): nothing it made and did not finish. Temporary
// files and the folders made for them are marked while they exist; an
// interrupt removes what is marked, then ends pakwright as the interrupt
// would have. The table and the handlers are the system's:
// posix/posix_interrupt_cleanup.cpp.

#include <string>

// Marks a temporary file, or a folder made for the outputs, for removal if
// the run is interrupted before Unmark. Refuses (InternalError) when the
// run has marked more than it ever needs at once.
void MarkForRemovalOnInterrupt(const std::string& path, bool folder);
void UnmarkForRemovalOnInterrupt(const std::string& path);

// While one lives, an interrupt waits: for the few steps that must not be
// split, as the renames that give several files their names together.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};
