/*
 * Holds the memory of one handler call in three parallel arrays of equal length: the pointers the
 * handler reads, the cells made here, and the caller slots that get text back. Allocate has to
 * come before the Make and Set calls, since these index the arrays unchecked. SetCount ends a
 * successful build, and Release reads that mark to choose between finishing the call and undoing
 * it.
 */
#include <cstring>

#include "engine/zievent.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectref.h"
#include "values/bivariant.h"

namespace {

void** ZeroedWords(int32_t count) {
  return static_cast<void**>(ZuCalloc(static_cast<uint32_t>(count), sizeof(void*)));
}

}  // namespace

EventArguments::~EventArguments() { Release(); }

bool EventArguments::Allocate(int32_t parameterCount) {
  // Room for the object and a control array's index besides the parameters: an event with 3
  // parameters gets 5 slots, entries 0 to 4.
  slots_ = parameterCount + 2;
  pointers_ = ZeroedWords(slots_);
  cells_ = ZeroedWords(slots_);
  writeBack_ = ZeroedWords(slots_);
  textCells_.assign(static_cast<size_t>(slots_), false);
  variantCells_.assign(static_cast<size_t>(slots_), false);
  if (pointers_ && cells_ && writeBack_) return true;
  RaiseError(kInsufficientMemory);
  return false;
}

void EventArguments::EnterScope(BiSymbol* module) {
  // Only the first call saves the scope, so a repeated one cannot replace the state that Release
  // puts back.
  if (!scopeEntered_) savedScope_ = SymbolScopeState();
  scopeEntered_ = true;
  SetCurrentScope(module);
}

void* EventArguments::MakeCell(int32_t k, uint32_t size) {
  void* cell = ZuCalloc(1, size);
  if (!cell) {
    RaiseError(kInsufficientMemory);
    return nullptr;
  }
  cells_[k] = cell;
  pointers_[k] = cell;
  return cell;
}

bool EventArguments::MakeObjectCell(int32_t k, ObjectRef* object) {
  auto* cell = static_cast<ObjectRef**>(MakeCell(k, sizeof(ObjectRef*)));
  if (!cell) return false;
  *cell = object;
  return true;
}

bool EventArguments::MakeObjectVariantCell(int32_t k, ObjectRef* object) {
  auto* cell = static_cast<VARIANT*>(MakeCell(k, sizeof(VARIANT)));
  if (!cell) return false;
  cell->vt = VT_OBJECTREF;
  cell->byref = object;
  if (object) ObjectRefAddUse(object);
  variantCells_[k] = true;
  return true;
}

BiString* EventArguments::MakeTextCell(int32_t k, const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  auto* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(length + 1)));
  auto* cell = copy ? static_cast<BiString*>(MakeCell(k, sizeof(BiString))) : nullptr;
  if (!cell) {
    // MakeCell reports its own failure, so the error is raised here only when the text copy
    // failed.
    ZuFree(copy);
    if (!copy) RaiseError(kInsufficientMemory);
    return nullptr;
  }
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  *cell = {copy, static_cast<uint32_t>(length) | BiStringTemporary, 0};
  textCells_[k] = true;
  return cell;
}

void EventArguments::AddUse(ObjectRef* object) {
  ObjectRefAddUse(object);
  uses_.push_back(object);
}

void EventArguments::Release() {
  for (int32_t k = 0; cells_ && k < slots_; ++k) {
    if (!cells_[k]) continue;
    // A text cell begins with its text pointer, so copying one word hands the text to the caller's
    // slot; the cell is freed below, its text is not.
    if (complete_ && writeBack_[k]) {
      std::memcpy(writeBack_[k], cells_[k], sizeof(void*));
    } else if (!complete_ && textCells_[k]) {
      ZuFree(static_cast<BiString*>(cells_[k])->text);
    } else if (variantCells_[k]) {
      ClearVariant(static_cast<VARIANT*>(cells_[k]));
    }
    ZuFree(cells_[k]);
  }
  if (!complete_)
    for (ObjectRef* object : uses_) ObjectRefDropUse(object);
  uses_.clear();
  textCells_.clear();
  variantCells_.clear();
  complete_ = false;
  ZuFree(pointers_);
  ZuFree(cells_);
  ZuFree(writeBack_);
  pointers_ = cells_ = writeBack_ = nullptr;
  slots_ = 0;
  if (scopeEntered_) SymbolScopeState() = savedScope_;
  scopeEntered_ = false;
}
