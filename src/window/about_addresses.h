#pragma once
// The maker's addresses shown by "About...". Kept here, in one place, so a
// maker who hands out the program under another name changes only this.

inline constexpr const char* kMakerWebsite = "https://marrowind.example.org/pakwright";
inline constexpr const char* kMakerForum = "https://marrowind.example.org/forum";
