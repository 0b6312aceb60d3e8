#pragma once
#include <cstdint>

#include "winmodel/wintypes.h"

namespace wm {

// Messages: SendMessageA runs the window procedure at once; PostMessageA
// queues, and modal loops and tests pump the queue. The queue is the
// process's one (the layer runs on one thread).

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The window procedure's answer; 0 for a window that does not exist.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; NULL posts to the thread. 0 for a window that does
// not exist.
int32_t PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The oldest queued message (of the window, or any for NULL); with
// PM_REMOVE it leaves the queue. 0 when there is none.
int32_t PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Sends a queued message to its window; 0 for a thread message.
LRESULT DispatchMessageA(const MSG* message);

// Dispatches queued messages, oldest first, until the queue is empty or
// limit messages have gone; answers how many went.
int32_t PumpMessages(int32_t limit);
int32_t QueuedMessageCount();

}  // namespace wm
