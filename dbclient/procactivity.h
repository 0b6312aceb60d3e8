#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

// What a worker of the procedure server is doing, kept in memory that the
// worker and the server share: the worker writes it at each step of a
// call, the server reads it when it keeps time or a worker ends, so that a
// call costs the server nothing. One word holds the phase and the time it
// began (milliseconds of the steady clock, which all processes share);
// beside it, the procedure of the worker's current or last call, for the
// server's log.

enum class WorkerPhase : uint8_t {
  kWaiting,   // no call: free, or waiting for its caller's next request
  kReading,   // reading a request
  kRunning,   // the call runs
  kReplying,  // sending the reply
};

class WorkerActivity {
public:
  using Clock = std::chrono::steady_clock;

  void Enter(WorkerPhase phase) {
    uint64_t now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    word_.store(now << 2 | static_cast<uint64_t>(phase), std::memory_order_release);
  }
  WorkerPhase Phase() const { return static_cast<WorkerPhase>(word_.load(std::memory_order_acquire) & 3); }
  // The phase, and when it began.
  WorkerPhase Read(Clock::time_point* since) const {
    uint64_t word = word_.load(std::memory_order_acquire);
    *since = Clock::time_point(std::chrono::milliseconds(word >> 2));
    return static_cast<WorkerPhase>(word & 3);
  }

  // Set by the worker before the call runs (the server reads it only to
  // name the call in its log: a name cut at the record's room is enough).
  void SetProcedure(const std::string& procedure) {
    size_t length = procedure.size() < sizeof procedure_ - 1 ? procedure.size() : sizeof procedure_ - 1;
    std::memcpy(procedure_, procedure.data(), length);
    procedure_[length] = '\0';
  }
  std::string Procedure() const { return std::string(procedure_, strnlen(procedure_, sizeof procedure_)); }

  // Set by the worker when an allocation failed for want of memory: the
  // worker ends, and its caller learns why.
  void NoteOutOfMemory() { outOfMemory_.store(true, std::memory_order_release); }
  bool OutOfMemory() const { return outOfMemory_.load(std::memory_order_acquire); }
  // Set by the worker (from its signal handler) when a call used up its
  // processor time: the worker ends by SIGXCPU, and its caller learns why.
  void NoteOutOfProcessorTime() { outOfProcessorTime_.store(true, std::memory_order_release); }
  bool OutOfProcessorTime() const { return outOfProcessorTime_.load(std::memory_order_acquire); }
  // Set by the worker (from its signal handler) when a fault in native code
  // ended a run: what the caller was answered, which the server logs. Only
  // what a signal handler may call.
  void NoteFault(const char* text) {
    size_t length = strnlen(text, sizeof fault_ - 1);
    std::memcpy(fault_, text, length);
    fault_[length] = '\0';
    faulted_.store(true, std::memory_order_release);
  }
  std::string Fault() const {
    if (!faulted_.load(std::memory_order_acquire)) return {};
    return std::string(fault_, strnlen(fault_, sizeof fault_));
  }

private:
  static_assert(std::atomic<uint64_t>::is_always_lock_free);
  std::atomic<uint64_t> word_{0};
  std::atomic<bool> outOfMemory_{false};
  std::atomic<bool> outOfProcessorTime_{false};
  std::atomic<bool> faulted_{false};
  char procedure_[256] = "";
  char fault_[256] = "";
};

// The server's side: a new shared record (the descriptor to hand to the
// worker in fd), or NULL.
WorkerActivity* CreateWorkerActivity(int* fd);
// The worker's side: the record of the descriptor it was given, or NULL.
WorkerActivity* MapWorkerActivity(int fd);
void UnmapWorkerActivity(WorkerActivity* activity);
