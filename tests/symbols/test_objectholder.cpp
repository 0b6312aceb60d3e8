/*
 * Builds small object graphs by hand and checks which symbol FindObjectHolder or
 * FindObjectVariable names as the place where an object is kept. A test first makes class symbols
 * and lays out their members, then creates zeroed instances, writes pointers into their data and
 * links variables whose storage points at those instances. AskHolder then runs the search and
 * gathers its results. Layout has to come before storing, because a pointer is written at the
 * offset recorded in the member's symbol.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "classes_fixture.h"
#include "foundation/zualloc.h"
#include "symbols/biclass.h"
#include "symbols/biobjectholder.h"
#include "symbols/biobjectref.h"
#include "symbols/bitypes.h"
#include "values/biarray.h"
#include "values/bivariant.h"

namespace {

// Objects of BASIC classes with their instance data, and module variables
// that hold them. The variables leave the name table at the end of each
// test, so no later search reads the test's memory.
class ObjectHolderTest : public ClassTablesTest {
protected:
  // Symbols stay in variables_ even when a test has unlinked them itself, so UnlinkName can run a
  // second time on the same symbol here. Unlinking precedes freeing because the name table refers
  // to the symbol.
  void TearDown() override {
    for (BiSymbol* variable : variables_) {
      UnlinkName(variable);
      ZuFree(variable->name);
      ZuFree(variable);
    }
    ClassTablesTest::TearDown();
  }

  // The symbol keeps the address of the storage, not a copy, so the storage must outlive every
  // search made while the variable is linked. The size comes from the built-in type, and a caller
  // whose value has another size sets it afterwards.
  BiSymbol* Variable(const char* name, int32_t typeCode, BiSymbol* typeSymbol, void* storage) {
    BiSymbol* variable = NewSymbol(name, kSymbolVariable);
    variable->program = CurrentProgram();
    variable->module = module_;
    variable->parent = module_;
    variable->scopeLevel = kScopeModule;
    variable->storageClass = kStorageModule;
    variable->typeCode = typeCode;
    variable->typeSymbol = typeSymbol;
    variable->size = BuiltinTypeLayout(typeCode).size;
    variable->kindWords.variable.storage = storage;
    LinkNameInLevelOrder(variable);
    variables_.push_back(variable);
    return variable;
  }

  // An object variable's storage holds a pointer to the ObjectRef, so one more level of
  // indirection is needed. Each slot is allocated separately, which keeps its address valid when
  // slots_ grows.
  BiSymbol* ObjectSlotVariable(const char* name, BiSymbol* classSymbol, ObjectRef* value) {
    slots_.push_back(std::make_unique<ObjectRef*>(value));
    return Variable(name, kTypeObject, classSymbol, slots_.back().get());
  }

  // A member variable of an Object type at the next offset of the class.
  static BiSymbol* ObjectMember(BiSymbol* classSymbol, const char* name) {
    TypeWords& words = classSymbol->kindWords.type;
    BiSymbol* member = AddMember(words.memberVariables, name, kSymbolVariable, classSymbol);
    member->typeCode = kTypeObject;
    member->size = kPointerLayout.size;
    member->storageClass = kStorageMember;
    // Rounds the end of the instance up to pointer alignment: with 8-byte pointers, an
    // instanceSize of 12 puts the member at 16 and raises the size to 24.
    member->kindWords.variable.offset = AlignUp(words.instanceSize, kPointerLayout.alignment);
    words.instanceSize = member->kindWords.variable.offset + kPointerLayout.size;
    return member;
  }

  // An instance of the class, its data zeroed.
  ObjectRef* Instance(BiSymbol* classSymbol, uint32_t owner) {
    // Separate allocation keeps the reference and the data at fixed addresses while instances_
    // grows, since the handle and other instances point at them.
    instances_.push_back(std::make_unique<Object>());
    Object& object = *instances_.back();
    object.reference.handle = reinterpret_cast<uintptr_t>(object.data);
    object.reference.classDeclaration = classSymbol;
    object.reference.owner = owner;
    return &object.reference;
  }

  // Writes the pointer at the member's offset from the handle, so the member must belong to the
  // instance's own class and not to a base part, which has a handle of its own.
  static void Store(ObjectRef* instance, const BiSymbol* member, ObjectRef* value) {
    std::memcpy(reinterpret_cast<unsigned char*>(instance->handle) +
                    member->kindWords.variable.offset,
                &value, sizeof value);
  }

  // The data has a fixed 64 bytes, so the members and base slots of a test class must fit in that.
  struct Object {
    ObjectRef reference{};
    alignas(8) unsigned char data[64] = {};
  };

  std::vector<BiSymbol*> variables_;
  std::vector<std::unique_ptr<ObjectRef*>> slots_;
  std::vector<std::unique_ptr<Object>> instances_;
};

struct HolderAnswer {
  BiSymbol* holder;
  ObjectRef* object;
  uint32_t owner;
  BiSymbol* classDeclaration;
};

// The object goes in as the target and may come back as another one, such as the enclosing form. A
// null holder means that nothing was found.
HolderAnswer AskHolder(ObjectRef* target, int32_t mode) {
  HolderAnswer answer{nullptr, target, 0, nullptr};
  answer.holder = FindObjectHolder(&answer.object, &answer.owner, &answer.classDeclaration, mode);
  return answer;
}

TEST_F(ObjectHolderTest, AVariableHoldingTheObjectCountsInTheFirstModeOnlyForAForm) {
  BiSymbol* timer = MakeClass("Timer");
  ObjectRef* target = Instance(timer, 7);
  BiSymbol* plain = ObjectSlotVariable("Plain", timer, target);
  HolderAnswer any = AskHolder(target, kHolderAny);
  EXPECT_EQ(any.holder, plain);
  EXPECT_EQ(any.object, target);
  EXPECT_EQ(any.owner, 7u);
  EXPECT_EQ(any.classDeclaration, timer);
  EXPECT_EQ(AskHolder(target, kHolderAutoFormOnly).holder, nullptr);
  // Plain stays linked, so the search has to pass over it to reach the flagged variable.
  BiSymbol* automatic = ObjectSlotVariable("Automatic", timer, target);
  automatic->flags |= kFlagAutoFormVariable;
  EXPECT_EQ(AskHolder(target, kHolderAutoFormOnly).holder, automatic);
}

TEST_F(ObjectHolderTest, AnObjectInsideAFormIsReachedThroughTheForm) {
  BiSymbol* timer = MakeClass("Timer");
  BiSymbol* form = MakeClass("Form1");
  form->classFlags |= kClassForm;
  BiSymbol* timerMember = ObjectMember(form, "Timer1");
  ObjectRef* target = Instance(timer, 1);
  ObjectRef* formObject = Instance(form, 2);
  Store(formObject, timerMember, target);
  // This variable has no automatic flag; the form class alone makes it count in the restricted
  // mode.
  ObjectSlotVariable("Form1Var", form, formObject);

  HolderAnswer answer = AskHolder(target, kHolderAutoFormOnly);
  EXPECT_EQ(answer.holder, timerMember) << "the innermost member holds it";
  EXPECT_EQ(answer.object, formObject) << "events of an object inside a form go to the form";
  EXPECT_EQ(answer.owner, 2u);
  EXPECT_EQ(answer.classDeclaration, form);

  form->classFlags = 0;  // form-like through a form base part instead
  // Nothing is stored in the new base slot of formObject, so the class declaration alone has to
  // show that it is a form.
  ReserveBaseClassSlot(form, AddBaseClass(form, MakeClass("Form"), true, nullptr));
  answer = AskHolder(target, kHolderAutoFormOnly);
  EXPECT_EQ(answer.object, formObject);

  timer->classFlags |= kClassForm;  // a form inside a form keeps its own events
  answer = AskHolder(target, kHolderAutoFormOnly);
  EXPECT_EQ(answer.holder, timerMember);
  EXPECT_EQ(answer.object, target);
  EXPECT_EQ(answer.classDeclaration, timer);
}

TEST_F(ObjectHolderTest, MembersOfBasePartsHoldObjectsToo) {
  BiSymbol* timer = MakeClass("Timer");
  BiSymbol* base = MakeClass("Base");
  BiSymbol* inner = ObjectMember(base, "Inner");
  BiSymbol* derived = MakeClass("Derived");
  BaseClassEntry* entry = AddBaseClass(derived, base, true, nullptr);
  ReserveBaseClassSlot(derived, entry);
  ObjectRef* target = Instance(timer, 0);
  ObjectRef* basePart = Instance(base, 0);
  Store(basePart, inner, target);
  ObjectRef* whole = Instance(derived, 0);
  // A base part is a separate object that the derived instance points to from the slot at
  // entry->offset. The search must therefore go from Whole to basePart and from there to Inner.
  std::memcpy(reinterpret_cast<unsigned char*>(whole->handle) + entry->offset, &basePart,
              sizeof basePart);
  ObjectSlotVariable("Whole", derived, whole);
  HolderAnswer answer = AskHolder(target, kHolderAny);
  EXPECT_EQ(answer.holder, inner);
  // Derived is not a form, so the object is not replaced by the one that contains it.
  EXPECT_EQ(answer.object, target);
}

TEST_F(ObjectHolderTest, VariantsArraysAndUserTypesHoldObjects) {
  BiSymbol* timer = MakeClass("Timer");
  ObjectRef* target = Instance(timer, 0);
  ObjectRef* other = Instance(timer, 0);

  VARIANT variant{};
  variant.vt = VT_OBJECTREF;
  variant.byref = target;
  BiSymbol* inVariant = Variable("InVariant", kTypeVariant, nullptr, &variant);
  EXPECT_EQ(AskHolder(target, kHolderAny).holder, inVariant);
  // Each holder is unlinked before the next is added, so an answer can come only from the kind of
  // storage being tested.
  UnlinkName(inVariant);

  // The target comes last, so the search must get past a different object and an empty element.
  ObjectRef* elements[3] = {other, nullptr, target};
  ArrayDescriptor descriptor{};
  descriptor.elementSize = sizeof(ObjectRef*);
  descriptor.dataSize = sizeof elements;
  descriptor.data = elements;
  BiSymbol* array = Variable("Timers", kTypeArray, timer, &descriptor);
  array->flags |= kFlagDynamicArray;
  EXPECT_EQ(AskHolder(target, kHolderAny).holder, array);
  UnlinkName(array);

  ObjectRef* inPlace[2] = {nullptr, target};
  BiSymbol* fixed = Variable("Fixed", kTypeArray, timer, inPlace);
  fixed->flags |= kFlagArrayInPlace;
  // Here the storage is the elements themselves with no descriptor, so the symbol's size gives the
  // extent: two pointers, or 16 bytes when a pointer takes 8.
  fixed->size = sizeof inPlace;
  EXPECT_EQ(AskHolder(target, kHolderAny).holder, fixed);
  UnlinkName(fixed);

  // Type Pair: First As Long, Second As Timer
  BiSymbol* pair = MakeClass("Pair");
  pair->typeCode = kTypeUserType;
  BiSymbol* first = NewSymbol("First", kSymbolTypeMember);
  first->typeCode = kTypeLong;
  first->size = TypeSize(kTypeLong);
  BiSymbol* second = NewSymbol("Second", kSymbolTypeMember);
  second->typeCode = kTypeObject;
  second->size = kPointerLayout.size;
  first->sibling = second;
  pair->kindWords.type.typeMembers = first;
  TypeLayout record{};
  // The offset of Second is read below, so the test stops if the layout fails.
  ASSERT_TRUE(LayoutTypeMembers(first, &record));
  alignas(8) unsigned char value[16] = {};
  std::memcpy(value + second->kindWords.typeMember.offset, &target, sizeof target);
  BiSymbol* inRecord = Variable("InRecord", kTypeUserType, pair, value);
  EXPECT_EQ(AskHolder(target, kHolderAny).holder, inRecord);
  EXPECT_EQ(AskHolder(target, kHolderAutoFormOnly).holder, nullptr)
      << "a record holds the object itself";
}

TEST_F(ObjectHolderTest, ObjectsThatHoldEachOtherEndTheSearch) {
  BiSymbol* node = MakeClass("Node");
  BiSymbol* next = ObjectMember(node, "NextNode");
  ObjectRef* a = Instance(node, 0);
  ObjectRef* b = Instance(node, 0);
  Store(a, next, b);
  Store(b, next, a);
  ObjectSlotVariable("Ring", node, a);
  // Nothing holds this object, so the search has to exhaust the ring of a and b, and it ends only
  // if it does not enter an object again.
  ObjectRef* stranger = Instance(node, 0);
  EXPECT_EQ(AskHolder(stranger, kHolderAny).holder, nullptr);
  // Ring holds a directly, and b is reached through the NextNode member of a, so the member is the
  // answer.
  EXPECT_EQ(AskHolder(b, kHolderAny).holder, next);
}

TEST_F(ObjectHolderTest, LocalsOfTheRunningThreadComeFirst) {
  BiSymbol* timer = MakeClass("Timer");
  // The lambda below is stored as a service without captures, so what it returns must have static
  // storage.
  static ObjectRef* localSlot = nullptr;
  static BiSymbol* local = nullptr;
  ObjectRef* target = Instance(timer, 0);
  localSlot = target;
  local = NewSymbol("Local", kSymbolVariable);
  local->typeCode = kTypeObject;
  local->flags |= kFlagAutoFormVariable;
  ZuEngineServices services = ZuGetEngineServices();
  // As the engine's walk does: the cursor is a block of the walk's, given
  // back by the walk at its end or by a search that stops before it.
  services.nextObjectLocal = [](void** cursor, BiSymbol** symbol) -> void* {
    // The first call finds a null cursor and yields the local; the second frees the block and
    // returns null to end the walk.
    if (*cursor != nullptr) {
      ZuFree(*cursor);
      *cursor = nullptr;
      return nullptr;
    }
    *cursor = ZuMalloc(8);
    *symbol = local;
    return &localSlot;
  };
  ZuSetEngineServices(services);
  // The global qualifies as well, so getting the local shows that locals are searched first.
  ObjectSlotVariable("Global", timer, target)->flags |= kFlagAutoFormVariable;
  EXPECT_EQ(AskHolder(target, kHolderAutoFormOnly).holder, local);
  // The local was never linked or added to variables_, so TearDown does not free it.
  ZuFree(local->name);
  ZuFree(local);
}

TEST_F(ObjectHolderTest, WithoutAHoldingVariableTheOwningObjectAnswers) {
  BiSymbol* timer = MakeClass("Timer");
  static ObjectRef* owner = nullptr;
  ObjectRef* target = Instance(timer, 9);
  // With neither a variable nor an owning object, there is no holder.
  EXPECT_EQ(AskHolder(target, kHolderAny).holder, nullptr);
  owner = Instance(MakeClass("Panel"), 3);
  ZuEngineServices services = ZuGetEngineServices();
  services.findOwnerObjectRef = [](ObjectRef*) { return owner; };
  ZuSetEngineServices(services);
  HolderAnswer answer = AskHolder(target, kHolderAny);
  // The holder is now the target's own class, and the owner number 9 is also the target's, not the
  // panel's 3. Only the object is replaced by the owning one.
  EXPECT_EQ(answer.holder, timer);
  EXPECT_EQ(answer.classDeclaration, timer);
  EXPECT_EQ(answer.owner, 9u);
  EXPECT_EQ(answer.object, owner);
}

TEST_F(ObjectHolderTest, FindObjectVariableGivesTheClassOfTheVariableHoldingAHandle) {
  BiSymbol* timer = MakeClass("Timer");
  BiSymbol* panel = MakeClass("Panel");
  ObjectRef* target = Instance(timer, 0);
  ObjectRef* elements[2] = {nullptr, target};
  ArrayDescriptor descriptor{};
  descriptor.elementSize = sizeof(ObjectRef*);
  descriptor.dataSize = sizeof elements;
  descriptor.data = elements;
  // The array is declared as Panel while its element is a Timer, so the result shows that the
  // declared class is returned, not the object's.
  BiSymbol* objects = Variable("Objects", kTypeArray, panel, &descriptor);
  objects->flags |= kFlagDynamicArray;
  EXPECT_EQ(FindObjectVariable(target->handle, nullptr), panel);
  EXPECT_EQ(FindObjectVariable(target->handle + 1, nullptr), nullptr);
  // With the array gone, only the procedure's local can match.
  UnlinkName(objects);

  BiSymbol* run = EnterProcedure("Run");
  BiSymbol* local = NewSymbol("Current", kSymbolVariable);
  local->typeCode = kTypeObject;
  local->typeSymbol = timer;
  local->storageClass = kStorageFrame;
  // The local lives at frame + 8, so its pointer fills the second half of the 16-byte frame when
  // pointers take 8 bytes.
  local->kindWords.variable.offset = 8;
  run->kindWords.procedure.locals = local;
  alignas(8) unsigned char frame[16] = {};
  std::memcpy(frame + 8, &target, sizeof target);
  EXPECT_EQ(FindObjectVariable(target->handle, frame), timer);
  EXPECT_EQ(FindObjectVariable(target->handle, nullptr), nullptr) << "no frame, no locals";
}

}  // namespace
