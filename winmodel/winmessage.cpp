/*
 * Delivers messages to window procedures, either by a direct call or through one queue shared by
 * all windows. Posting appends to the queue, peeking takes the first match from the front, and
 * pumping removes messages one by one and dispatches them, which ends in the same direct call.
 */
#include "winmodel/winmessage.h"

#include <algorithm>
#include <deque>

#include "winmodel/winwindow_internal.h"

namespace wm {
namespace {

std::deque<MSG>& Queue() {
  static auto* queue = new std::deque<MSG>;
  return *queue;
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window && message.hwnd != window) return false;
  // Two zeros mean no filter; otherwise both ends of the range are included.
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return 0;
  return record->procedure(window, message, wParam, lParam);
}

int32_t PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !FindWindowRecord(window)) return 0;
  Queue().push_back(MSG{window, message, wParam, lParam});
  return 1;
}

int32_t PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  std::deque<MSG>& queue = Queue();
  auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& queued) {
    return Matches(queued, window, filterMin, filterMax);
  });
  if (found == queue.end()) return 0;
  if (message) *message = *found;
  // The match may sit in the middle of the queue; the other messages keep their order.
  if (remove & PM_REMOVE) queue.erase(found);
  return 1;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

int32_t PumpMessages(int32_t limit) {
  int32_t count = 0;
  // A procedure may post more messages while it runs, so the limit is what guarantees an end. Each
  // message leaves the queue before its dispatch, so a nested pump does not deliver it again.
  for (MSG message; count < limit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++count) {
    DispatchMessageA(&message);
  }
  return count;
}

int32_t QueuedMessageCount() { return static_cast<int32_t>(Queue().size()); }

// NULL here drops only the thread messages, whereas in a peek it matches every window.
void DropQueuedMessages(HWND window) {
  std::deque<MSG>& queue = Queue();
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [window](const MSG& queued) { return queued.hwnd == window; }),
              queue.end());
}

void ResetQueue() { Queue().clear(); }

}  // namespace wm
