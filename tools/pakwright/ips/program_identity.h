#pragma once
// The identity a patch program carries, read from its file as the program
// reads its own resource: what inspect shows, apply checks and the page
// carries.

#include <string>

#include "patch/byte_view.h"
#include "patch/identity_resource.h"

// Nothing for a plain IPS patch or a program without the resource (a
// form.exe built before it); a resource that is there but does not read is
// named as damaged.
IdentityReading IdentityOfProgram(ByteSpan file);

// For inspect: "made for: ...; makes: ...", or what is damaged; empty when
// the program carries no identity.
std::string IdentityLine(const IdentityReading& reading);
