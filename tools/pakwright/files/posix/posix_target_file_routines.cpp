/*
 * Hands on SystemFileRoutines' result, so target files use those same routines.
 */
#include "files/target_file_routines.h"

FileRoutines& TargetFileRoutines() { return SystemFileRoutines(); }
