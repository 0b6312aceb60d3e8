/*
 * Assembles short procedures from opcodes, runs them and checks the use counts, destructor runs
 * and stack results they leave. SetUp builds one class and installs handlers that make its
 * instances, count destructor runs and move the top stack cell into `captured`. Tests pass their
 * own ObjectRef variables by reference, often through RunOn, so a reference stored by one run is
 * still there for the next. A captured object cell brings its use along, and the test must give
 * that use back before TearDown compares the live record count with the one taken in SetUp.
 */
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "symbols/biproc.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/bivariant.h"

// Object values on hand-assembled p-code: New through a class's creation
// procedure and built-in slot 174, Set, copies and Nothing, destruction at
// the last use with the destructor run once, objects held in Variants, Is,
// member access and the conversions of an Object.

namespace {

constexpr int32_t kCapture = 1;       // built-in slot that pops the top cell into captured
constexpr int32_t kDestructorRan = 2;  // built-in slot the destructor calls
// Taken from the enum so that the handler installed in SetUp and the call emitted in MakeClass use
// the same slot.
constexpr int32_t kNewSlot = static_cast<int32_t>(BuiltInSlot::New);
// Bytes of instance data that C_new asks for. It must stay above 8, the offset that the object
// address test adds to the start of the data.
constexpr int32_t kInstanceSize = 16;

// Fixture with one ready-made class, `class_`. A test may change the class, for example its flags
// or destructor, before it runs code that depends on them.
class EvalObjects : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    // The free list goes first because freed records on it still count as live. Left there, they
    // would enter the baseline and make the comparison in TearDown come out wrong.
    FreeObjectRefFreeList();
    liveRefs_ = LiveObjectRefCount();
    captured.clear();
    // The counter is static, so it would carry over from the previous test without this reset.
    destructorRuns = 0;
    // `top` points one past the last cell, so the decrement both finds the cell and pops it. The
    // cell is copied as it is: an object's use moves into `captured` and is not dropped here.
    OnBuiltIn(kCapture, [this](ValueCell*& top) { captured.push_back(*--top); });
    OnBuiltIn(kDestructorRan, [](ValueCell*&) { ++destructorRuns; });
    class_ = MakeClass("C");
    // On entry the stack holds the result object and, above it, the size. The decrement pops the
    // size; the object cell below is then top[-1] and is overwritten in place. With cells {result,
    // 16}, one cell {instance} is left, which C_new stores back.
    OnBuiltIn(kNewSlot, [this](ValueCell*& top) {
      int32_t size = (--top)->longValue;
      top[-1].object = NewClassInstance(class_, size, top[-1].object);
    });
  }

  void TearDown() override {
    // Records freed by the test are still counted while they sit on the free list, so it is
    // emptied before the comparison. What remains above the baseline is a use that the test or the
    // interpreter did not give back.
    FreeObjectRefFreeList();
    EXPECT_EQ(LiveObjectRefCount(), liveRefs_) << "object references left";
    EvalLoopTest::TearDown();
  }

  // A BASIC class with a creation procedure that sets its result to a new
  // instance (slot 174) and a destructor that reports each run.
  BiSymbol* MakeClass(const char* name) {
    BiSymbol* symbol = Keep(NewSymbol(name, kSymbolType));
    symbol->typeCode = kTypeObject;
    symbol->size = static_cast<int32_t>(sizeof(void*));
    symbol->flags = kFlagDefined;
    symbol->module = module_;
    // Called for its effect, not its result: the code assembled below emits symbol->objectNumber
    // as an operand.
    SymbolObjectNumber(symbol);

    BiSymbol* constructor = Procedure("C_new", kTypeObject);
    constructor->parent = symbol;
    // The function result lives in a frame slot. The creation code loads it, lets slot 174 replace
    // it on the stack and stores it to the same offset, which is how the new instance reaches the
    // caller.
    const int32_t result = static_cast<int32_t>(constructor->kindWords.procedure.resultOffset);
    PcodeAssembler create(constructor->objectNumber);
    create.Emit(kOpLoadFrameObject, {result})
        .Emit(kOpConstantLong, {kInstanceSize})
        .Emit(kOpCallBuiltIn, {kNewSlot, symbol->objectNumber})
        .Emit(kOpStoreFrameObject, {result})
        .Emit(kOpReturn);
    SetCode(constructor, create);
    symbol->kindWords.type.constructor = constructor;

    BiSymbol* destructor = Procedure("C_delete");
    destructor->parent = symbol;
    // The destructor takes the dying object as a hidden Me parameter, passed by value, unlike the
    // variables that ObjectParameter declares.
    BiSymbol* me = Parameter(destructor, kTypeObject, false);
    me->flags |= kFlagMe | kFlagHidden;
    me->typeSymbol = symbol;
    PcodeAssembler destroy(destructor->objectNumber);
    // The destructor's whole effect is one count, so destructorRuns tells how often an instance
    // died.
    destroy.Emit(kOpCallBuiltIn, {kDestructorRan}).Emit(kOpReturn);
    SetCode(destructor, destroy);
    symbol->kindWords.type.destructor = destructor;
    return symbol;
  }

  // A local of the procedure, cleared when the procedure returns.
  BiSymbol* Local(BiSymbol* procedure, int32_t typeCode) {
    BiSymbol* local = Keep(NewSymbol("v", kSymbolVariable));
    local->typeCode = typeCode;
    // The size comes from the type's layout, so the same helper reserves the right room for an
    // Object and for a Variant.
    local->size = BuiltinTypeLayout(typeCode).size;
    local->storageClass = kStorageFrame;
    local->flags = kFlagDefined;
    if (typeCode == kTypeObject) local->typeSymbol = class_;
    // The slot must be allocated before Offset(local) is used in p-code.
    AllocateFrameSlot(local, procedure, false, false);
    return local;
  }

  // A by-reference parameter for an object of the class.
  BiSymbol* ObjectParameter(BiSymbol* procedure) {
    BiSymbol* parameter = Parameter(procedure, kTypeObject, true);
    // Gives the parameter its class, so that the code works on a variable declared As C and not on
    // a plain Object.
    parameter->typeSymbol = class_;
    return parameter;
  }

  // Runs code on the given Object variables, passed by reference.
  int32_t RunOn(const std::vector<ObjectRef**>& variables,
                const std::function<void(PcodeAssembler&, const std::vector<int32_t>&)>& body) {
    // Each call builds a fresh procedure, so a test can run several pieces of code in turn. State
    // passes between them through the caller's variables, not through the frame.
    BiSymbol* procedure = Procedure("Main");
    std::vector<int32_t> offsets;
    std::vector<void*> arguments;
    for (ObjectRef** variable : variables) {
      // Offsets and arguments are filled in the same order, so at[i] in the body addresses
      // variables[i].
      offsets.push_back(Offset(ObjectParameter(procedure)));
      // The argument is the address of the caller's pointer. A store in p-code therefore changes
      // the test's own variable.
      arguments.push_back(variable);
    }
    PcodeAssembler code(procedure->objectNumber);
    body(code, offsets);
    // The return is added here; a body must not emit its own.
    code.Emit(kOpReturn);
    SetCode(procedure, code);
    // The result is 0 when the code ran through, or the number of the run-time error that stopped
    // it, such as kObjectNotSet.
    return Run(procedure, arguments);
  }

  // Pushes a new instance of the class.
  void EmitNew(PcodeAssembler& code) { code.Emit(kOpNew, {class_->objectNumber}); }

  BiSymbol* class_ = nullptr;
  // Cells popped by kCapture, oldest first. For an object cell the test owns one use and has to
  // drop it.
  std::vector<ValueCell> captured;
  // Static so that the handler that counts needs no capture, and shared by the tests for that
  // reason.
  static inline int destructorRuns = 0;

