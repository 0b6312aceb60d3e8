#include <cstring>
#include <string>
#include <vector>

#include "interpreter/bievdata.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievservices.h"
#include "symbols/biobjectref.h"
#include "symbols/bitypes.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The array instructions on hand-assembled p-code: elements of arrays of
// any dimension count (305-307), elements of arrays with constant bounds
// (268), bounds and sizes (344-346), whole arrays (347, 348); and the
// discard instruction (81), the user-Type constant (253) and the event
// dispatcher (255).

namespace {

constexpr int32_t kCapture = 1;  // pops the top cell into captured
constexpr int32_t kModule = 2;   // array location mode: module storage
constexpr int32_t kStacked = 3;  // array location mode: address on the stack

class EvalArrays : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallDataInstructions();
    captured.clear();
    OnBuiltIn(kCapture, [this](ValueCell*& top) { captured.push_back(*--top); });
    bounds_[0] = {1, 3};  // (1 To 3, 0 To 1) of Longs
    bounds_[1] = {0, 2};
    grid_ = {};
    grid_.dimensionCount = 2;
    grid_.elementSize = 4;
    grid_.dataSize = sizeof(cells_);
    grid_.data = cells_;
    grid_.bounds = bounds_;
    std::memset(cells_, 0, sizeof(cells_));
    gridStorage_ = Storage(&grid_);
  }

  void TearDown() override {
    for (int32_t number : storageNumbers_) ClearObject(number);
    EvalLoopTest::TearDown();
  }

  int32_t Storage(void* block) {
    int32_t number = ObjectNumber(block, kObjectStorage, true);
    storageNumbers_.push_back(number);
    return number;
  }

  std::vector<ValueCell> captured;
  int32_t cells_[6];  // element (i, j) at (i - 1) + 3 * j
  ArrayBound bounds_[2];
  ArrayDescriptor grid_{};
  int32_t gridStorage_ = 0;

private:
  std::vector<int32_t> storageNumbers_;
};

// A one-dimensional descriptor over test-owned elements.
ArrayDescriptor OneDimension(void* data, uint16_t elementSize, uint32_t dataSize,
                             ArrayBound* bound) {
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = elementSize;
  array.dataSize = dataSize;
  array.data = data;
  array.bounds = bound;
  return array;
}

struct SubscriptCase {
  const char* name;
  int16_t first, second;
  int32_t result;
};

const SubscriptCase kGridCases[] = {
    {"first element", 1, 0, kRunFinished}, {"last element", 3, 1, kRunFinished},
    {"first dimension varies fastest", 2, 1, kRunFinished},
    {"first below", 0, 0, 9},  {"first above", 4, 0, 9},
    {"second below", 1, -1, 9}, {"second above", 1, 2, 9},
};

// The subscripts are pushed last dimension first, so the first one is on top.
void PushSubscripts(PcodeAssembler& code, const SubscriptCase& c) {
  code.Emit(kOpConstantInteger, {c.second}).Emit(kOpConstantInteger, {c.first});
}

// 307 stores, 305 loads and 306 addresses an element of a two-dimensional
// array; a subscript outside its dimension raises 9.
TEST_F(EvalArrays, ElementsOfSeveralDimensionsCheckEverySubscript) {
  for (const SubscriptCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    std::memset(cells_, 0, sizeof(cells_));
    captured.clear();
    int32_t result = RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpConstantLong, {42});
      PushSubscripts(code, c);
      code.Emit(kOpStoreElement, {kTypeLong, kModule, gridStorage_, 0, 2});
      PushSubscripts(code, c);
      code.Emit(kOpLoadElement, {kTypeLong, kModule, gridStorage_, 0, 2});
      PushSubscripts(code, c);
      code.Emit(kOpElementAddress, {kTypeLong, kModule, gridStorage_, 0, 2});
      code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpCallBuiltIn, {kCapture});
    });
    ASSERT_EQ(result, c.result);
    if (result != kRunFinished) {
      EXPECT_EQ(std::vector<int32_t>(cells_, cells_ + 6), std::vector<int32_t>(6, 0));
      continue;
    }
    int32_t index = (c.first - 1) + 3 * c.second;
    EXPECT_EQ(cells_[index], 42);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].address, &cells_[index]);
    EXPECT_EQ(captured[1].longValue, 42);
  }
}

