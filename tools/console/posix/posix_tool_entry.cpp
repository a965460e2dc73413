// A POSIX system hands the arguments over as the bytes the user typed:
// UTF-8 on any system of today, and a file's name is its bytes anyway.

#include "console/tool_main.h"

int main(int argc, char** argv) { return ToolMain(argc, argv); }
