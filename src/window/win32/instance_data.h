#pragma once
// The per-instance data this program carries in its own resources, as
// pakwright stamped it: the creation date (see patch/date_resource.h) and
// the identity of the file it patches (patch/identity_resource.h).

#include <optional>
#include <string>

#include "patch/content_identity.h"

// The text as shown, with its three trailing spaces; empty when the
// resource is missing.
std::string ReadCreationDate();

// Nothing when the program carries no identity, or a damaged one.
std::optional<PatchIdentity> ReadOwnIdentity();
