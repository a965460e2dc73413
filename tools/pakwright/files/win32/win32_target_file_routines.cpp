/*
 * Picks the Win32 file routines, with UTF-8 file names, for targets.
 */
#include "files/target_file_routines.h"

#include "patch/win32/win32_file_routines.h"

FileRoutines& TargetFileRoutines() { return Win32FileRoutinesFor(FileNames::Utf8); }
