#pragma once
// The per-instance data a patch program carries in its resources, read
// from its file as the page holds it: the creation date, the background
// picture and the identity of the file it patches. A file that is not a
// Windows program (a plain IPS patch) carries none of them.

#include <optional>
#include <string>

#include "patch/byte_view.h"
#include "patch/content_identity.h"

// The date text with its three trailing spaces, as the information text
// shows it; empty when there is none.
std::string CreationDateTextOf(ByteSpan program);

// The picture's 318 x 224 pixels as the resource holds them: bottom-up
// rows of blue, green, red, each padded to kPictureRowSize bytes (see
// picture_resource.h). Nothing when the program has no such picture.
std::optional<ByteSpan> PicturePixelsOf(ByteSpan program);

// Nothing when the program carries no identity, or a damaged one.
std::optional<PatchIdentity> IdentityOf(ByteSpan program);
