#include <string>
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "interpreter/bievdata.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "symbols/bitypes.h"
#include "symbols/biverify.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/biarray.h"

// Control arrays on hand-assembled p-code: opcode 23 makes one, and the
// general element instructions (305 load, 306 address, 307 store) find
// its elements by the index their objects carry.

namespace {

constexpr int32_t kCapture = 1;     // pops the top cell into captured
constexpr int32_t kPushArray = 2;   // pushes the address of the test's descriptor
constexpr int32_t kPushObject = 3;  // pushes pushed_ with a use of its own
constexpr int32_t kModule = 2;      // array location mode: module storage
constexpr uint16_t kSlotSize = BuiltinTypeLayout(kTypeObject).size;

struct ReportedText {
  int32_t number;
  std::string text;
};

class ControlArrays : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallDataInstructions();
    ZuEngineServices services = ZuGetEngineServices();
    services.errorHook = RecordErrorText;
    ZuSetEngineServices(services);
    texts_.clear();
    captured_.clear();
    liveRefs_ = LiveObjectRefCount();
    OnBuiltIn(kCapture, [this](ValueCell*& top) { captured_.push_back(*--top); });
    OnBuiltIn(kPushArray, [this](ValueCell*& top) { PushAddress(top, &array_); });
    OnBuiltIn(kPushObject, [this](ValueCell*& top) {
      if (pushed_) ObjectRefAddUse(pushed_);
      *top = {};
      (top++)->object = pushed_;
    });
    array_ = {};
    storage_ = ObjectNumber(&array_, kObjectStorage, true);
    controlClass_ = Keep(NewSymbol("Ctl", kSymbolType));
    controlClass_->typeCode = kTypeObject;
    controlClass_->size = kSlotSize;
    controlClass_->flags = kFlagDefined;
    controlClass_->module = module_;
  }

  // The array's objects lose the uses it holds; nothing may stay behind.
  void TearDown() override {
    for (uint32_t slot = 0; slot < SlotCount(); ++slot) AssignObject(&Slot(slot), nullptr);
    FreeArrayData(&array_);
    ZuFree(array_.bounds);
    for (ObjectRef* object : objects_) DropObjectUse(object);
    FreeObjectRefFreeList();
    EXPECT_EQ(LiveObjectRefCount(), liveRefs_) << "object records leaked";
    ClearObject(storage_);
    EvalLoopTest::TearDown();
  }

  int32_t MakeControlArray() {
    return RunCode([](PcodeAssembler& code) {
      code.Emit(kOpCallBuiltIn, {kPushArray}).Emit(kOpInitControlArray);
    });
  }

  // A record without instance of the control class, held by the test.
  ObjectRef* NewObject() {
    ObjectRef* object = FindOrCreateObjectRef(0, controlClass_);
    ObjectRefAddUse(object);
    objects_.push_back(object);
    return object;
  }

  int32_t Store(ObjectRef* object, int16_t index) {
    pushed_ = object;
    return RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpCallBuiltIn, {kPushObject}).Emit(kOpConstantInteger, {index});
      code.Emit(kOpStoreElement, {kTypeObject, kModule, storage_, 0, 1});
    });
  }

  // Loads the element of that index; the object loaded, or NULL after an
  // error (whose number comes back in *result).
  ObjectRef* Load(int16_t index, int32_t* result = nullptr) {
    captured_.clear();
    int32_t outcome = RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpConstantInteger, {index});
      code.Emit(kOpLoadElement, {kTypeObject, kModule, storage_, 0, 1});
      code.Emit(kOpCallBuiltIn, {kCapture});
    });
    if (result) *result = outcome;
    if (captured_.size() != 1) return nullptr;
    ObjectRef* object = captured_[0].object;
    if (object) DropObjectUse(object);  // the loaded value's own use
    return object;
  }

  // The address 306 pushes for the element of that index.
  void* Address(int16_t index, int32_t* result = nullptr) {
    captured_.clear();
    int32_t outcome = RunCode([&](PcodeAssembler& code) {
      code.Emit(kOpConstantInteger, {index});
      code.Emit(kOpElementAddress, {kTypeObject, kModule, storage_, 0, 1});
      code.Emit(kOpCallBuiltIn, {kCapture});
    });
    if (result) *result = outcome;
    return captured_.size() == 1 ? captured_[0].address : nullptr;
  }

  uint32_t SlotCount() const { return array_.data ? array_.dataSize / kSlotSize : 0; }
  ObjectRef*& Slot(uint32_t slot) { return static_cast<ObjectRef**>(array_.data)[slot]; }

  std::string LastText() const { return texts_.empty() ? std::string() : texts_.back().text; }

  ArrayDescriptor array_{};
  int32_t storage_ = 0;
  BiSymbol* controlClass_ = nullptr;
  ObjectRef* pushed_ = nullptr;
  std::vector<ValueCell> captured_;
  static inline std::vector<ReportedText> texts_;

