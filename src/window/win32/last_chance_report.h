#pragma once
// The last-chance error report: shows the error that nothing else caught
// in a system-modal box without owner, then ends the program with exit
// code 1. Call it from inside a catch block. Before the box it closes the
// files left open and deletes SelfCopy, as a close request would.

[[noreturn]] void ShowLastChanceReport() noexcept;

// True from the moment the report begins: the program is ending, so no
// other handler may run meanwhile, not even from the box's own message
// loop (a timer tick, a close request).
bool LastChanceReportBegun() noexcept;

// Makes an exception that escapes anywhere else (a thread, a noexcept
// function) end in the same report rather than in a silent abort.
void InstallLastChanceReport() noexcept;
