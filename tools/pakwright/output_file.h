#pragma once
// Writes a file whole or not at all: the bytes go to a temporary file in
// the same folder, which then takes the name in one step.

#include <string>

#include "patch/byte_view.h"

// Refuses (with the system's reason) when the file cannot be written; no
// temporary file is left behind.
void WriteWholeFile(const std::string& path, ByteSpan bytes);

// The whole content of a file; refuses with the system's reason.
Bytes ReadWholeFile(const std::string& path);
