#pragma once
// The Windows build's pakwright.exe under Wine next to the Linux build, on
// the same files: diff, and make (the patch program made of the two files),
// each the median wall time of several runs, started afresh each time as a
// patch maker starts it.

#include <filesystem>
#include <string>

struct BuildTimes {
  double linuxDiff;
  double windowsDiff;
  double linuxMake;
  double windowsMake;
};

// win32Build: the win32 build's folder, whose form.exe both makes take.
BuildTimes TimeBothBuilds(const std::string& pakwright, const std::filesystem::path& win32Build,
                          const std::filesystem::path& original, const std::filesystem::path& modified,
                          const std::filesystem::path& folder, int rounds);

// What Wine itself takes to start pakwright.exe and end it (--version): a
// part of every run under Wine that is none of pakwright's work.
double WineStartSeconds(const std::filesystem::path& win32Build, int rounds);
