#include "interpreter/bibuiltin_shapes.h"

#include <cstring>
#include <memory>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin_items.h"
#include "interpreter/bievobject.h"
#include "interpreter/bithread.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "values/bistringvalue.h"
#include "values/typecodes.h"

// The shapes with a count cell or a layout of their own. What an adapter
// allocates (the Close array, the item lists) is freed however the routine
// ends, a raised error included.

namespace {

constexpr const char* kSource = "bibuiltin";

struct BlockFree {
  void operator()(void* block) const { ZuFree(block); }
};
template <typename T>
using OwnedBlock = std::unique_ptr<T[], BlockFree>;

template <typename T>
OwnedBlock<T> AllocateArray(uint32_t count) {
  OwnedBlock<T> block(static_cast<T*>(ZuMallocEx(count * static_cast<uint32_t>(sizeof(T)), 2)));
  if (!block) RaiseError(kInsufficientMemory);
  return block;
}

// A count cell: 0 or more, else the p-code is damaged.
uint32_t CountBelowTop(const BuiltInCall& call, uint32_t n) {
  const int16_t count = CellBelowTop(call, n)->integer;
  if (count < 0) InternalError(-1, __LINE__, kSource);
  return static_cast<uint32_t>(count);
}

// A record list that grows while AppendRecordItems fills it.
struct RecordListHolder {
  RecordItemList* list = nullptr;
  ~RecordListHolder() { ZuFree(list); }
};

// The use of an object that the event-binding cells hold, dropped when the
// call ends.
struct ObjectUse {
  ObjectRef* object;
  ~ObjectUse() {
    if (object) ObjectRefDropUse(object);
  }
};

// One operand word, a symbol's object number; the event name on top, then
// the object, whose use ends with the call.
struct EventBindingCells {
  explicit EventBindingCells(BuiltInCall& call)
      : symbol(ObjectSymbol(NextOperand(call))),
        deepest(ArgumentCells(call, 2, false)),
        name(CellBelowTop(call, 1)->string),
        use{CellBelowTop(call, 2)->object} {}

  BiSymbol* symbol;
  ValueCell* deepest;
  BiString name;
  ObjectUse use;
};

}  // namespace

ValueCell* CellBelowTop(const BuiltInCall& call, uint32_t n) {
  return ArgumentCells(call, n, false);
}

ValueCell* ArgumentCells(const BuiltInCall& call, uint32_t count, bool pushesResult) {
  const ThreadState* state = CurrentThreadState();
  const uint32_t depth = StackDepth(state, *call.top);
  if (depth < count || (count == 0 && pushesResult && depth >= state->stackCapacity))
    InternalError(-1, __LINE__, kSource);
  return *call.top - count;
}

void CallInPlace(BuiltInCall& call, void (*routine)(VARIANT*)) {
  routine(&CellBelowTop(call, 1)->variant);
}

// Count n on top, then the index, then the n choices.
void CallChoose(BuiltInCall& call, VARIANT* (*routine)(VARIANT*, int16_t, int16_t, ValueCell*)) {
  const uint32_t count = CountBelowTop(call, 1);
  ValueCell* deepest = ArgumentCells(call, count + 2, true);
  const int16_t index = CellBelowTop(call, 2)->integer;
  ValueCell* firstChoice = count ? *call.top - 3 : nullptr;
  VARIANT result;
  routine(&result, static_cast<int16_t>(count), index, firstChoice);
  StoreResult(deepest, result);
  *call.top = deepest + 1;
}

// Count n on top, then the n Variants, condition and value alternating.
void CallSwitch(BuiltInCall& call, VARIANT* (*routine)(VARIANT*, int16_t, ValueCell*)) {
  const uint32_t count = CountBelowTop(call, 1);
  ValueCell* deepest = ArgumentCells(call, count + 1, true);
  ValueCell* firstArgument = count ? *call.top - 2 : nullptr;
  VARIANT result;
  routine(&result, static_cast<int16_t>(count), firstArgument);
  StoreResult(deepest, result);
  *call.top = deepest + 1;
}

// Count n on top, then n file numbers: none, the one cell's number, or an
// array of them in source order.
void CallClose(BuiltInCall& call, void (*routine)(int16_t, int16_t*)) {
  const uint32_t count = CountBelowTop(call, 1);
  ValueCell* deepest = ArgumentCells(call, count + 1, false);
  if (count == 0) {
    routine(0, nullptr);
  } else if (count == 1) {
    routine(1, &CellBelowTop(call, 2)->integer);
  } else {
    OwnedBlock<int16_t> numbers = AllocateArray<int16_t>(count);
    if (!numbers) return;
    for (uint32_t i = 0; i < count; ++i) numbers[i] = CellBelowTop(call, i + 2)->integer;
    routine(static_cast<int16_t>(count), numbers.get());
  }
  *call.top = deepest;
}

