#pragma once
// The music start: the last step of Form1Start. Plays PatchName + ".xm"
// from the working directory when it is there.

#include <string>

class FileRoutines;

void StartMusic(const std::string& patchName, FileRoutines& files);