// The element whose address 306 pushed is remembered with its member
// offset, for a by-reference conversion.
TEST_F(EvalArrays, ElementAddressIsRememberedForWriteBack) {
  ThreadState* state = nullptr;
  OnBuiltIn(kCapture, [&](ValueCell*& top) {
    captured.push_back(*--top);
    state = CurrentThreadState();
    EXPECT_EQ(state->lastElement.descriptor, &grid_);
    EXPECT_EQ(state->lastElement.index, 5u);
    EXPECT_EQ(state->lastElement.memberOffset, 2);
  });
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              PushSubscripts(code, {"", 3, 1, 0});
              code.Emit(kOpElementAddress, {kTypeInteger, kModule, gridStorage_, 2, 2});
              code.Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].address, reinterpret_cast<uint8_t*>(&cells_[5]) + 2);
}

// A dimension count other than the array's, and an array without bounds,
// raise 9; a Variant that cannot be stored is cleared.
TEST_F(EvalArrays, ArraysOfAnotherShapeRefuseTheSubscripts) {
  EXPECT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantInteger, {1});
              code.Emit(kOpLoadElement, {kTypeLong, kModule, gridStorage_, 0, 1});
            }),
            9);
  ArrayDescriptor empty{};
  int32_t storage = Storage(&empty);
  EXPECT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 2, 'z'});
              code.Emit(kOpConstantInteger, {0});
              code.Emit(kOpStoreElement, {kTypeVariant, kModule, storage, 0, 1});
            }),
            9);
}

// Strings: a temporary is adopted by the element, a fixed-length element
// is padded with blanks and loads as a temporary of all its bytes.
TEST_F(EvalArrays, StringElementsAdoptAndPad) {
  BiString texts[2] = {{SharedEmptyText(), 0, 0}, {SharedEmptyText(), 0, 0}};
  ArrayBound textBound{0, 2};
  ArrayDescriptor textArray = OneDimension(texts, sizeof(BiString), sizeof(texts), &textBound);
  char fixed[2][4];
  std::memset(fixed, 0, sizeof(fixed));
  ArrayBound fixedBound{1, 2};
  ArrayDescriptor fixedArray = OneDimension(fixed, 4, sizeof(fixed), &fixedBound);
  int32_t textStorage = Storage(&textArray);
  int32_t fixedStorage = Storage(&fixedArray);
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantString, {2, 'a' | 'b' << 8});
              code.Emit(kOpToVariantFromString).Emit(kOpToStringFromVariant, {0});
              code.Emit(kOpConstantInteger, {1});
              code.Emit(kOpStoreElement, {kTypeString, kModule, textStorage, 0, 1});
              code.Emit(kOpConstantString, {2, 'x' | 'y' << 8});
              code.Emit(kOpConstantInteger, {2});
              code.Emit(kOpStoreElement, {kTypeFixedString, kModule, fixedStorage, 0, 1, 4});
              code.Emit(kOpConstantInteger, {2});
              code.Emit(kOpLoadElement, {kTypeFixedString, kModule, fixedStorage, 0, 1, 4});
              code.Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  EXPECT_EQ(std::string(texts[1].text, texts[1].length), "ab");
  EXPECT_EQ(std::string(fixed[1], 4), "xy  ");
  EXPECT_EQ(std::string(fixed[0], 4), std::string(4, '\0'));
  ASSERT_EQ(captured.size(), 1u);
  BiString loaded = captured[0].string;
  EXPECT_EQ(std::string(loaded.text, loaded.length & BiStringLengthMask), "xy  ");
  EXPECT_TRUE(loaded.length & BiStringTemporary);
  FreeTemporaryString(loaded.text, loaded.length);
  FreeString(texts[1].text, texts[1].length);
}