private:
  int32_t liveRefs_ = 0;  // records that others' tests left
};

// Follows one instance through five runs. Its count goes 1 after New, 2 once y shares it, 2 after
// the self-assignment, 1 when x lets go and 0 when y does.
TEST_F(EvalObjects, NewSetCopyAndNothingChangeTheUseCounts) {
  ObjectRef* x = nullptr;
  ObjectRef* y = nullptr;
  ASSERT_EQ(RunOn({&x, &y}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
              // New leaves an object with one use on the stack and the store hands that use to x,
              // so the count is 1 afterwards and not 2.
              EmitNew(code);
              code.Emit(kOpStoreRefObject, {at[0], 0});
            }),
            0);
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x->handle, 0u);
  EXPECT_EQ(x->classDeclaration, class_);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  EXPECT_TRUE(x->count & ObjectRefOwnsInstance);
  // Kept apart from x, because x later points to a different record while the instance is still
  // alive in y.
  ObjectRef* instance = x;

  // Set y = x
  ASSERT_EQ(RunOn({&x, &y}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpLoadRefObject, {at[0], 0}).Emit(kOpStoreRefObject, {at[1], 0});
            }),
            0);
  EXPECT_EQ(y, instance);
  EXPECT_EQ(ObjectRefUses(instance), 2u);

  // Set x = x changes nothing.
  ASSERT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpLoadRefObject, {at[0], 0}).Emit(kOpStoreRefObject, {at[0], 0});
            }),
            0);
  EXPECT_EQ(ObjectRefUses(instance), 2u);

  // Set x = Nothing: the instance lives on in y.
  ASSERT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpConstantObject, {0}).Emit(kOpStoreRefObject, {at[0], 0});
            }),
            0);
  EXPECT_EQ(ObjectRefUses(instance), 1u);
  EXPECT_EQ(destructorRuns, 0);
  // Storing Nothing from p-code leaves a record with handle 0 in the variable and not a null
  // pointer. Code that tests for Nothing has to accept both.
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->handle, 0u);

  // Set y = Nothing, as a constant store: the last use goes, the destructor runs once.
  ASSERT_EQ(RunOn({&y}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpConstantObject, {0}).Emit(kOpStoreRefObject, {at[0], 0});
            }),
            0);
  EXPECT_EQ(destructorRuns, 1);
  EXPECT_EQ(y->handle, 0u);
  // The empty records are live records too and would be reported in TearDown. Dropping them must
  // not run the destructor, since they have no instance.
  AssignObject(&x, nullptr);
  AssignObject(&y, nullptr);
  EXPECT_EQ(destructorRuns, 1);
}

