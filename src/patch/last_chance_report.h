#pragma once
// The text of the last-chance error report: the message box that names an
// error nothing else caught, after which the program ends with exit code 1.
// The window layer shows the box; this only builds its text.

#include <exception>
#include <string>

// "File not found", "Invalid filename", "Too many open files",
// "File access denied", "End of file", "Disk full", or "I/O error <code>".
std::string FileErrorText(int code);

// "Exception <kind> in module <module> at <address>.\n<text><end>", where
// <end> is "." unless the text already ends with one, and the address is
// shown as 8 upper-case hex digits.
std::string LastChanceReportText(const std::string& kind, const std::string& module,
                                 const void* address, const std::string& text);

// The report for the exception being handled (call it inside a catch
// block): a FileError gives kind "FileError", its code's text and the
// address of the failing call; any other exception gives its type's kind
// and message. module is the program's file name, e.g. "fix.exe".
std::string LastChanceReportForCurrentException(const std::string& module);