// A class member's array is reached through its address, which lies below
// the subscripts (and below the value of a store).
TEST_F(EvalArrays, AnArrayAddressOnTheStackIsPoppedWithTheSubscripts) {
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpAddressModule, {gridStorage_, 0}).Emit(kOpConstantLong, {7});
              PushSubscripts(code, {"", 2, 1, 0});
              code.Emit(kOpStoreElement, {kTypeLong, kStacked, 0, 2});
              code.Emit(kOpAddressModule, {gridStorage_, 0});
              PushSubscripts(code, {"", 2, 1, 0});
              code.Emit(kOpLoadElement, {kTypeLong, kStacked, 0, 2});
              code.Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  EXPECT_EQ(cells_[4], 7);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].longValue, 7);
}

// 268 on a fixed array (2 To 4, -1 To 0) of Integers: the address below the
// subscripts is advanced to the element's member.
TEST_F(EvalArrays, ConstantBoundsElementsAdvanceTheArrayAddress) {
  const SubscriptCase cases[] = {
      {"first", 2, -1, kRunFinished}, {"last", 4, 0, kRunFinished},  {"middle", 3, 0, kRunFinished},
      {"first below", 1, 0, 9},       {"first above", 5, 0, 9},      {"second above", 2, 1, 9},
  };
  int16_t fixed[6] = {};
  int32_t storage = Storage(fixed);
  for (const SubscriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    captured.clear();
    int32_t result = RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpAddressModule, {storage, 0});
      PushSubscripts(code, c);
      code.Emit(kOpConstantElementAddress, {2, 2, 2, 3, -1, 2, 1});
      code.Emit(kOpCallBuiltIn, {kCapture});
    });
    ASSERT_EQ(result, c.result);
    if (result != kRunFinished) continue;
    ASSERT_EQ(captured.size(), 1u);
    int32_t index = (c.first - 2) + 3 * (c.second + 1);
    EXPECT_EQ(captured[0].address, reinterpret_cast<uint8_t*>(&fixed[index]) + 1);
  }
}

struct BoundCase {
  const char* name;
  int32_t opcode;
  int16_t dimension;
  int32_t result;
  int16_t bound;
};

// LBound and UBound of a descriptor array and of bounds listed inline; a
// dimension outside 1 .. the dimension count raises 9.
TEST_F(EvalArrays, BoundsByDimension) {
  const BoundCase cases[] = {
      {"LBound 1", kOpLBound, 1, kRunFinished, 1},  {"UBound 1", kOpUBound, 1, kRunFinished, 3},
      {"LBound 2", kOpLBound, 2, kRunFinished, 0},  {"UBound 2", kOpUBound, 2, kRunFinished, 1},
      {"dimension 0", kOpLBound, 0, 9, 0},          {"dimension 3", kOpUBound, 3, 9, 0},
  };
  for (const BoundCase& c : cases) {
    for (bool inline_ : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (inline_ ? " inline" : " of the descriptor"));
      captured.clear();
      int32_t result = RunCode([&](PcodeAssembler& code) {
        code.Emit(kOpConstantInteger, {c.dimension});
        if (!inline_)
          code.Emit(c.opcode, {kModule, gridStorage_});
        else if (c.opcode == kOpLBound)
          code.Emit(c.opcode, {4, 2, 1, 0});
        else
          code.Emit(c.opcode, {4, 2, 3, 1});
        code.Emit(kOpCallBuiltIn, {kCapture});
      });
      ASSERT_EQ(result, c.result);
      if (result != kRunFinished) continue;
      ASSERT_EQ(captured.size(), 1u);
      EXPECT_EQ(captured[0].integer, c.bound);
    }
  }
  ArrayDescriptor empty{};
  int32_t storage = Storage(&empty);
  EXPECT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantInteger, {1}).Emit(kOpUBound, {kModule, storage});
            }),
            9);
}