private:
  static void RecordErrorText(ZiDecl*, int32_t number, char* text, uint16_t, uint16_t,
                              uint16_t) {
    texts_.push_back({number, text ? text : ""});
    ZuFree(text);
  }

  std::vector<ObjectRef*> objects_;
  int32_t liveRefs_ = 0;
};

}  // namespace

// 23 pops the descriptor's address and gives it 16 empty pointer-wide
// slots, bounds 0 To 15, marked as a control array. The verifier takes it
// at the address of an array's descriptor, and no other: it writes one.
TEST_F(ControlArrays, InitMakesAnEmptyControlArray) {
  ASSERT_EQ(MakeControlArray(), kRunFinished);
  EXPECT_EQ(array_.flags, ArrayFlagControlArray);
  EXPECT_EQ(array_.dimensionCount, 1);
  EXPECT_EQ(array_.elementSize, kSlotSize);
  EXPECT_EQ(array_.dataSize, 16u * kSlotSize);
  ASSERT_NE(array_.bounds, nullptr);
  EXPECT_EQ(array_.bounds[0].lower, 0);
  EXPECT_EQ(array_.bounds[0].count, 16);
  ASSERT_NE(array_.data, nullptr);
  for (uint32_t slot = 0; slot < SlotCount(); ++slot) EXPECT_EQ(Slot(slot), nullptr) << slot;

  BiSymbol* main = Procedure("Checked");
  BiSymbol* controls = Keep(NewSymbol("controls", kSymbolVariable));
  controls->typeCode = kTypeArray;
  controls->typeSymbol = controlClass_;
  controls->storageClass = kStorageFrame;
  controls->flags = kFlagDefined | kFlagDynamicArray;
  AllocateFrameSlot(controls, main, false, false);
  BiSymbol* count = Parameter(main, kTypeLong, false);
  const struct {
    int32_t opcode;
    int32_t operand;
    bool taken;
  } addresses[] = {
      {kOpAddressFrame, Offset(controls), true},
      {kOpAddressFrame, Offset(count), false},
      {kOpConstantAddress, 0, false},
  };
  for (const auto& address : addresses) {
    PcodeAssembler code(main->objectNumber);
    code.Emit(address.opcode, {address.operand}).Emit(kOpInitControlArray).Emit(kOpReturn);
    SetCode(main, code);
    CodeCheckFailure failure{};
    EXPECT_EQ(VerifyProcedureCode(main, &failure), address.taken)
        << address.opcode << " " << address.operand;
  }
}

// Elements are found by their objects' indexes, whatever the order of the
// stores: each store takes the first empty slot.
TEST_F(ControlArrays, StoredElementsAreFoundByIndex) {
  ASSERT_EQ(MakeControlArray(), kRunFinished);
  const int16_t indexes[] = {3, 0, 7};
  std::vector<ObjectRef*> stored;
  for (int16_t index : indexes) {
    stored.push_back(NewObject());
    ASSERT_EQ(Store(stored.back(), index), kRunFinished);
    EXPECT_EQ(stored.back()->controlIndex, index);
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(Slot(static_cast<uint32_t>(i)), stored[i]);
    EXPECT_EQ(ObjectRefUses(stored[i]), 2u) << "the test's use and the element's";
  }
  for (size_t i : {2u, 0u, 1u}) EXPECT_EQ(Load(indexes[i]), stored[i]) << indexes[i];

  ObjectRef* replacement = NewObject();  // a store of a present index replaces it
  ASSERT_EQ(Store(replacement, 0), kRunFinished);
  EXPECT_EQ(Slot(1), replacement);
  EXPECT_EQ(ObjectRefUses(stored[1]), 1u);
  EXPECT_EQ(Load(0), replacement);
}

