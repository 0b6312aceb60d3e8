/*
 * Checks declaration objects as a tree of program, modules, procedures and variables, each tied to
 * a symbol: lookup, removal, unique names, visibility, host hooks and the way up to module and
 * program. Most tests build members in the fixture's two modules and then look at both the tree
 * and the symbol tables, because deleting a declaration also destroys its symbol. Removal
 * therefore depends on who owns the declaration afterwards and on whether its storage still holds
 * a live object. Calls that end the process are run as death tests expecting exit code 3. The last
 * test follows the reference count of ZuRefPtr, which is independent of the tree.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "decl_fixture.h"
#include "symbols/bisym_table.h"
#include "symbols/zurefptr.h"
#include "values/biarray.h"

// --- Finding and removing members -----------------------------------------

TEST_F(DeclObjectTest, FindMemberIgnoresCaseAndFindFirstStopsAtFirstAnswer) {
  Variable(first_, "Alpha");
  ZiVariableDecl* beta = Variable(first_, "Beta");
  EXPECT_EQ(first_->FindMember(ZuString("bETA")), beta);
  EXPECT_EQ(first_->FindMember(ZuString("Gamma")), nullptr);
  // The callback's first non-null answer ends the walk and becomes the result. Alpha answers null,
  // so the walk goes on and Beta is returned.
  EXPECT_EQ(first_->FindFirst([](ZiDecl* d) -> void* {
    return std::strcmp(d->NameText(), "Alpha") != 0 ? d : nullptr;
  }),
            beta);
  EXPECT_EQ(first_->FindFirst([](ZiDecl*) -> void* { return nullptr; }), nullptr);
}

// The second argument says whether the member is deleted as well. An unknown name, a null pointer
// and a member of another container all give -1, and the last stays where it was.
TEST_F(DeclObjectTest, RemoveGivesMinusOneWhenNothingIsRemoved) {
  ZiVariableDecl* alpha = Variable(first_, "Alpha");
  ZiVariableDecl* other = Variable(second_, "Other");
  EXPECT_EQ(first_->RemoveNamed(ZuString("Missing"), true), -1);
  EXPECT_EQ(first_->RemoveMember(nullptr, true), -1);
  EXPECT_EQ(first_->RemoveMember(other, true), -1);
  EXPECT_EQ(second_->FindMember(ZuString("Other")), other);

  EXPECT_EQ(first_->RemoveNamed(ZuString("ALPHA"), false), 0);
  EXPECT_EQ(first_->ChildCount(), 0);
  // Kept for the comparison of addresses below; after the delete it must not be followed.
  BiSymbol* symbol = alpha->Symbol();
  delete alpha;  // taken out without deletion: the caller owns it, and it takes its symbol
  // Find looks in the current scope, so the module has to be entered again before a null answer
  // proves anything.
  EnterDeclarationScope(first_->Symbol(), kScopeModule);
  EXPECT_NE(Find("Alpha"), symbol);
  EXPECT_EQ(Find("Alpha"), nullptr);
}

namespace {

// A variable whose storage still holds a live object cannot go. The
// storage is the test's own: it is taken off the symbol (Detach) before
// the symbol is destroyed.
class LiveObjectStorage {
public:
  // The symbol points at the descriptor, whose data is the address of element_, which holds the
  // address of handle_. Two steps from the data therefore lead to the handle, and a nonzero handle
  // counts as a live object. As these are addresses of its own members, an instance must not be
  // copied or moved while attached.
  explicit LiveObjectStorage(BiSymbol* symbol) {
    element_ = &handle_;
    descriptor_.elementSize = sizeof(void*);
    descriptor_.dataSize = sizeof(void*);
    descriptor_.data = &element_;
    symbol->flags |= kFlagGlue28;
    symbol->kindWords.variable.storage = &descriptor_;
    symbol_ = symbol;
  }
  // Ends the object's life but leaves the storage attached, so removal can succeed while the
  // symbol still points into this instance.
  void Release() { handle_ = 0; }
  // Takes off both the pointer and the flag set by the constructor. It has to run before the
  // declaration is deleted, or destroying the symbol would reach memory that belongs to the test.
  void Detach() {
    symbol_->kindWords.variable.storage = nullptr;
    symbol_->flags &= ~kFlagGlue28;
  }

private:
  // Stands for a live object just by being nonzero; it is no real address.
  uintptr_t handle_ = 0x1234;
  void* element_;
  ArrayDescriptor descriptor_{};
  BiSymbol* symbol_;
};

}  // namespace

TEST_F(DeclObjectTest, ChildWithLiveInstanceStaysInContainer) {
  ZiVariableDecl* form = Variable(first_, "Form1");
  LiveObjectStorage storage(form->Symbol());
  // A refusal changes nothing: although deletion was asked for, the declaration stays in the
  // container and can still be found.
  EXPECT_EQ(first_->RemoveMember(form, true), -1);
  EXPECT_EQ(first_->FindMember(ZuString("Form1")), form);
  storage.Release();
  // Taken out without deletion because the symbol is still attached to the test's storage. Only
  // after Detach can the test delete the declaration.
  EXPECT_EQ(first_->RemoveMember(form, false), 0);
  EXPECT_EQ(first_->ChildCount(), 0);
  storage.Detach();
  delete form;
}

TEST_F(DeclObjectTest, RemoveAllEmptiesTheArrayAndReportsAnyRefusal) {
  ZiVariableDecl* kept = Variable(first_, "Kept");
  ZiVariableDecl* gone = Variable(first_, "Gone");
  LiveObjectStorage storage(kept->Symbol());
  ZuPtrArray members;
  members.Append(kept);
  members.Append(gone);
  // The refusal of Kept, first in the list, does not stop the work: Gone is still removed and
  // deleted, and the result is -1 for the whole. The array is emptied too, so it does not tell
  // which member was refused.
  EXPECT_EQ(first_->RemoveAll(members, true), -1);
  EXPECT_EQ(members.Count(), 0);
  EXPECT_EQ(ChildNames(first_), std::vector<std::string>{"Kept"});
  storage.Release();

  // The earlier call emptied the array, so the member must be added again before the second
  // attempt.
  members.Append(kept);
  EXPECT_EQ(first_->RemoveAll(members, false), 0);
  EXPECT_EQ(first_->ChildCount(), 0);
  storage.Detach();
  delete kept;
}

// --- Unique names ----------------------------------------------------------

TEST_F(DeclObjectTest, UniqueMemberNameSkipsNamesInUse) {
  // A number is added even though plain "Temp" is free, and counting starts at 1. Once Temp1 is
  // taken the next answer is Temp2.
  EXPECT_STREQ(first_->UniqueName(ZuString("Temp")).Text(), "Temp1");
  Variable(first_, "Temp1");
  EXPECT_STREQ(first_->UniqueName(ZuString("Temp")).Text(), "Temp2");
}

TEST_F(DeclObjectTest, UniqueModuleNameSkipsModulesOfTheProgram) {
  // The number follows the whole name given, so an existing module Second leads to Second1. For a
  // program the names compared are those of its modules, not of their members.
  EXPECT_STREQ(program_decl_->UniqueName(ZuString("Second")).Text(), "Second1");
  EnterModule("Module1");
  RestoreCurrentScope();
  EXPECT_STREQ(program_decl_->UniqueName(ZuString("Module")).Text(), "Module2");
}

TEST_F(DeclObjectTest, UniqueNameOfOtherContainerEndsTheProcess) {
  auto* procedure = DeclareIn<ZiProcedureDecl>(first_, "Work", kSymbolProcedure, kStorageModule);
  EXPECT_EXIT(procedure->UniqueName(ZuString("x")), testing::ExitedWithCode(3), "");
}

// --- Procedure members -----------------------------------------------------

TEST_F(DeclObjectTest, ProcedureFindsParametersThenLocalsOnce) {
  auto* procedure = DeclareIn<ZiProcedureDecl>(first_, "Work", kSymbolProcedure, kStorageModule);
  procedure->Symbol()->flags |= kFlagDefined;  // so that it owns its parameters and locals
  ProcedureWords& words = procedure->Symbol()->kindWords.procedure;
  BiSymbol* count = NewSymbol("Count", kSymbolVariable);
  BiSymbol* total = NewSymbol("Total", kSymbolVariable);
  // The parameters are a list linked by sibling, Count and then Limit, so parameterCount must be 2
  // to agree with it. The locals hang on a separate list.
  count->sibling = NewSymbol("Limit", kSymbolVariable);
  words.parameters = count;
  words.parameterCount = 2;
  words.locals = total;

  ZiDecl* limit = procedure->FindMember(ZuString("LIMIT"));
  ASSERT_NE(limit, nullptr);
  EXPECT_TRUE(limit->IsA(ZiVariableDecl::ClassDescriptor()));
  EXPECT_EQ(limit->Symbol(), count->sibling);
  EXPECT_EQ(limit->Parent(), procedure);
  // The declaration is made on the first lookup and kept, so a second lookup in other letter case
  // returns the same object.
  EXPECT_EQ(procedure->FindMember(ZuString("limit")), limit);
  ZiDecl* local = procedure->FindMember(ZuString("Total"));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->Symbol(), total);
  EXPECT_EQ(procedure->FindMember(ZuString("Missing")), nullptr);
  // Two parameters exist but only Limit was asked for, so one declaration has been made: this
  // array holds those made so far, not the parameters of the symbol.
  EXPECT_EQ(procedure->Parameters().Count(), 1);
  EXPECT_EQ(procedure->Locals().Count(), 1);
  // The procedure's symbol takes its parameters and locals with it; their
  // declarations only borrowed them (the sanitizer build checks this).
}

TEST(ProcedureDecl, PublicUnlessItsModuleIsAClassModule) {
  // Declared before the program and the declarations because locals are destroyed in reverse
  // order, so the symbol is still there when they go.
  BiSymbol module{};
  module.kind = kSymbolModule;
  module.typeCode = kTypeObject;
  FixtureProgram program("P");
  auto* classModule = new FixtureModule("C", &program, &module);
  ZiProcedureDecl inClass(ZuString("M"), classModule);
  EXPECT_EQ(inClass.IsPublic(), 0);
  // The same module stops being a class module when its type code is no longer kTypeObject, and a
  // procedure made in it then is public.
  module.typeCode = 0;
  ZiProcedureDecl inStandard(ZuString("M"), classModule);
  EXPECT_EQ(inStandard.IsPublic(), 1);
}

// --- State, archive and hooks ----------------------------------------------

TEST_F(DeclObjectTest, SaveAndRestoreStateChangeNothing) {
  ZiVariableDecl* alpha = Variable(first_, "Alpha");
  // Both calls print a trace, and that trace is the evidence that ZiDecl's own versions ran; the
  // declaration itself must come through unchanged.
  testing::internal::CaptureStdout();
  EXPECT_EQ(alpha->SaveState(), 0);
  EXPECT_EQ(alpha->RestoreState(), 0);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("ZiDecl::SaveState not implemented yet"), std::string::npos);
  EXPECT_NE(trace.find("ZiDecl::RestoreState not implemented yet"), std::string::npos);
  EXPECT_STREQ(alpha->NameText(), "Alpha");
  EXPECT_EQ(alpha->IsActive(), 0);
}

TEST_F(DeclObjectTest, ArchiveOfAnOrdinaryDeclarationIsFatal) {
  ZiVariableDecl* alpha = Variable(first_, "Alpha");
  ZuPtrArray buffers;
  EXPECT_EXIT(alpha->Archive(buffers, 1), testing::ExitedWithCode(3), "Should not get called");
}

TEST_F(DeclObjectTest, HostHooksFallBackOnTheInterpreters) {
  ZiHostHooks interpreter;
  program_decl_->hooks.SetFallback(&interpreter);
  // The exit hook takes a number while the common hook type takes nothing, so it is stored through
  // a cast and must be cast back before it is called. The plus sign turns the lambda into a plain
  // function pointer.
  const ZiHostHook exitHook = reinterpret_cast<ZiHostHook>(+[](int32_t) {});
  const ZiHostHook endHook = +[] {};
  const ZiHostHook programEnd = +[] {};
  interpreter.Set(kHostHookExit, exitHook);
  interpreter.Set(kHostHookEnd, endHook);
  // Type 0 answers null quietly, as does a hook nobody has set, whereas type 4 at the end of the
  // test is fatal.
  EXPECT_EQ(GetHook(first_, 0), nullptr);
  EXPECT_EQ(GetHook(first_, kHostHookEnd), endHook);
  EXPECT_EQ(GetHook(first_, kHostHookExit), exitHook);
  EXPECT_EQ(GetHook(first_, kHostHookThird), nullptr);
  // A hook set on the program comes before the fallback's, and is found from either module.
  program_decl_->hooks.Set(kHostHookEnd, programEnd);
  EXPECT_EQ(GetHook(second_, kHostHookEnd), programEnd);
  EXPECT_EQ(GetHook(nullptr, kHostHookEnd), nullptr);
  EXPECT_EXIT(GetHook(first_, 4), testing::ExitedWithCode(3), "invalid hook type value");
}

TEST_F(DeclObjectTest, FindModuleAndProgram) {
  ZiVariableDecl* alpha = Variable(first_, "Alpha");
  EXPECT_EQ(alpha->FindModule(true), first_);
  EXPECT_EQ(first_->FindModule(true), first_);
  // The argument says whether the search may answer with the declaration it starts from. Above a
  // module there is only the program, so leaving the module itself out gives null.
  EXPECT_EQ(first_->FindModule(false), nullptr);
  EXPECT_EQ(alpha->FindProgram(), program_decl_.get());
  // The search through the program ignores letter case but passes over members that are not
  // public, so the same name is found only once the flag is set.
  EXPECT_EQ(program_decl_->FindPublicMember(ZuString("alpha")), nullptr);
  alpha->SetPublicFlag(1);
  EXPECT_EQ(program_decl_->FindPublicMember(ZuString("alpha")), alpha);
}

// --- ZuRefPtr ----------------------------------------------------------------

namespace {

// Reports its destruction through a flag owned by the test, which must outlive the object.
class CountedObject : public ZuRefObject {
public:
  explicit CountedObject(bool* destroyed) : destroyed_(destroyed) {}
  ~CountedObject() override { *destroyed_ = true; }

private:
  bool* destroyed_;
};

}  // namespace

// The count goes 1 for first, 2 with copy and 3 with assigned. Assigning an empty pointer gives
// one back, leaving 2; the end of the inner block leaves 1, and the end of the outer one deletes
// the object.
TEST(ZuRefPtr, HoldsOneReferenceEach) {
  bool destroyed = false;
  auto* object = new CountedObject(&destroyed);
  {
    ZuRefPtr first(object);
    EXPECT_EQ(object->References(), 1);
    {
      ZuRefPtr copy(first);
      ZuRefPtr assigned;
      EXPECT_EQ(assigned.Get(), nullptr);
      assigned = copy;
      EXPECT_EQ(object->References(), 3);
      assigned = ZuRefPtr();
      EXPECT_EQ(object->References(), 2);
    }
    EXPECT_EQ(object->References(), 1);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}
