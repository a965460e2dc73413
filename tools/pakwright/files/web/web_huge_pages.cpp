#include "files/huge_pages.h"

// WebAssembly memory has no pages of the system's to advise on.
void PreferHugePages(void*, std::size_t) {}
