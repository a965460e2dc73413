#pragma once
// The end-to-end cases of a patch program that knows the file it was made
// for.

#include "scenarios.h"

void IdentityOriginal(const Args& args);
void IdentityAlreadyPatched(const Args& args);
void IdentityWrongFile(const Args& args);
void IdentityDamaged(const Args& args);
void IdentityResultCheck(const Args& args);
void IdentityScreenshot(const Args& args);
