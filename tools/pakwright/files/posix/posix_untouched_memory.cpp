#include "files/untouched_memory.h"

// Linux maps anonymous memory on first touch.
bool UntouchedMemoryIsFree() { return true; }