// 344 divides the data size by the Integer on top; 347 pushes the address
// of element 0.
TEST_F(EvalArrays, ElementCountAndWholeArray) {
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantInteger, {4});
              code.Emit(kOpArrayElementCount, {kModule, gridStorage_});
              code.Emit(kOpCallBuiltIn, {kCapture});
              code.Emit(kOpAddressModule, {gridStorage_, 0}).Emit(kOpConstantInteger, {2});
              code.Emit(kOpArrayElementCount, {kStacked}).Emit(kOpCallBuiltIn, {kCapture});
              code.Emit(kOpArrayValue, {kModule, gridStorage_}).Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  ASSERT_EQ(captured.size(), 3u);
  EXPECT_EQ(captured[0].integer, 6);
  EXPECT_EQ(captured[1].integer, 12);
  EXPECT_EQ(captured[2].address, cells_);
}

// 348 lends a fixed array's storage to a descriptor of its declared
// dimensions, through which the general element instructions reach it;
// the descriptor goes at the statement's end.
TEST_F(EvalArrays, AFixedArrayIsSeenThroughABorrowingDescriptor) {
  int32_t fixed[6] = {10, 11, 12, 13, 14, 15};
  int32_t storage = Storage(fixed);
  DimensionNode second{0, 2, 0, nullptr, nullptr, nullptr, nullptr};
  DimensionNode first{1, 3, 0, nullptr, nullptr, &second, &second};
  BiSymbol* array = Keep(NewSymbol("grid", kSymbolVariable));
  array->typeCode = kTypeLong;
  array->typeSymbol = BuiltinTypeSymbol(kTypeLong);
  array->size = sizeof(fixed);
  array->dimensions = &first;
  int32_t number = SymbolObjectNumber(array);
  ArrayDescriptor seen{};
  OnBuiltIn(kCapture, [&](ValueCell*& top) {
    captured.push_back(*--top);
    if (captured.size() == 1) seen = *static_cast<ArrayDescriptor*>(captured[0].address);
  });
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpAddressModule, {storage, 0}).Emit(kOpArrayReference, {number});
              code.Emit(kOpCallBuiltIn, {kCapture});
              code.Emit(kOpAddressModule, {storage, 0}).Emit(kOpArrayReference, {number});
              PushSubscripts(code, {"", 2, 1, 0});
              code.Emit(kOpLoadElement, {kTypeLong, kStacked, 0, 2});
              code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpStatementEnd);
            }),
            kRunFinished);
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(seen.flags, ArrayFlagBorrowedStorage);
  EXPECT_EQ(seen.dimensionCount, 2);
  EXPECT_EQ(seen.elementSize, 4);
  EXPECT_EQ(seen.dataSize, sizeof(fixed));
  EXPECT_EQ(seen.data, fixed);
  EXPECT_EQ(captured[1].longValue, 14);
  array->dimensions = nullptr;
}

// 81 clears a Variant and frees a temporary String; a user Type, an Object
// or an array is an internal error.
TEST_F(EvalArrays, DiscardLetsGoOfWhatTheValueOwns) {
  EXPECT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 2, 'z'});
              code.Emit(kOpDiscard, {kTypeVariant});
              code.Emit(kOpConstantString, {1, 'a'}).Emit(kOpToVariantFromString);
              code.Emit(kOpToStringFromVariant, {0}).Emit(kOpDiscard, {kTypeString});
              code.Emit(kOpConstantLong, {5}).Emit(kOpDiscard, {kTypeLong});
            }),
            kRunFinished);
  for (int32_t type : {kTypeUserType, kTypeObject, kTypeArray}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(RunCode([&](PcodeAssembler& code) {
                code.Emit(kOpConstantLong, {0}).Emit(kOpDiscard, {type});
              }),
              51);
  }
}

