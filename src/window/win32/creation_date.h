#pragma once
// The creation-date text stamped into this instance: resource
// FORM_CREATION_DATE, 32 bytes holding the text, its three trailing spaces
// and zero bytes up to the end, so pakwright can rewrite it in place.

#include <string>

// The text up to its first zero byte; empty when the resource is missing.
std::string ReadCreationDate();