TEST_F(EvalObjects, Slot174AllocatesZeroedInstances) {
  // Fetches the routine from the built-in table and calls it directly, so the handler that SetUp
  // installed for this slot plays no part here. The test owns the block and frees it itself.
  auto allocate = BuiltInRoutineAt<BuiltInSlot::New>();
  ASSERT_EQ(allocate, &ZbiBuiltIn_AllocZeroed);
  auto* instance = static_cast<unsigned char*>(allocate(kInstanceSize));
  ASSERT_NE(instance, nullptr);
  for (int32_t i = 0; i < kInstanceSize; ++i) EXPECT_EQ(instance[i], 0) << i;
  ZuFree(instance);
}

// The code never sets the local to Nothing. The one run of the destructor has to come from the
// clearing of the frame on return.
TEST_F(EvalObjects, LocalObjectIsDestroyedWhenItsProcedureReturns) {
  BiSymbol* procedure = Procedure("Main");
  BiSymbol* object = Local(procedure, kTypeObject);
  PcodeAssembler code(procedure->objectNumber);
  EmitNew(code);
  code.Emit(kOpStoreFrameObject, {Offset(object)}).Emit(kOpReturn);
  SetCode(procedure, code);
  ASSERT_EQ(Run(procedure), 0);
  EXPECT_EQ(destructorRuns, 1);
}

TEST_F(EvalObjects, ObjectHeldOnlyInAVariantIsDestroyedOnce) {
  BiSymbol* procedure = Procedure("Main");
  BiSymbol* variant = Local(procedure, kTypeVariant);
  PcodeAssembler code(procedure->objectNumber);
  EmitNew(code);
  // The conversion passes the use of the stack cell on to the Variant and adds none. An extra use
  // would leave the destructor count at 0, a missing one would release the object too early.
  code.Emit(kOpToVariantFromObject).Emit(kOpStoreFrameVariant, {Offset(variant)}).Emit(kOpReturn);
  SetCode(procedure, code);
  ASSERT_EQ(Run(procedure), 0);
  EXPECT_EQ(destructorRuns, 1);
}

