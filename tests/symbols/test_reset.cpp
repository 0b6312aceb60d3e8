/*
 * Checks what a module reset does to variables and call caches, and what runs when module objects
 * are constructed, with the engine's services replaced by recorders. The shared fixture swaps in
 * two services that append to a static list instead of running code, and the tests compare that
 * list, the inherited log and the recorded releases with storage they filled by hand. A test opens
 * a module, declares symbols in it, makes the call under test and removes the module at the end.
 * The order of entries in the list matters, since it shows the order of construction.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "symbols/biconstruct.h"
#include "symbols/bireset.h"
#include "teardown_fixture.h"

namespace {

// Runs of procedures and initializers, as the fake engine glue saw them.
struct ProcedureRun {
  // An array allocation is entered here too, as "array " followed by the member's name, so that
  // one list gives the order of both kinds of work.
  std::string procedure;
  // The first argument of the call, or null when the procedure was given no argument list.
  void* argument;
  // Where the value would be stored. Tests compare it with the address of a slot, an element or a
  // member to see what was about to be filled.
  void* result;
  // The module that was current during the run. It is empty when there was none, and for array
  // allocations.
  std::string module;
};

class ModuleRunTest : public TeardownTest {
protected:
  // The base services go in first, so that the assignments made here are the last word. The
  // lambdas capture nothing and therefore record into static storage.
  void InstallServices(ZuEngineServices& services) override {
    TeardownTest::InstallServices(services);
    // Nothing is written through result, so after a run a slot still shows what the code under
    // test left in it.
    services.runProcedure = [](BiSymbol* procedure, void** arguments, void* result) {
      BiSymbol* module = CurrentModule();
      Runs().push_back({procedure->name, arguments ? arguments[0] : nullptr, result,
                        module ? module->name : ""});
      return 0;
    };
    services.allocateDeclaredArray = [](BiSymbol* member, void* slot) {
      Runs().push_back({std::string("array ") + member->name, nullptr, slot, ""});
    };
    // The list outlives a single test, so it has to be emptied before the next one counts its
    // entries.
    Runs().clear();
  }

  static std::vector<ProcedureRun>& Runs() {
    static std::vector<ProcedureRun> runs;
    return runs;
  }

  // A compiled initializer owned by the variable.
  static BiSymbol* GiveInitializer(BiSymbol* variable, const char* name) {
    // The name given here is what later appears as the procedure in Runs(), which is how a test
    // recognizes the initializer.
    BiSymbol* initializer = NewSymbol(name, kSymbolCodeBlock);
    variable->kindWords.variable.initializer = initializer;
    variable->flags |= kFlagDefined;
    return initializer;
  }
};

using ResetTest = ModuleRunTest;
using ConstructTest = ModuleRunTest;

// One variable of each sort of storage gets a value other than its initial one, so a slot that the
// reset skips makes an expectation fail.
TEST_F(ResetTest, ModuleVariablesGoBackToTheirInitialValues) {
  BiSymbol* module = EnterModule("Values");
  BiSymbol* text = ModuleVariable("Text", Type(kTypeString));
  StorageOf<BiString>(text) = OwnedString("old text");
  BiSymbol* note = ModuleVariable("Note", Type(kTypeVariant), kStoragePublic);
  StorageOf<VARIANT>(note) = BstrVariant(u"old note");
  BiSymbol* number = ModuleVariable("Number", Type(kTypeLong));
  StorageOf<int32_t>(number) = 99;
  BiSymbol* object = ModuleVariable("Thing", Type(kTypeObject));
  // The object lives on the test's stack with a use count of 1. Its release is recorded in
  // Releases() along with the variable that held it.
  ObjectRef thing{};
  thing.count = 1;
  StorageOf<ObjectRef*>(object) = &thing;
  // The last argument tells a fixed array (false) from a dynamic one (true), and the two are reset
  // differently: a fixed array keeps its block and has its elements cleared, a dynamic one loses
  // its data and bounds.
  BiSymbol* fixed = ModuleArray("Fixed", Type(kTypeString), 2, false);
  auto* fixedData = static_cast<BiString*>(StorageOf<ArrayDescriptor>(fixed).data);
  fixedData[1] = OwnedString("element");
  BiSymbol* dynamic = ModuleArray("Dynamic", Type(kTypeLong), 0, true);
  ArrayDescriptor& dynamicStorage = StorageOf<ArrayDescriptor>(dynamic);
  dynamicStorage = NewDescriptor(Type(kTypeLong), 4);
  BiSymbol* routine = Declare("Beep", kSymbolRoutine);
  // Any address that is not null would do here. The test asks whether the reset clears the
  // resolved entry.
  int entry = 0;
  routine->kindWords.routine.resolvedEntry = &entry;

  ResetModuleSymbols(module, false);

  EXPECT_EQ(StorageOf<BiString>(text).text, nullptr);
  EXPECT_EQ(StorageOf<BiString>(text).length, 0u);
  EXPECT_EQ(StorageOf<VARIANT>(note).vt, VT_EMPTY);
  EXPECT_EQ(StorageOf<int32_t>(number), 0);
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].object, &thing);
  EXPECT_EQ(Releases()[0].context, object);
  // The block must be the same one as before, which is also why fixedData can still be read on the
  // next line.
  EXPECT_EQ(StorageOf<ArrayDescriptor>(fixed).data, fixedData);
  EXPECT_EQ(fixedData[1].text, nullptr);
  EXPECT_EQ(dynamicStorage.data, nullptr);
  EXPECT_EQ(dynamicStorage.bounds, nullptr);
  EXPECT_EQ(routine->kindWords.routine.resolvedEntry, nullptr);
  // No call cache or plan was dropped, because the second argument of the reset was false.
  EXPECT_TRUE(Log().empty());
  RemoveModuleSymbol(module);
}

// One module's reset reaches its own variables and the program's public
// ones, not another module's private ones, nor external ones; with no
// module every module is reset. The scope is put back.
TEST_F(ResetTest, AResetReachesItsModuleOrEveryModule) {
  BiSymbol* first = EnterModule("First");
  BiSymbol* own = ModuleVariable("Own", Type(kTypeLong));
  BiSymbol* shared = ModuleVariable("Shared", Type(kTypeLong), kStoragePublic);
  // Declared step by step rather than through ModuleVariable, because its storage has to be the
  // test's own integer. A reset that ignored kFlagExternal would turn the 5 into 0.
  BiSymbol* external = Declare("Constant", kSymbolVariable);
  int32_t constantValue = 5;
  external->typeCode = kTypeLong;
  external->size = BuiltinTypeLayout(kTypeLong).size;
  external->storageClass = kStorageModule;
  external->flags |= kFlagDefined | kFlagExternal;
  external->kindWords.variable.storage = &constantValue;
  BiSymbol* second = EnterModule("Second");
  BiSymbol* other = ModuleVariable("Other", Type(kTypeLong));
  for (BiSymbol* variable : {own, shared, other}) StorageOf<int32_t>(variable) = 1;
  // Second was entered last and is current here, so resetting First has to change the scope and
  // then put it back.
  const ScopeState before = SymbolScopeState();

  ResetModuleSymbols(first, false);
  EXPECT_EQ(StorageOf<int32_t>(own), 0);
  EXPECT_EQ(StorageOf<int32_t>(shared), 0);
  EXPECT_EQ(StorageOf<int32_t>(other), 1);
  EXPECT_EQ(constantValue, 5);
  EXPECT_EQ(SymbolScopeState().currentScope, before.currentScope);
  EXPECT_EQ(SymbolScopeState().declarationContext, before.declarationContext);

  // The variables of First are already 0, so the one that still has to change from 1 to 0 is
  // Other, in the second module.
  ResetModuleSymbols(nullptr, false);
  EXPECT_EQ(StorageOf<int32_t>(other), 0);
  EXPECT_EQ(constantValue, 5);
  // The storage is a local of this test, so the symbol lets go of it before its module is removed.
  external->kindWords.variable.storage = nullptr;
  RemoveModuleSymbol(second);
  RemoveModuleSymbol(first);
}

// Unbinding drops the call caches of the program's procedures, native
// procedures without an entry, properties and class members; without it
// they stay.
TEST_F(ResetTest, UnbindingDropsTheCallCaches) {
  BiSymbol* module = EnterModule("Calls");
  BiSymbol* procedure = Declare("Work", kSymbolProcedure);
  // The code block is allocated by the test, which also frees it at the end. Work is expected to
  // lose its plans as well as its cache.
  procedure->kindWords.procedure.code = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
  BiSymbol* registryFunction = Declare("Registered", kSymbolNative);
  BiSymbol* bound = Declare("Bound", kSymbolNative);
  int entry = 0;
  // A native procedure that has an entry keeps its call cache through the unbinding. This makes
  // Bound the counterexample to Registered.
  bound->kindWords.native.entry = &entry;
  BiSymbol* shape = ModuleType("Shape", kTypeObject);
  BiSymbol* method = NewSymbol("Area", kSymbolProcedure);
  method->parent = shape;
  shape->kindWords.type.methods = method;
  BiSymbol* property = Declare("Size", kSymbolProperty);
  BiSymbol* getter = NewSymbol("Size", kSymbolProcedure);
  property->kindWords.property.getAccessor = getter;
  // A made-up cache pointer. The checks look at whether it is still there, not at what it points
  // to.
  auto* marker = reinterpret_cast<CallCacheEntry*>(&entry);
  for (BiSymbol* symbol : {procedure, registryFunction, bound, method, getter})
    symbol->callCache = marker;
  registryFunction->kindWords.native.registryFunction = &entry;

  // The pass without unbinding comes first, while all five markers are set. An empty log then
  // shows that the flag makes the difference.
  ResetModuleSymbols(module, false);
  EXPECT_TRUE(Log().empty());

  ResetModuleSymbols(module, true);
  // The property and its getter are both named Size. The marker sits on the getter, so "cache
  // Size" stands for the accessor's cache.
  for (const char* logged : {"plans Work", "cache Work", "cache Registered", "cache Area",
                             "cache Size"})
    EXPECT_TRUE(Logged(logged)) << logged;
  EXPECT_FALSE(Logged("cache Bound"));
  EXPECT_EQ(bound->callCache, marker);
  EXPECT_EQ(registryFunction->kindWords.native.registryFunction, nullptr);
  for (BiSymbol* symbol : {procedure, registryFunction, method, getter})
    EXPECT_EQ(symbol->callCache, nullptr) << symbol->name;

  // Bound still holds the made-up pointer, which must not be taken for a real cache when the
  // module is removed.
  bound->callCache = nullptr;
  // The getter was made by hand and is destroyed by hand. Its pointer in the property is cleared
  // so that the removal of the module does not meet a dead symbol.
  DestroySymbol(getter);
  property->kindWords.property.getAccessor = nullptr;
  ZuFree(procedure->kindWords.procedure.code);
  procedure->kindWords.procedure.code = nullptr;
  RemoveModuleSymbol(module);
}

// A module is reset after every run of a procedure: a reset again reaches
// the variables declared since the last one, and leaves alone those that
// went.
TEST_F(ResetTest, AResetAgainReachesTheVariablesDeclaredSince) {
  BiSymbol* module = EnterModule("Again");
  BiSymbol* first = ModuleVariable("First", Type(kTypeLong));
  BiSymbol* gone = ModuleVariable("Gone", Type(kTypeString));
  StorageOf<int32_t>(first) = 1;
  ResetModuleSymbols(module, false);
  EXPECT_EQ(StorageOf<int32_t>(first), 0);

  // Gone was part of the first reset. Had the module kept a list of variables from that pass, the
  // second would now touch freed memory and miss Later.
  DestroySymbol(gone);
  BiSymbol* later = ModuleVariable("Later", Type(kTypeLong));
  StorageOf<int32_t>(first) = StorageOf<int32_t>(later) = 2;
  ResetModuleSymbols(module, false);
  EXPECT_EQ(StorageOf<int32_t>(first), 0);
  EXPECT_EQ(StorageOf<int32_t>(later), 0);
  RemoveModuleSymbol(module);
}

// A reset whose own work changes the names (a released binding that runs
// code, here one that declares a name and resets the module again) still
// resets every variable of the module.
class ResetThatChangesNamesTest : public ResetTest {
protected:
  void InstallServices(ZuEngineServices& services) override {
    ResetTest::InstallServices(services);
    // Called in the middle of a reset that unbinds, when a symbol's call cache is to be released.
    services.releaseCallCache = [](BiSymbol* symbol) {
      Record("cache", symbol);
      // The inner reset passes false, so it releases no call caches and does not lead back into
      // this function.
      if (ModuleVariable("Late", Type(kTypeLong)) != nullptr)
        ResetModuleSymbols(symbol->module, false);
    };
  }
};

TEST_F(ResetThatChangesNamesTest, EveryVariableIsStillReset) {
  BiSymbol* module = EnterModule("Changing");
  std::vector<BiSymbol*> variables;
  // No order of visiting is assumed. Whichever names are still waiting when the callback adds Late
  // must be reset all the same, so every one is checked.
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"})
    variables.push_back(ModuleVariable(name, Type(kTypeLong)));
  BiSymbol* native = Declare("Registered", kSymbolNative);
  int marker = 0;
  native->callCache = reinterpret_cast<CallCacheEntry*>(&marker);
  // This pass leaves the marker in place, so the callback first runs in the pass below, which is
  // then a repeated reset of the module.
  ResetModuleSymbols(module, false);
  // Set after the first pass, so a 0 at the end must come from the second one.
  for (BiSymbol* variable : variables) StorageOf<int32_t>(variable) = 3;

  ResetModuleSymbols(module, true);
  EXPECT_TRUE(Logged("cache Registered"));
  for (BiSymbol* variable : variables) EXPECT_EQ(StorageOf<int32_t>(variable), 0) << variable->name;
  RemoveModuleSymbol(module);
}

// Module objects.

TEST_F(ConstructTest, ObjectsDeclaredAsNewGetThemFromTheirInitializers) {
  BiSymbol* module = EnterModule("Objects");
  BiSymbol* shape = ModuleType("Shape", kTypeObject);
  BiSymbol* variable = ModuleVariable("Current", shape);
  GiveInitializer(variable, "$gCtorCurrent");
  // Has the same class but no initializer, so it must add nothing to the list of runs.
  ModuleVariable("Plain", shape);

  ConstructModuleObjects(Program());

  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].procedure, "$gCtorCurrent");
  // The initializer is pointed at the variable's own storage, and it runs with the variable's
  // module as the current one.
  EXPECT_EQ(Runs()[0].result, variable->kindWords.variable.storage);
  EXPECT_EQ(Runs()[0].module, "Objects");
  RemoveModuleSymbol(module);
}

// An element that owns its instance lets one use go (the record is
// released at the last); each element then gets a new object.
TEST_F(ConstructTest, ObjectArraysLetTheirOwnedObjectsGoAndAreFilledAgain) {
  BiSymbol* module = EnterModule("Arrays");
  BiSymbol* shape = ModuleType("Shape", kTypeObject);
  BiSymbol* array = ModuleArray("Shapes", shape, 3, false);
  GiveInitializer(array, "$gCtorShapes");
  // The ownership bit shares the count word with the number of uses. With it set, kOwned | 1 drops
  // to no uses and the record goes, while kOwned | 2 drops to kOwned | 1.
  constexpr uint32_t kOwned = 1u << 27;
  ObjectRef last{};
  last.count = kOwned | 1;
  ObjectRef shared{};
  shared.count = kOwned | 2;
  // Without the ownership bit the count must stay at 1, since the array has no use of its own to
  // give back.
  ObjectRef borrowed{};
  borrowed.count = 1;
  auto* slots = static_cast<ObjectRef**>(StorageOf<ArrayDescriptor>(array).data);
  slots[0] = &last;
  slots[1] = &shared;
  slots[2] = &borrowed;

  ConstructModuleObjects(Program());

  EXPECT_EQ(slots[0], nullptr);
  EXPECT_TRUE(Logged("release record"));
  // The slot still names the old object because the recorder stores nothing. A real initializer
  // would overwrite it.
  EXPECT_EQ(slots[1], &shared);
  EXPECT_EQ(shared.count, kOwned | 1);
  EXPECT_EQ(slots[2], &borrowed);
  EXPECT_EQ(borrowed.count, 1u);
  ASSERT_EQ(Runs().size(), 3u);
  // There is one run for each element, in index order, and each is given the address of its
  // element as the place for the new object.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Runs()[i].result, &slots[i]);
  // The objects are locals of this test, so the array must not hold them when the module is torn
  // down.
  slots[1] = slots[2] = nullptr;
  RemoveModuleSymbol(module);
}

// MDI forms are constructed before every other module object; an
// automatic form object gets its members' initial values in its instance.
TEST_F(ConstructTest, FormsAreConstructedAndTheirMembersInitialized) {
  BiSymbol* module = EnterModule("Forms");
  BiSymbol* mdi = ModuleType("Frame", kTypeObject);
  mdi->classFlags = kClassMdiForm;
  BiSymbol* constructor = NewSymbol("_new", kSymbolProcedure);
  mdi->kindWords.type.constructor = constructor;
  BiSymbol* form = ModuleType("Dialog", kTypeObject);
  form->classFlags = kClassForm;
  BiSymbol* caption = NewSymbol("caption", kSymbolVariable);
  GiveInitializer(caption, "$gCtorCaption");
  caption->kindWords.variable.offset = 8;
  BiSymbol* items = NewSymbol("items", kSymbolVariable);
  // Both an initializer and an array type are set. The array is allocated through the other
  // service and "$gCtorItems" does not show up among the runs.
  GiveInitializer(items, "$gCtorItems");
  items->typeCode = kTypeArray;
  items->kindWords.variable.offset = 16;
  BiSymbol* pending = NewSymbol("pending", kSymbolVariable);
  // A dynamic array without an initializer. It ends the chain and must cause neither a run nor an
  // allocation.
  pending->flags = kFlagDefined | kFlagDynamicArray;
  caption->sibling = items;
  items->sibling = pending;
  form->kindWords.type.memberVariables = caption;

  // Dialog1 is declared before Frame1, so finding the frame's constructor first in the list cannot
  // be due to the order of declaration.
  BiSymbol* dialog = ModuleVariable("Dialog1", form);
  dialog->flags |= kFlagAutoFormVariable;
  unsigned char instance[32] = {};
  ObjectRef object{};
  // A plain buffer plays the instance. Members are initialized at the handle plus their offset, so
  // caption is expected at instance + 8 and items at instance + 16.
  object.handle = reinterpret_cast<uintptr_t>(instance);
  object.count = 1;
  StorageOf<ObjectRef*>(dialog) = &object;
  BiSymbol* frame = ModuleVariable("Frame1", mdi);
  frame->flags |= kFlagAutoFormVariable;

  ConstructModuleObjects(Program());

  ASSERT_EQ(Runs().size(), 3u);
  EXPECT_EQ(Runs()[0].procedure, "_new");
  EXPECT_EQ(Runs()[0].argument, frame->kindWords.variable.storage);
  EXPECT_EQ(Runs()[1].procedure, "$gCtorCaption");
  EXPECT_EQ(Runs()[1].result, instance + 8);
  EXPECT_EQ(Runs()[2].procedure, "array items");
  EXPECT_EQ(Runs()[2].result, instance + 16);

  // Takes the local object out of the variable before the module is removed.
  StorageOf<ObjectRef*>(dialog) = nullptr;
  RemoveModuleSymbol(module);
}

}  // namespace
