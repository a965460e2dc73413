#pragma once
// The two copies the patch flow makes: SelfCopy, the copy of the program's
// own file that the payload is read from, and TargetBackup, the user's copy
// of the target. Each is its original's full path with kBackupSuffix.

#include <string>

inline constexpr const char* kBackupSuffix = "_backup";

// C:\Tools\fix.exe gives C:\Tools\fix.exe_backup.
std::string SelfCopyName(const std::string& programPath);
std::string TargetBackupName(const std::string& targetPath);