// 253 pushes a user Type's storage with its declaration.
TEST_F(EvalArrays, UserTypeConstantPushesItsStorage) {
  int64_t block[2] = {};
  int32_t storage = Storage(block);
  BiSymbol* type = Keep(NewSymbol("Pair", kSymbolType));
  int32_t number = SymbolObjectNumber(type);
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantUserType, {storage, number}).Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  auto* value = reinterpret_cast<UserTypeCell*>(&captured[0]);
  EXPECT_EQ(value->block, block);
  EXPECT_EQ(value->type, type);
}

// Object elements hold a use of their reference: a store hands the value's
// use to the element (dropping the old one), a load adds one; a value
// refused by a bad subscript loses its use.
TEST_F(EvalArrays, ObjectElementsCountTheirUses) {
  ObjectRef* ref = FindOrCreateObjectRef(0, nullptr);
  ASSERT_NE(ref, nullptr);
  ObjectRefAddUse(ref);  // the test's own
  ObjectRef* slots[2] = {nullptr, nullptr};
  ArrayBound bound{0, 2};
  ArrayDescriptor objects = OneDimension(slots, sizeof(ObjectRef*), sizeof(slots), &bound);
  int32_t storage = Storage(&objects);
  constexpr int32_t kPushObject = 3;
  OnBuiltIn(kPushObject, [ref](ValueCell*& top) {
    ObjectRefAddUse(ref);  // the pushed value's use
    *top = {};
    (top++)->object = ref;
  });
  auto store = [&](int16_t subscript) {
    return RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpCallBuiltIn, {kPushObject}).Emit(kOpConstantInteger, {subscript});
      code.Emit(kOpStoreElement, {kTypeObject, kModule, storage, 0, 1});
    });
  };
  ASSERT_EQ(store(1), kRunFinished);
  EXPECT_EQ(slots[1], ref);
  EXPECT_EQ(ObjectRefUses(ref), 2u);
  ASSERT_EQ(store(1), kRunFinished);  // the same reference again: still one use for the element
  EXPECT_EQ(ObjectRefUses(ref), 2u);
  EXPECT_EQ(store(2), 9);
  EXPECT_EQ(ObjectRefUses(ref), 2u);
  ASSERT_EQ(RunCode([&](PcodeAssembler& code) {
              code.Emit(kOpConstantInteger, {1});
              code.Emit(kOpLoadElement, {kTypeObject, kModule, storage, 0, 1});
              code.Emit(kOpCallBuiltIn, {kCapture});
            }),
            kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].object, ref);
  EXPECT_EQ(ObjectRefUses(ref), 3u);
  DropObjectUse(captured[0].object);
  AssignObject(&slots[1], nullptr);
  DropObjectUse(ref);
  FreeObjectRefFreeList();
  EXPECT_EQ(LiveObjectRefCount(), 0);
}

int DispatcherStandIn;
void* StandInDispatcher() { return &DispatcherStandIn; }

// 255 pushes the dispatcher the engine gives at the time it runs, NULL
// while none is installed.
TEST_F(EvalArrays, EventDispatcherIsTheInstalledOne) {
  auto push = [&](PcodeAssembler& code) {
    code.Emit(kOpEventDispatcher).Emit(kOpCallBuiltIn, {kCapture});
  };
  auto saved = GetEvalServices().eventDispatcher;
  GetEvalServices().eventDispatcher = nullptr;
  ASSERT_EQ(RunCode(push), kRunFinished);
  GetEvalServices().eventDispatcher = StandInDispatcher;
  ASSERT_EQ(RunCode(push), kRunFinished);
  GetEvalServices().eventDispatcher = saved;
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].address, nullptr);
  EXPECT_EQ(captured[1].address, &DispatcherStandIn);
}

}  // namespace
