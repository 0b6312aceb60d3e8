/*
 * Starts the real engine and checks the services it provides to other layers: the filled seams,
 * the run reset, entry signatures, calls of procedures without code, error texts, reserved and
 * numbered names, and the removal of symbols. Each test works in a module "Main" of a program
 * named after the test. The service table is process-wide state, so it is saved before the engine
 * starts and put back afterwards. Some tests build loose symbols that belong to no table and free
 * them by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "engine/zwbi_engine.h"
#include "engine/zwbi_run.h"
#include "engine/zwbi_scope.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "interpreter/bieventbinding.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievservices.h"
#include "symbols/biobjectref.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"

namespace {

// The engine started for real, with a module of a program of this test's own.
class EngineGlueTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The services are saved before InitEngine fills them; taken later, the copy would hold the
    // engine's own entries and TearDown would restore nothing.
    saved_ = ZuGetEngineServices();
    ASSERT_EQ(InitEngine(), 0);
    // The running test's name goes into the program name, so tests in one process do not share a
    // program's names.
    program_ = std::string("Engine_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    module_ = EnterModuleSymbol(program_.c_str(), "Main", nullptr);
    ASSERT_NE(module_, nullptr);
  }

  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no module
    // to remove. The services were saved by that time in either case.
    if (module_ != nullptr) RemoveModuleSymbolInScope(module_);
    ZuSetEngineServices(saved_);
  }

  // A symbol outside every table, freed by the test.
  static BiSymbol* Loose(const char* name, int32_t kind, int32_t typeCode, uint32_t flags = 0) {
    BiSymbol* symbol = NewSymbol(name, kind);
    symbol->typeCode = typeCode;
    symbol->flags = flags;
    return symbol;
  }

  // Frees the name and the record and nothing that hangs from them. Parameters need a call of
  // their own, and storage on the test's stack is left alone.
  static void FreeLoose(BiSymbol* symbol) {
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

  BiSymbol* module_ = nullptr;
  std::string program_;
  ZuEngineServices saved_{};
};

// Every seam that the engine's own layers answer is filled once the engine
// has started; the object broker's (class registry, constants, call
// bindings) are not the engine's and stay empty until it is there.
TEST_F(EngineGlueTest, StartFillsEverySeamTheEngineAnswers) {
  const ZuEngineServices& services = ZuGetEngineServices();
  // Each row pairs a seam's name with whether it is filled, so a failure names the seam. The loop
  // uses EXPECT, so one run lists every empty seam and does not stop at the first.
  const std::pair<const char*, bool> seams[] = {
      {"errorHook", services.errorHook != nullptr},
      {"currentModule", services.currentModule != nullptr},
      {"currentScope", services.currentScope != nullptr},
      {"symbolKind", services.symbolKind != nullptr},
      {"symbolName", services.symbolName != nullptr},
      {"symbolParent", services.symbolParent != nullptr},
      {"symbolDeclaration", services.symbolDeclaration != nullptr},
      {"errorPosition", services.errorPosition != nullptr},
      {"syntaxErrorToken", services.syntaxErrorToken != nullptr},
      {"tokenIsNamedConstant", services.tokenIsNamedConstant != nullptr},
      {"tokenName", services.tokenName != nullptr},
      {"setFoldingFailure", services.setFoldingFailure != nullptr},
      {"throwRunTimeError", services.throwRunTimeError != nullptr},
      {"innermostFrameBorrowed", services.innermostFrameBorrowed != nullptr},
      {"msgBoxRoutine", services.msgBoxRoutine != nullptr},
      {"freeString", services.freeString != nullptr},
      {"currencyToText", services.currencyToText != nullptr},
      {"destroyModule", services.destroyModule != nullptr},
      {"compileInitializer", services.compileInitializer != nullptr},
      {"appendDeclaredReDim", services.appendDeclaredReDim != nullptr},
      {"appendInitialAssignment", services.appendInitialAssignment != nullptr},
      {"findOrCreateObjectRef", services.findOrCreateObjectRef != nullptr},
      {"nextObjectLocal", services.nextObjectLocal != nullptr},
      {"findOwnerObjectRef", services.findOwnerObjectRef != nullptr},
      {"releaseObjectValue", services.releaseObjectValue != nullptr},
      {"releaseObjectRef", services.releaseObjectRef != nullptr},
      {"releaseObjectRefs", services.releaseObjectRefs != nullptr},
      {"removeBreakpoints", services.removeBreakpoints != nullptr},
      {"allocateDeclaredArray", services.allocateDeclaredArray != nullptr},
      {"runProcedure", services.runProcedure != nullptr},
      {"makeUniqueName", services.makeUniqueName != nullptr},
      {"freeParseTree", services.freeParseTree != nullptr},
      {"detachDeclaration", services.detachDeclaration != nullptr},
  };
  for (const auto& [name, filled] : seams) EXPECT_TRUE(filled) << name;
  const ObjectRefServices& objects = GetObjectRefServices();
  const std::pair<const char*, bool> objectSeams[] = {
      {"registerExposure", objects.registerExposure != nullptr},
      {"unregisterExposure", objects.unregisterExposure != nullptr},
      {"releaseConnection", objects.releaseConnection != nullptr},
      {"notifyExtensionRelease", objects.notifyExtensionRelease != nullptr},
      {"freeEventSinks", objects.freeEventSinks != nullptr},
      {"constructRegistryInstance", objects.constructRegistryInstance != nullptr},
      {"destroyRegistryInstance", objects.destroyRegistryInstance != nullptr},
      {"returnRegistryInstance", objects.returnRegistryInstance != nullptr},
  };
  for (const auto& [name, filled] : objectSeams) EXPECT_TRUE(filled) << name;
  EXPECT_NE(GetEvalServices().programHook, nullptr);
  // The raw message still has its placeholder here; ErrorNumberText, tested below, gives the same
  // message without it.
  EXPECT_EQ(RunTimeHooks.messageText(53), std::string("Cannot find file %s"));

  // Calls two of the seams as well: being filled is not enough, they must answer for the scope
  // that was just entered.
  EnterScope(module_);
  EXPECT_EQ(services.currentModule(), module_);
  EXPECT_EQ(services.symbolKind(module_), kSymbolModule);
  RestoreCurrentScope();
}

// The run reset after a stored-procedure call drops the event bindings of
// the program's handlers, and the objects they alone held.
TEST_F(EngineGlueTest, TheRunResetDropsTheProgramsEventBindings) {
  // A bare symbol on the stack is enough, with its kind and the program that the reset is asked to
  // clear.
  BiSymbol handler{};
  handler.kind = kSymbolProcedure;
  handler.program = module_->program;
  ObjectRef* object = FindOrCreateObjectRef(0, nullptr);
  ASSERT_NE(object, nullptr);
  // The test holds a use of its own while the binding is made and drops it afterwards. From then
  // on the binding alone keeps the object alive, so the test must not touch it after the reset.
  ObjectRefAddUse(object);
  ZbiBuiltIn_BindEvent(&handler, TemporaryStringOf("Click"), object);
  DropObjectUse(object);
  ASSERT_NE(FirstEventBinding(), nullptr);
  EXPECT_EQ(ResetRunTime(module_->program), 0);
  EXPECT_EQ(FirstEventBinding(), nullptr);
}

TEST_F(EngineGlueTest, EntrySignatureTakesTheByReferenceBitFromEachParameter) {
  // The procedure itself carries the by-reference flag: it must not leak
  // into the words of its by-value parameters.
  BiSymbol* procedure = Loose("Entry", kSymbolProcedure, kTypeLong, kFlagByRef);
  procedure->size = 4;
  BiSymbol* first = Loose("a", kSymbolVariable, kTypeInteger);
  BiSymbol* second = Loose("b", kSymbolVariable, kTypeString, kFlagByRef);
  // Parameters form a chain through sibling, in declaration order, and the words come back in that
  // order.
  first->sibling = second;
  procedure->kindWords.procedure.parameters = first;
  procedure->kindWords.procedure.parameterCount = 2;

  int32_t count = -1, typeCode = 0, size = 0;
  int32_t* words = nullptr;
  ASSERT_EQ(GetEntrySignature(procedure, &count, &words, &typeCode, &size), 0);
  ASSERT_EQ(count, 2);
  ASSERT_NE(words, nullptr);
  // The by-value Integer gives its bare type code, and the by-reference String has 0x80 added.
  // Were the procedure's flag used by mistake, the first word would carry that bit too.
  EXPECT_EQ(words[0], kTypeInteger);
  EXPECT_EQ(words[1], kTypeString | 0x80);
  EXPECT_EQ(typeCode, kTypeLong);
  EXPECT_EQ(size, 4);
  // The array of words is handed over to the caller, who frees it.
  ZuFree(words);

  // The list is cut before its members are freed, so the procedure is not left pointing at freed
  // records.
  procedure->kindWords.procedure.parameters = nullptr;
  FreeLoose(first);
  FreeLoose(second);
  FreeLoose(procedure);
}

TEST_F(EngineGlueTest, EntrySignatureOfACodeBlockLeavesTheWordsAloneAndOtherKindsFail) {
  BiSymbol* block = Loose("Init", kSymbolCodeBlock, kTypeDouble);
  block->size = 8;
  // The count starts at -1 so that the expected 0 proves it was written.
  int32_t count = -1, typeCode = 0, size = 0;
  int32_t untouched[1] = {0};
  // The pointer starts at a local array and must come back unchanged: a code block has no
  // parameters, so nothing is allocated and there is nothing to free.
  int32_t* words = untouched;
  EXPECT_EQ(GetEntrySignature(block, &count, &words, &typeCode, &size), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(words, untouched);
  EXPECT_EQ(typeCode, kTypeDouble);
  EXPECT_EQ(size, 8);

  // The same symbol with another kind is refused, as is a null symbol.
  block->kind = kSymbolVariable;
  EXPECT_EQ(GetEntrySignature(block, &count, &words, &typeCode, &size), -1);
  EXPECT_EQ(GetEntrySignature(nullptr, &count, &words, &typeCode, &size), -1);
  FreeLoose(block);
}

TEST_F(EngineGlueTest, ProceduresWithoutCodeNeitherRunNorPrepare) {
  BiSymbol* procedure = Loose("Empty", kSymbolProcedure, kTypeNone);
  // The result starts at -1 and must still be -1 afterwards: the failure is told by the return
  // value alone. The two calls answer the same lack of code with different numbers, 2 and 35.
  int32_t runResult = -1;
  EXPECT_EQ(RunProcedure(procedure, nullptr, nullptr, &runResult), 2);
  EXPECT_EQ(runResult, -1);
  ThreadState* state = nullptr;
  EXPECT_EQ(PrepareProcedureCall(procedure, nullptr, nullptr, &state, nullptr), 35);
  EXPECT_EQ(state, nullptr);
  // A refused call must not leave the engine looking as if it were running.
  EXPECT_EQ(GetEngineMode(), EngineModeIdle);
  FreeLoose(procedure);
}

TEST_F(EngineGlueTest, ErrorNumberTextDropsThePlaceholders) {
  // The text belongs to the caller, who frees it. Message 53 is "Cannot find file %s", so the
  // space before the placeholder has to go with it.
  char* text = ErrorNumberText(53);
  EXPECT_STREQ(text, "Cannot find file");
  ZuFree(text);
  text = ErrorNumberText(423);
  EXPECT_STREQ(text, "Property or component not available");
  ZuFree(text);
}

TEST_F(EngineGlueTest, ReservedNamesAreRefusedWithoutRegardToCase) {
  // With false the call only asks, which is why the same name can still be reserved on the next
  // line. With true it records the name, and after that both forms refuse it in any case.
  EXPECT_TRUE(ReserveModuleName(module_, "Sheet", false));
  EXPECT_TRUE(ReserveModuleName(module_, "Sheet", true));
  EXPECT_FALSE(ReserveModuleName(module_, "SHEET", true));
  EXPECT_TRUE(ReserveModuleName(module_, "Other", true));
  EXPECT_FALSE(ReserveModuleName(module_, "other", false));
  EXPECT_FALSE(ReserveModuleName(nullptr, "x", true));
  EXPECT_FALSE(ReserveModuleName(module_, nullptr, true));
}

TEST_F(EngineGlueTest, NumberedNamesSkipVisibleModuleNamesAndReservedNames) {
  // Module1 exists as a module and "module2" is only reserved, in lower case. Counting from 1,
  // both numbers are skipped and 3 is the first free one.
  ASSERT_NE(EnterModuleSymbol(program_.c_str(), "Module1", nullptr), nullptr);
  ASSERT_TRUE(ReserveModuleName(module_, "module2", true));
  char* name = MakeNumberedName(module_, "Module", true);
  EXPECT_STREQ(name, "Module3");
  ZuFree(name);
  // TearDown removes only the fixture's own module, so the extra one is removed here.
  RemoveModuleSymbolInScope(FindModuleSymbol(FindProgramSymbol(program_.c_str(), false),
                                             "Module1"));

  // A member name may not clash with a module-level name of the module.
  EnterScope(module_);
  BiSymbol* created = nullptr;
  // The lookup enters the name in the current scope, which is why the module is entered first. The
  // test then gives the new symbol its kind.
  BiSymbol* taken = LookupName("Counter1", nullptr, 0, true, &created);
  ASSERT_NE(taken, nullptr);
  taken->kind = kSymbolVariable;
  RestoreCurrentScope();
  // With Counter1 taken at module level, the next free name is Counter2.
  name = MakeNumberedName(module_, "Counter", false);
  EXPECT_STREQ(name, "Counter2");
  ZuFree(name);
}

TEST_F(EngineGlueTest, DeclarationSymbolsLeaveTheirNameTableWhenDestroyed) {
  EnterScope(module_);
  BiSymbol* created = nullptr;
  BiSymbol* variable = LookupName("Gone", nullptr, 0, true, &created);
  ASSERT_NE(variable, nullptr);
  variable->kind = kSymbolConstant;
  RestoreCurrentScope();
  EXPECT_EQ(LookupNameInScope(module_, "gone"), variable);
  // The symbol is gone after this call, so the test looks up the name and no longer uses the
  // pointer.
  EXPECT_EQ(DestroyDeclarationSymbol(variable), 0);
  EXPECT_EQ(LookupNameInScope(module_, "Gone"), nullptr);
}

TEST_F(EngineGlueTest, RemovableSymbolsAreThoseWithoutLiveObjects) {
  EXPECT_TRUE(IsSymbolRemovable(nullptr));
  BiSymbol* variable = Loose("Forms", kSymbolVariable, kTypeObject, kFlagGlue28);
  ArrayDescriptor descriptor{};
  void* elements[2] = {nullptr, nullptr};
  uintptr_t liveObject[1] = {1};
  // Element size and data size together tell how many elements there are: here two pointers, both
  // null at first, so nothing is alive.
  descriptor.elementSize = sizeof(void*);
  descriptor.dataSize = sizeof elements;
  descriptor.data = elements;
  variable->kindWords.variable.storage = &descriptor;
  EXPECT_TRUE(IsSymbolRemovable(variable));
  // One element that leads to a nonzero word is enough to keep the symbol, even though the element
  // before it is null.
  elements[1] = liveObject;
  EXPECT_FALSE(IsSymbolRemovable(variable));
  // Without the flag the storage is not searched for objects, so the symbol is removable although
  // the element is still set.
  variable->flags = 0;
  EXPECT_TRUE(IsSymbolRemovable(variable));
  FreeLoose(variable);
}

}  // namespace
