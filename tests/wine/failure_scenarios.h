#pragma once
// The end-to-end cases of file operations that fail for real.

#include "scenarios.h"

void TargetOnASmallDisk(const Args& args);
void ProgramOnASmallDisk(const Args& args);
void PayloadCutShort(const Args& args);
void EarlierBackupHeld(const Args& args);
