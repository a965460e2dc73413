#pragma once
// The diff's last word before it writes: the patch applied in memory to
// ORIGINAL by the engine code "Patch!" runs, compared with MODIFIED as the
// engine writes, so no third copy of the file is made.

#include <optional>
#include <string>

#include "patch/byte_view.h"

// Nothing when the patch turns original into modified, or, for a modified
// file shorter than the original, into modified followed by the rest of
// the original; otherwise what differs, with its offset.
std::optional<std::string> CheckPatch(ByteSpan original, ByteSpan modified, ByteSpan patch);
