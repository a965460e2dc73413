#pragma once
// The identity a patch program is stamped with: the file the patch was
// made for, and that file with the patch applied in memory by the engine's
// own apply, exactly as "Patch!" writes it (with a record past the end, or
// --keep-tail, that is not simply the modified file).

#include "patch/byte_view.h"
#include "patch/content_identity.h"

// patch: a plain IPS patch that WalkIps has found complete.
PatchIdentity PatchIdentityOf(ByteSpan original, ByteSpan patch);
