#pragma once
// The Windows code for an errno value, so that a failure reads the same on
// both systems: ENOENT 2, EACCES and EROFS 5, EMFILE 4, ENOSPC 101; any
// other value keeps its own number.
int PosixErrorCode(int error);