// By the time the procedure returns, the Variant holds the Integer 5, so clearing the frame can no
// longer reach the object. The destructor run must therefore come from the second store.
TEST_F(EvalObjects, StoringIntoAVariantThatHeldTheOnlyReferenceDestroysTheInstance) {
  BiSymbol* procedure = Procedure("Main");
  BiSymbol* variant = Local(procedure, kTypeVariant);
  PcodeAssembler code(procedure->objectNumber);
  EmitNew(code);
  code.Emit(kOpToVariantFromObject)
      .Emit(kOpStoreFrameVariant, {Offset(variant)})
      .Emit(kOpConstantInteger, {5})
      .Emit(kOpToVariantFromInteger)
      .Emit(kOpStoreFrameVariant, {Offset(variant)})
      .Emit(kOpReturn);
  SetCode(procedure, code);
  ASSERT_EQ(Run(procedure), 0);
  EXPECT_EQ(destructorRuns, 1);
}

TEST_F(EvalObjects, VariantGoingOutOfScopeLeavesTheOtherHolderItsUse) {
  ObjectRef* x = nullptr;
  BiSymbol* procedure = Procedure("Main");
  const int32_t parameter = Offset(ObjectParameter(procedure));
  BiSymbol* variant = Local(procedure, kTypeVariant);
  PcodeAssembler code(procedure->objectNumber);
  EmitNew(code);
  // The count is 1 after the store to the parameter, 2 after the load, still 2 while the Variant
  // holds the wrapped object, and 1 again once the return clears the Variant.
  code.Emit(kOpStoreRefObject, {parameter, 0})
      .Emit(kOpLoadRefObject, {parameter, 0})
      .Emit(kOpWrapObject)
      .Emit(kOpStoreFrameVariant, {Offset(variant)})
      .Emit(kOpReturn);
  SetCode(procedure, code);
  ASSERT_EQ(Run(procedure, {&x}), 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  EXPECT_EQ(destructorRuns, 0);
  AssignObject(&x, nullptr);
  EXPECT_EQ(destructorRuns, 1);
}

// Passing the address of x takes no use. Inside the callee the local copy raises the count to 2,
// and its clearing on return brings it back to 1; the parameter itself releases nothing.
TEST_F(EvalObjects, ByReferenceArgumentKeepsTheUseOfItsVariable) {
  ObjectRef* x = nullptr;
  BiSymbol* callee = Procedure("Use");
  const int32_t byReference = Offset(ObjectParameter(callee));
  BiSymbol* copy = Local(callee, kTypeObject);
  PcodeAssembler use(callee->objectNumber);
  use.Emit(kOpLoadRefObject, {byReference, 0})
      .Emit(kOpStoreFrameObject, {Offset(copy)})
      .Emit(kOpReturn);
  SetCode(callee, use);
  ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
              EmitNew(code);
              code.Emit(kOpStoreRefObject, {at[0], 0})
                  .Emit(kOpAddressRef, {at[0], 0})
                  .Emit(kOpCallProcedure, {1, callee->objectNumber});
            }),
            0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  EXPECT_EQ(destructorRuns, 0);
  AssignObject(&x, nullptr);
  EXPECT_EQ(destructorRuns, 1);
}

// Where an Object variable is reached: module storage (by storage number
// and member offset), or through an address on the stack (indirect).
struct AccessForm {
  const char* name;
  bool indirect;
};

