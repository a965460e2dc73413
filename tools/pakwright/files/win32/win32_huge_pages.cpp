#include "files/huge_pages.h"

// Windows gives large pages only to memory allocated as such, by a user
// holding the right to lock pages, never to memory that exists already:
// the buffer stays as it is.
void PreferHugePages(void*, std::size_t) {}
