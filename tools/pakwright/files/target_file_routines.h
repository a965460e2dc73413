#pragma once
// The patch engine's file routines (patch/file_routines.h) for the files
// pakwright writes records into, by the UTF-8 names pakwright holds: on
// POSIX the program's own, whose names are bytes already; on Windows the
// same Win32 routines as the program's, for names in UTF-8 rather than in
// the ANSI code page (posix/, win32/).

#include "patch/file_routines.h"

FileRoutines& TargetFileRoutines();
