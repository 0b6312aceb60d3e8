#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "values/bivaluecell.h"

struct ObjectRef;

// Events raised by objects run the BASIC procedure that handles them, with
// the event's arguments turned into the evaluator's argument form: an
// array of argument pointers, each the address the handler reads its
// argument from (entry 0 a cell holding the object's reference record),
// cells made here for arguments that need converting, and the caller's
// locations that receive a changed by-reference text after the call.
//
// The arguments of an event arrive as an explicit span of cells, one per
// declared event parameter (hidden parameters excluded), never as a C
// variable argument list:
// - a by-reference parameter (other than _CString or Object): the cell's
//   `address` is the caller's variable;
// - a Variant fills the cell; Integer, Long, Single, Double, Currency and
//   _Address values sit at its start;
// - a _CString: `cString` is the text; by reference, `address` points at
//   the caller's text slot, which receives the handler's text afterwards;
// - an Object: `object` is the object's reference record, or NULL.
// A span of another length than the event's parameter list is refused.

// The argument arrays of one handler call. Releasing them (the destructor)
// writes each by-reference text back to its caller's slot, frees the
// cells and arrays and puts back the scope that was current when they
// were built. Arguments whose build was refused are only taken back: no
// text is written back, the text copies are freed and the object uses
// added for the call are dropped again. Only an Object that the handler
// takes by reference gets a use here (its cell stands for the caller's
// variable); one taken by value gets its use from the handler's frame.
class EventArguments {
public:
  EventArguments() = default;
  ~EventArguments();
  EventArguments(const EventArguments&) = delete;
  EventArguments& operator=(const EventArguments&) = delete;

  void** Pointers() const { return pointers_; }
  void* WriteBack(int32_t k) const { return writeBack_ ? writeBack_[k] : nullptr; }
  // The parameter count of the call (the event's, or the handler's in the
  // broker's form).
  int32_t Count() const { return count_; }
  BiSymbol* Handler() const { return handler_; }

  // Internal to the builders.
  bool Allocate(int32_t parameterCount);
  void EnterScope(BiSymbol* module);
  // Marks the build complete.
  void SetCount(int32_t count) {
    count_ = count;
    complete_ = true;
  }
  // One more use of the object for the call.
  void AddUse(ObjectRef* object);
  void SetHandler(BiSymbol* handler) { handler_ = handler; }
  // A zeroed cell of that many bytes at k, which becomes argument k too.
  void* MakeCell(int32_t k, uint32_t size);
  // A cell holding the object's reference record (or NULL) at k. The
  // handler reads its argument from the cell: a by-value parameter copies
  // the record and holds its own use while the handler runs.
  bool MakeObjectCell(int32_t k, ObjectRef* object);
  // A Variant cell holding the object (or Nothing) with a use of its own,
  // cleared when the arguments are released.
  bool MakeObjectVariantCell(int32_t k, ObjectRef* object);
  // An owned String cell with a copy of the text (NULL: empty) at k.
  BiString* MakeTextCell(int32_t k, const char* text);
  void SetPointer(int32_t k, void* pointer) { pointers_[k] = pointer; }
  void SetWriteBack(int32_t k, void* target) { writeBack_[k] = target; }
  void** CellSlot(int32_t k) { return &cells_[k]; }

private:
  void Release();

  void** pointers_ = nullptr;
  void** cells_ = nullptr;
  void** writeBack_ = nullptr;
  int32_t slots_ = 0;
  int32_t count_ = 0;
  BiSymbol* handler_ = nullptr;
  bool complete_ = false;
  bool scopeEntered_ = false;
  std::vector<ObjectRef*> uses_;
  std::vector<bool> textCells_;
  std::vector<bool> variantCells_;
  ScopeState savedScope_{};
};

// The broker's form: an event of a registered object whose handler is
// already bound. The handler's parameters after the first take the source
// pointers in turn (one per parameter without flag bit 5; a count that
// does not match is -285); entry 0 is the object, and an indexed event
// passes its index as argument 1. With the cell type of each source
// (ZbiEventArgumentType), a parameter of another type gets a converted
// copy where the registry's rule for event arguments allows it
// (ZbiEventArgumentFits), else the build is refused with -284. The module of the variable that holds
// the object (an automatic form variable first, then any), else the
// handler's own, is current until the arguments are released. 0, or -1
// (nothing to run).
int32_t BuildEventArguments(BiSymbol* handler, ObjectRef* object, bool indexed, int16_t index,
                            std::span<void* const> sources, EventArguments& out,
                            std::span<const int32_t> sourceTypes = {});

// The handler of the event found by name: "<object>_<event>" (the object
// named "Form" or "MDIForm" for forms, else after the variable that holds
// it), or the part of the event name before a "$". A leading "%" lets any
// variable holding the object count. 0, or -1 after the error is reported
// (or silently when no holder, handler or event is found).
int32_t BuildDispatchArguments(ObjectRef* object, const char* eventName,
                               std::span<ValueCell> arguments, EventArguments& out);
// The same with the handler given: the event is looked up in the object's
// class by the name.
int32_t BuildHandlerArguments(ObjectRef* object, BiSymbol* handler, const char* eventName,
                              std::span<ValueCell> arguments, EventArguments& out);

// Build, run the handler to its end in run mode when it has code, release.
// 0 when the handler ran (or had no code), -1 when the build refused.
int32_t DispatchEvent(ObjectRef* object, const char* eventName, std::span<ValueCell> arguments);
int32_t DispatchHandlerEvent(ObjectRef* object, BiSymbol* handler, const char* eventName,
                             std::span<ValueCell> arguments);

// The destruction of a class instance: the event "Delete" with the class's
// destructor as its handler (the object references' dispatchDelete).
void DispatchDeleteEvent(ObjectRef* object, BiSymbol* destructor);

// The process-wide event dispatcher through which the evaluator raises
// events: the installed one, else DispatchEvent. No engine operation
// installs one.
using EventDispatcher = int32_t (*)(ObjectRef* object, const char* eventName,
                                    std::span<ValueCell> arguments);
EventDispatcher GetEventDispatcher();
void SetEventDispatcher(EventDispatcher dispatcher);
