#include "files/untouched_memory.h"

// WebAssembly's linear memory grows by whole reservations, and never
// shrinks again.
bool UntouchedMemoryIsFree() { return false; }
