#pragma once
// The file routines over the Win32 API (win32_file_routines.cpp), for names
// in one of two encodings: the program's own, SystemFileRoutines(), take
// them in the ANSI code page, as the system's file dialog hands them over;
// pakwright.exe holds every name in UTF-8.

#include "patch/file_routines.h"

enum class FileNames { Ansi, Utf8 };

FileRoutines& Win32FileRoutinesFor(FileNames names);
