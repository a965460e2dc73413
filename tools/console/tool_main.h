#pragma once
// The entry of a command-line tool, with its arguments in UTF-8 whatever
// the system hands over. Each tool defines ToolMain; the system's entry
// calls it: posix/posix_tool_entry.cpp passes the arguments on as they
// are, win32/win32_tool_entry.cpp takes them as UTF-16 and makes the
// console show UTF-8.

int ToolMain(int argc, char** argv);
