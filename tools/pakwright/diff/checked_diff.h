#pragma once
// The diff as pakwright hands it on, to a patch file or into a patch
// program: the smallest patch, applied in memory by the engine's own code
// and compared with MODIFIED before anyone gets it.

#include "diff/ips_diff.h"
#include "patch/byte_view.h"

// Refuses what DiffIps refuses; raises InternalError when the patch does
// not turn ORIGINAL into MODIFIED.
IpsDiff CheckedDiff(ByteSpan original, ByteSpan modified, const DiffOptions& options);
