#include "files/untouched_memory.h"

// Windows hands a committed page its memory on the first touch.
bool UntouchedMemoryIsFree() { return true; }
