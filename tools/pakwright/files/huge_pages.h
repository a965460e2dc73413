#pragma once
// A hint for large buffers that are written once from start to end: backed
// by huge pages (2 MB), they take a page fault per 2 MB instead of one per
// 4 KB, and those faults cost more time than the writing itself. Where the
// system has no such pages for the buffer, nothing changes. The advice is
// the system's: posix/posix_huge_pages.cpp.

#include <cstddef>

void PreferHugePages(void* data, std::size_t size);
