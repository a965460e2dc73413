#include "patch/backup_names.h"

std::string SelfCopyName(const std::string& programPath) { return programPath + kBackupSuffix; }

std::string TargetBackupName(const std::string& targetPath) { return targetPath + kBackupSuffix; }