// Count 1, 2, 3 or 5 on top, then prompt, title, default, x and y; the
// missing ones are empty Strings and -1.
void CallInputBox(BuiltInCall& call,
                  BiString (*routine)(BiString, BiString, BiString, int32_t, int32_t)) {
  const uint32_t count = CountBelowTop(call, 1);
  if (count < 1 || count == 4 || count > 5) InternalError(-1, __LINE__, kSource);
  ValueCell* deepest = ArgumentCells(call, count + 1, true);
  const ValueCell* first = *call.top - 2;
  const BiString empty{SharedEmptyText(), 0, 0};
  const BiString prompt = first[0].string;
  const BiString title = count >= 2 ? first[-1].string : empty;
  const BiString defaultText = count >= 3 ? first[-2].string : empty;
  const int32_t x = count == 5 ? first[-3].longValue : -1;
  const int32_t y = count == 5 ? first[-4].longValue : -1;
  StoreResult(deepest, routine(prompt, title, defaultText, x, y));
  *call.top = deepest + 1;
}

// File number, position, position-given flag, TypeCode, the value cell and
// the size word; a user Type goes as the list of its parts.
void CallRecordIo(BuiltInCall& call, void (*routine)(int16_t, int32_t, int32_t, void*)) {
  ValueCell* deepest = ArgumentCells(call, 6, false);
  const ValueCell* first = *call.top - 1;
  const int16_t fileNumber = first[0].integer;
  const int32_t position = first[-1].longValue;
  const int32_t positioned = first[-2].longValue;
  const int16_t typeCode = first[-3].integer;
  const ValueCell& value = first[-4];
  const int32_t size = first[-5].longValue;
  if (typeCode == kTypeUserType) {
    UserTypeCell record;
    std::memcpy(&record, &value, sizeof record);
    if (!record.type) InternalError(-1, __LINE__, kSource);
    RecordListHolder holder;
    AppendRecordItems(record.type, record.block, &holder.list);
    RecordItemList empty{0, 0};
    routine(fileNumber, position, positioned, holder.list ? holder.list : &empty);
  } else {
    // An array descriptor is no record data.
    if (typeCode == kTypeArray) InternalError(-1, __LINE__, kSource);
    struct {
      RecordItemList header;
      RecordItem item;
    } single{{1, 1}, {typeCode, value.address, size}};
    routine(fileNumber, position, positioned, &single.header);
  }
  *call.top = deepest;
}

// File number on top, then the count of the cells that follow: per item
// its TypeCode, for a fixed-length String its length, and its value.
void CallWrite(BuiltInCall& call, void (*routine)(int16_t, int16_t, void*)) {
  const int16_t fileNumber = CellBelowTop(call, 1)->integer;
  const uint32_t cells = CountBelowTop(call, 2);
  ValueCell* deepest = ArgumentCells(call, cells + 2, false);
  OwnedBlock<WriteItem> items;
  if (cells) {
    items = AllocateArray<WriteItem>(cells / 2);
    if (!items) return;
  }
  int16_t count = 0;
  for (uint32_t below = 3; below < cells + 3;) {
    ValueCell* code = CellBelowTop(call, below);
    const bool fixed = code->integer == kTypeFixedString;
    const uint32_t used = fixed ? 3 : 2;
    if (below + used > cells + 3) InternalError(-1, __LINE__, kSource);
    items[count++] = fixed ? WriteItem{code, code - 2, code - 1} : WriteItem{code, code - 1, nullptr};
    below += used;
  }
  routine(fileNumber, count, items.get());
  *call.top = deepest;
}

void CallEventBinding(BuiltInCall& call, void (*routine)(ObjectRef*, BiString, BiSymbol*)) {
  EventBindingCells cells(call);
  routine(cells.use.object, cells.name, cells.symbol);
  *call.top = cells.deepest;
}

void CallEventBinding(BuiltInCall& call, void (*routine)(BiSymbol*, BiString, ObjectRef*)) {
  EventBindingCells cells(call);
  routine(cells.symbol, cells.name, cells.use.object);
  *call.top = cells.deepest;
}

// One operand word, the class's object number; the instance size on top,
// then the variable's reference, which the reference of the new instance
// replaces as the top cell.
void CallNew(BuiltInCall& call) {
  BiSymbol* classSymbol = ObjectSymbol(NextOperand(call));
  ValueCell* deepest = ArgumentCells(call, 2, false);
  const int32_t size = CellBelowTop(call, 1)->longValue;
  ObjectRef* reference = NewClassInstance(classSymbol, size, deepest->object);
  *deepest = {};
  deepest->object = reference;
  *call.top = deepest + 1;
}
