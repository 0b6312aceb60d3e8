/*
 * Built-in routines sit in a table that can change at run time, beside a constant table of
 * adapters, both indexed by slot. CallBuiltIn pairs the two entries of a slot and lets the adapter
 * move the arguments and result through the caller's pc and stack top. A slot needs its routine
 * registered before it is called, or the call raises an error naming the built-in.
 */
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bibuiltin_shapes.h"
#include "interpreter/bicallcontext.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_scope.h"

// The table of routines, the adapter of each slot, and the dispatch of
// opcode 6.

namespace {

template <size_t... Slots>
constexpr std::array<BuiltInAdapter, kBuiltInSlotCount> MakeAdapters(std::index_sequence<Slots...>) {
  // The slots expand in ascending order, so entry i is the adapter of slot i and the index matches
  // g_routines.
  return {AdapterOfSlot<static_cast<int32_t>(Slots)>()...};
}

constexpr std::array<BuiltInAdapter, kBuiltInSlotCount> kAdapters =
    MakeAdapters(std::make_index_sequence<kBuiltInSlotCount>{});

// Entries start null; CallBuiltIn tests for that before it runs an adapter.
std::array<BuiltInRoutine, kBuiltInSlotCount> g_routines = {};

bool InTable(int32_t slot) { return slot >= 0 && slot < kBuiltInSlotCount; }

}  // namespace

[[noreturn]] void RaiseMissingRoutine(int32_t slot) {
  const BuiltInSlotInfo* info = BuiltInSlotLookup(slot);
  const char* name = info->keyword ? info->keyword : info->name;
  RaiseErrorWithText(kNotAvailable, const_cast<char*>(name), static_cast<uint32_t>(std::strlen(name)));
  // Keeps the noreturn promise should the raise above come back.
  InternalError(-1, __LINE__, "bibuiltin");
}

BuiltInRoutine ExchangeBuiltInRoutine(int32_t slot, BuiltInRoutine routine) {
  if (!InTable(slot)) InternalError(-1, __LINE__, "bibuiltin");
  // Handing back the earlier routine lets a caller put it back later.
  return std::exchange(g_routines[slot], routine);
}

BuiltInRoutine BuiltInHandler(int32_t slot) { return InTable(slot) ? g_routines[slot] : nullptr; }

BuiltInHostRoutines RegisterHostBuiltIns(const BuiltInHostRoutines& host) {
  return {RegisterBuiltIn<BuiltInSlot::Beep>(host.beep),
          RegisterBuiltIn<BuiltInSlot::Command_>(host.command),
          RegisterBuiltIn<BuiltInSlot::EnvironIdx>(host.environIdx),
          RegisterBuiltIn<BuiltInSlot::InputBox_>(host.inputBox),
          RegisterBuiltIn<BuiltInSlot::MsgBox>(host.msgBox)};
}

int32_t CallBuiltIn(int32_t slot, int32_t** pc, ValueCell** top) {
  // A slot outside the table gives -1 before any state is touched, while a call that completes
  // gives 0.
  if (!InTable(slot)) return -1;
  ThreadState* state = CurrentThreadState();
  if (!state) InternalError(-1, __LINE__, "bibuiltin");
  // Declared outside the try block so that its destructor restores the thread, frame and module
  // scope after a normal return and when an error unwinds through here.
  CallContext context(state);
  const BuiltInAdapter adapter = kAdapters[slot];
  if (!adapter) InternalError(-1, __LINE__, "bibuiltin");
  BuiltInCall call{slot, g_routines[slot], pc, top};
  if (!call.routine) RaiseMissingRoutine(slot);
  // A routine whose allocation fails raises 7 here, where On Error sees it.
  try {
    adapter(call);
  } catch (const std::bad_alloc&) {
    RaiseError(kInsufficientMemory);
  }
  return 0;
}
