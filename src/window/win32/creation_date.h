#pragma once
// The creation-date text stamped into this instance (see
// patch/date_resource.h).

#include <string>

// The text as shown, with its three trailing spaces; empty when the
// resource is missing.
std::string ReadCreationDate();
