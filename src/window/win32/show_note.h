#pragma once
// ShowNote: the program's message box. Owned by the window, titled with its
// caption, one OK button, no icon, brought to the foreground; returns when
// the user has closed it. Timers keep ticking meanwhile: the box runs its
// own message loop.

#include <windows.h>

#include <string>

void ShowNoteOwnedBy(HWND owner, const std::string& text);
// The same box with Yes and No, No the default; true for Yes.
bool AskQuestionOwnedBy(HWND owner, const std::string& text);