// Puts an object into the second cell of a block, reads it back and lets it go, once through a
// storage number and once through an address. Both forms must give the same counts.
TEST_F(EvalObjects, StoreLoadAndNothingConstantThroughEachAddressingForm) {
  for (const AccessForm form : {AccessForm{"Module", false}, AccessForm{"Indirect", true}}) {
    SCOPED_TRACE(form.name);
    destructorRuns = 0;
    captured.clear();
    // The block has two cells so that the member offset is not zero. With 8-byte pointers the
    // offset is 8; if it were ignored the object would land in block[0], which is checked to stay
    // null.
    ObjectRef* block[2] = {nullptr, nullptr};
    const int32_t storage = ObjectNumber(block, kObjectStorage, true);
    const int32_t member = static_cast<int32_t>(sizeof(ObjectRef*));
    ObjectRef** slot = &block[1];
    // The by-reference argument is the block, whose address the indirect forms push.
    ASSERT_EQ(RunOn({block}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
                // The address goes onto the stack before the object, because the indirect store
                // expects it beneath the value.
                if (form.indirect) code.Emit(kOpAddressRef, {at[0], 0});
                EmitNew(code);
                if (form.indirect)
                  code.Emit(kOpStoreIndirectObject, {member});
                else
                  code.Emit(kOpStoreModuleObject, {storage, member});
                if (form.indirect)
                  code.Emit(kOpAddressRef, {at[0], 0}).Emit(kOpLoadIndirectObject, {member});
                else
                  code.Emit(kOpLoadModuleObject, {storage, member});
                code.Emit(kOpCallBuiltIn, {kCapture});
              }),
              0);
    ASSERT_NE(*slot, nullptr);
    EXPECT_EQ(block[0], nullptr);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].object, *slot);
    // One use belongs to the slot and one to the captured cell. Dropping the captured one leaves
    // the slot with the last use, so the next release destroys the instance.
    EXPECT_EQ(ObjectRefUses(*slot), 2u);
    DropObjectUse(captured[0].object);
    // The constant store is tried in the module form. In the indirect form AssignObject below
    // drops the last use instead, so the destructor count is 1 at the end either way.
    if (!form.indirect) {
      ASSERT_EQ(RunOn({}, [&](PcodeAssembler& code, const std::vector<int32_t>&) {
                  code.Emit(kOpSetModuleObject, {storage, member, 0});
                }),
                0);
      EXPECT_EQ(destructorRuns, 1);
      EXPECT_EQ((*slot)->handle, 0u);
    }
    AssignObject(slot, nullptr);
    EXPECT_EQ(destructorRuns, 1);
    // The storage number refers to a local array, so it is given up before the array goes out of
    // scope in this pass of the loop.
    ClearObject(storage);
  }
}

TEST_F(EvalObjects, FrameNothingConstantReleasesTheLocalsObject) {
  BiSymbol* procedure = Procedure("Main");
  BiSymbol* object = Local(procedure, kTypeObject);
  PcodeAssembler code(procedure->objectNumber);
  EmitNew(code);
  code.Emit(kOpStoreFrameObject, {Offset(object)})
      .Emit(kOpSetFrameObject, {Offset(object), 0})
      .Emit(kOpCallBuiltIn, {kDestructorRan})
      .Emit(kOpReturn);
  SetCode(procedure, code);
  ASSERT_EQ(Run(procedure), 0);
  EXPECT_EQ(destructorRuns, 2);  // the destructor, then the marker after the constant store
}

TEST_F(EvalObjects, MemberAccessOnAFormVariableCreatesItsForm) {
  // Marks the class as a form before any code runs. Without the flag, access through an empty
  // variable is the error case of MemberAccessNeedsAnInstance.
  class_->classFlags = kClassForm;
  ObjectRef* x = nullptr;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
                // The address of x is pushed, not its object, so that the opcode can store the
                // form it creates into the variable.
                code.Emit(kOpAddressRef, {at[0], 0})
                    .Emit(kOpMemberObject, {1, class_->objectNumber})
                    .Emit(kOpCallBuiltIn, {kCapture});
              }),
              0);
  }
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x->handle, 0u);
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].object, x);
  EXPECT_EQ(captured[1].object, x);  // the second access finds the form made by the first
  // One use for x and one for each captured cell. They are dropped in turn below, so the
  // destructor runs at the AssignObject.
  EXPECT_EQ(ObjectRefUses(x), 3u);
  DropObjectUse(captured[0].object);
  DropObjectUse(captured[1].object);
  AssignObject(&x, nullptr);
  EXPECT_EQ(destructorRuns, 1);
}

