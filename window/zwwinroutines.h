#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

// Small window routines of the layer.

// The simple beep (MessageBeep with every bit of its type set).
void SystemBeep();
// Puts the window after insertAfter in the z-order and shows it; size and
// position stay.
int32_t SetWindowOrder(wm::HWND window, wm::HWND insertAfter);
bool PointInBounds(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y);
// Whether the window is the ancestor or has it among its parents.
bool IsDescendantWindow(wm::HWND ancestor, wm::HWND window);
