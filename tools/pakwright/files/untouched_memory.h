#pragma once
// Whether memory that is reserved but never written costs nothing: where
// the system hands out pages only as they are first touched, a buffer can
// reserve room for the largest result up front and never move. Where it
// does not (a browser's WebAssembly memory grows by every byte asked for),
// the buffer grows as it fills instead. The answer is the system's:
// posix/posix_untouched_memory.cpp, win32/win32_untouched_memory.cpp,
// web/web_untouched_memory.cpp.

bool UntouchedMemoryIsFree();