// One comparison and its result as a BASIC Boolean in an Integer: -1 for True, 0 for False.
struct IsCase {
  const char* name;
  bool secondIsNew;      // else the first object again
  bool nothingOnBoth;    // compare two Nothing constants
  int32_t opcode;
  int16_t expected;
};

// destructorRuns is not reset between rows, so a new row that creates objects also changes the
// total checked at the end of the test.
const IsCase kIsCases[] = {
    {"SameIs", false, false, kOpIs, -1},
    {"SameEqual", false, false, kOpEqualObject, -1},
    {"SameNotEqual", false, false, kOpNotEqualObject, 0},
    {"OtherIs", true, false, kOpIs, 0},
    {"OtherNotEqual", true, false, kOpNotEqualObject, -1},
    {"NothingIsNothing", false, true, kOpIs, -1},
};

TEST_F(EvalObjects, IsComparesRecordsOrInstancesAndDropsBothUses) {
  for (const IsCase& c : kIsCases) {
    SCOPED_TRACE(c.name);
    captured.clear();
    ObjectRef* x = nullptr;
    ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
                if (c.nothingOnBoth) {
                  code.Emit(kOpConstantObject, {0}).Emit(kOpConstantObject, {0});
                } else {
                  EmitNew(code);
                  // Storing and loading back leaves one use in x and one on the stack, so x can
                  // show later whether the comparison dropped the operand's use.
                  code.Emit(kOpStoreRefObject, {at[0], 0}).Emit(kOpLoadRefObject, {at[0], 0});
                  if (c.secondIsNew)
                    EmitNew(code);
                  else
                    code.Emit(kOpLoadRefObject, {at[0], 0});
                }
                code.Emit(c.opcode).Emit(kOpCallBuiltIn, {kCapture});
              }),
              0);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].integer, c.expected);
    if (x) {
      // Comparing x with itself starts from three uses, one in x and two on the stack. Both
      // operands have to be dropped to reach 1.
      EXPECT_EQ(ObjectRefUses(x), 1u);
    }
    AssignObject(&x, nullptr);
  }
  // The held object of each case but the Nothing one, and the second new one of the other two.
  EXPECT_EQ(destructorRuns, 7);
}

// Here x is a null pointer with no record behind it, and it must still equal the Nothing constant.
TEST_F(EvalObjects, NothingVariableIsNothing) {
  ObjectRef* x = nullptr;
  ASSERT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpLoadRefObject, {at[0], 0})
                  .Emit(kOpConstantObject, {0})
                  .Emit(kOpIs)
                  .Emit(kOpCallBuiltIn, {kCapture});
            }),
            0);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].integer, -1);
}

// An empty variable and the Nothing constant both end the run with an error. With an instance the
// same opcode leaves the object on the stack.
TEST_F(EvalObjects, MemberAccessNeedsAnInstance) {
  ObjectRef* x = nullptr;
  EXPECT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpLoadRefObject, {at[0], 0}).Emit(kOpMemberObject, {0});
            }),
            kObjectNotSet);
  EXPECT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>&) {
              code.Emit(kOpConstantObject, {0}).Emit(kOpMemberObject, {0});
            }),
            kObjectNotSet);
  ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
              EmitNew(code);
              code.Emit(kOpStoreRefObject, {at[0], 0})
                  .Emit(kOpLoadRefObject, {at[0], 0})
                  .Emit(kOpMemberObject, {0})
                  .Emit(kOpCallBuiltIn, {kCapture});
            }),
            0);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].object, x);
  EXPECT_EQ(ObjectRefUses(x), 2u);  // the captured cell keeps its use
  // x still holds a use, so this takes the count from 2 to 1 and cannot be the last one. The
  // AssignObject after it releases the instance.
  ObjectRefDropUse(x);
  AssignObject(&x, nullptr);
}

