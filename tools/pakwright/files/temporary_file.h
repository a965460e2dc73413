#pragma once
// The system's part in writing a file whole (output_file.h): the bytes go
// to a new file under a temporary name in the folder the file belongs in,
// which then takes the file's name in one step. Its side is
// posix/posix_temporary_file.cpp.

#include <optional>
#include <string>

#include "patch/byte_view.h"

// Writes bytes, synced to the disk, to a new file beside path, with the
// mode a new file of its kind gets there (a program's with the execute
// bits), and returns its name. Refuses with the system's reason, leaving no
// file behind.
std::string WriteTemporaryBeside(const std::string& path, ByteSpan bytes, bool program);

// Gives the temporary file the name path, replacing a file of that name, in
// one step. Nothing when done; the system's reason when not.
std::optional<std::string> RenameTemporary(const std::string& temporary, const std::string& path);

// Removes a temporary file that is not to take its name.
void RemoveTemporary(const std::string& temporary);
