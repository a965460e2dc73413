#pragma once
// A window's constant alpha. Below 255 the window is layered with that
// alpha; 255 turns the layering off. The system function is looked up by
// name each time: where it is missing the window just stays opaque.

#include <windows.h>

#include <cstdint>

void ApplyOpacity(HWND window, std::uint8_t opacity);