TEST_F(EvalObjects, ObjectAddressIsTheInstanceDataPlusTheOffset) {
  ObjectRef* x = nullptr;
  ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
              EmitNew(code);
              code.Emit(kOpStoreRefObject, {at[0], 0})
                  .Emit(kOpLoadRefObject, {at[0], 0})
                  .Emit(kOpObjectAddress, {8})
                  .Emit(kOpCallBuiltIn, {kCapture});
            }),
            0);
  ASSERT_EQ(captured.size(), 1u);
  // An offset of 8 lies inside the 16 bytes of the instance. The captured cell is a bare address
  // without a use, so it is valid just as long as x holds the object.
  EXPECT_EQ(captured[0].address, reinterpret_cast<char*>(x->handle) + 8);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  AssignObject(&x, nullptr);
}

// The opcode takes the address of a variable and leaves that address on the stack. A null variable
// gets an empty record with one use; a variable that has a record keeps it, as the second run
// shows.
TEST_F(EvalObjects, EmptySlotGetsARecordOfItsOwn) {
  ObjectRef* x = nullptr;
  ASSERT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpAddressRef, {at[0], 0})
                  .Emit(kOpEnsureObjectRef)
                  .Emit(kOpCallBuiltIn, {kCapture});
            }),
            0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->handle, 0u);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  EXPECT_EQ(captured[0].address, &x);
  ObjectRef* record = x;
  ASSERT_EQ(RunOn({&x}, [](PcodeAssembler& code, const std::vector<int32_t>& at) {
              code.Emit(kOpAddressRef, {at[0], 0}).Emit(kOpEnsureObjectRef).Emit(kOpCallBuiltIn, {kCapture});
            }),
            0);
  EXPECT_EQ(x, record);
  AssignObject(&x, nullptr);
}

TEST_F(EvalObjects, SetToNothingFreesAClassWithoutDestructor) {
  // Cleared before the first instance exists. The release must then skip the destructor call and
  // still empty the variable.
  class_->kindWords.type.destructor = nullptr;
  ObjectRef* x = nullptr;
  ASSERT_EQ(RunOn({&x}, [&](PcodeAssembler& code, const std::vector<int32_t>& at) {
              EmitNew(code);
              code.Emit(kOpStoreRefObject, {at[0], 0})
                  .Emit(kOpConstantObject, {0})
                  .Emit(kOpStoreRefObject, {at[0], 0});
            }),
            0);
  EXPECT_EQ(x->handle, 0u);
  AssignObject(&x, nullptr);
}

TEST_F(EvalObjects, InstanceWithoutAClassObjectCannotBeUnloaded) {
  BiSymbol* registry = Keep(NewSymbol("R", kSymbolType));
  registry->typeCode = kTypeObject;
  registry->flags = kFlagDefined | kFlagExternal;
  const int32_t number = SymbolObjectNumber(registry);
  // The handle is a plain number and not the address of instance data. A new record starts with no
  // uses, so the one that stands for the variable is added by hand.
  ObjectRef* x = FindOrCreateObjectRef(0xC000, registry);
  ObjectRefAddUse(x);
  BiSymbol* procedure = Procedure("Main");
  BiSymbol* parameter = Parameter(procedure, kTypeObject, true);
  parameter->typeSymbol = registry;
  PcodeAssembler code(procedure->objectNumber);
  code.Emit(kOpConstantObject, {0}).Emit(kOpStoreRefObject, {Offset(parameter), 0});
  code.Emit(kOpNew, {number}).Emit(kOpReturn);
  SetCode(procedure, code);
  // The store of Nothing would drop the last use but fails, and the checks below show that it left
  // the variable as it was.
  EXPECT_EQ(Run(procedure, {&x}), kCannotLoadOrUnload);
  // The variable keeps the instance, with its one use.
  EXPECT_EQ(x->handle, 0xC000u);
  EXPECT_EQ(ObjectRefUses(x), 1u);
  // Frees the record without going through the class, which could not unload it. x must not be
  // read after this.
  ReleaseObjectRef(x, false);  // as the class's teardown does
  EXPECT_EQ(RunOn({}, [&](PcodeAssembler& code, const std::vector<int32_t>&) {
              code.Emit(kOpNew, {number});
            }),
            kCannotLoadOrUnload);
}

}  // namespace