// A negative index raises 341 in each instruction; a load of an index no
// element carries raises 340 naming it. A refused value loses its use.
TEST_F(ControlArrays, MissingAndNegativeIndexesRaise) {
  ASSERT_EQ(MakeControlArray(), kRunFinished);
  ObjectRef* present = NewObject();
  ASSERT_EQ(Store(present, 2), kRunFinished);

  struct Case {
    const char* name;
    int32_t opcode;
    int16_t index;
    int32_t error;
    const char* text;
  };
  const Case cases[] = {
      {"load of a missing index", kOpLoadElement, 5, kNoSuchElement,
       "Control array element '5' does not exist"},
      {"load of index 0 when no object carries it", kOpLoadElement, 0, kNoSuchElement,
       "Control array element '0' does not exist"},
      {"negative load", kOpLoadElement, -1, kBadIndex, "Invalid component array index"},
      {"negative address", kOpElementAddress, -3, kBadIndex, "Invalid component array index"},
      {"negative store", kOpStoreElement, -2, kBadIndex, "Invalid component array index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t result = 0;
    if (c.opcode == kOpLoadElement) {
      EXPECT_EQ(Load(c.index, &result), nullptr);
    } else if (c.opcode == kOpElementAddress) {
      EXPECT_EQ(Address(c.index, &result), nullptr);
    } else {
      result = Store(NewObject(), c.index);
      EXPECT_EQ(ObjectRefUses(pushed_), 1u) << "the refused value's use is dropped";
    }
    EXPECT_EQ(result, c.error);
    EXPECT_NE(LastText().find(c.text), std::string::npos) << LastText();
  }
  EXPECT_EQ(Slot(0), present);
  EXPECT_EQ(Slot(1), nullptr) << "no slot taken by a refused index";
}

// With every slot in use, a new index grows the array by 16 empty slots;
// the earlier elements stay where they were.
TEST_F(ControlArrays, FullArrayGrowsBySixteen) {
  ASSERT_EQ(MakeControlArray(), kRunFinished);
  std::vector<ObjectRef*> stored;
  for (int16_t index = 0; index < 17; ++index) {
    stored.push_back(NewObject());
    ASSERT_EQ(Store(stored.back(), static_cast<int16_t>(100 + index)), kRunFinished);
  }
  EXPECT_EQ(array_.dataSize, 32u * kSlotSize);
  EXPECT_EQ(array_.bounds[0].count, 32);
  for (int16_t index = 0; index < 17; ++index) {
    EXPECT_EQ(Slot(static_cast<uint32_t>(index)), stored[static_cast<size_t>(index)]);
    EXPECT_EQ(Load(static_cast<int16_t>(100 + index)), stored[static_cast<size_t>(index)]);
  }
  for (uint32_t slot = 17; slot < SlotCount(); ++slot) EXPECT_EQ(Slot(slot), nullptr) << slot;
}

// 306 of a missing index gives the first empty slot a new empty reference
// with the class of slot 0's object and the index, and remembers the
// element; growing past the last slot works the same way. A present index
// gives its own element.
TEST_F(ControlArrays, AddressOfANewIndexPreparesTheElement) {
  ASSERT_EQ(MakeControlArray(), kRunFinished);
  ObjectRef* first = NewObject();
  ASSERT_EQ(Store(first, 9), kRunFinished);

  EXPECT_EQ(Address(9), &Slot(0));
  EXPECT_EQ(SlotCount(), 16u);
  for (int16_t index = 20; index < 36; ++index) {
    int32_t result = -1;
    void* address = Address(index, &result);
    ASSERT_EQ(result, kRunFinished);
    uint32_t slot = static_cast<uint32_t>(index - 19);
    ASSERT_LT(slot, SlotCount());
    EXPECT_EQ(address, &Slot(slot));
    ObjectRef* made = Slot(slot);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->controlIndex, index);
    EXPECT_EQ(made->classDeclaration, controlClass_);
    EXPECT_EQ(made->handle, 0u);
    EXPECT_EQ(ObjectRefUses(made), 1u) << "the element's use";
    EXPECT_EQ(Load(index), made);
  }
  EXPECT_EQ(SlotCount(), 32u);
  EXPECT_EQ(array_.bounds[0].count, 32);
  EXPECT_EQ(Slot(0), first);
}

// A record goes back to the free list zeroed: reused, it carries no index.
TEST_F(ControlArrays, AReusedRecordCarriesNoIndex) {
  ObjectRef* object = FindOrCreateObjectRef(0, controlClass_);
  ObjectRefAddUse(object);
  object->controlIndex = 12;
  DropObjectUse(object);
  ObjectRef* reused = FindOrCreateObjectRef(0, controlClass_);
  ASSERT_EQ(reused, object);
  EXPECT_EQ(reused->controlIndex, 0);
  ObjectRefAddUse(reused);
  DropObjectUse(reused);
}
