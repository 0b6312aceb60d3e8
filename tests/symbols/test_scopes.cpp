/*
 * Checks how names resolve as scopes open and close: locals over module names, public names across
 * modules, class members, imported names and names hidden by an option. The tests enter a module,
 * declare symbols in it and then look names up again, comparing symbol pointers to tell reuse from
 * a new declaration. The current scope, the declaration context and one saved pair are shared
 * state, so the order of entering and restoring matters. Declaration hooks and engine services are
 * shared too, and the tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/zwbi_hooks.h"
#include "symtab_fixture.h"

namespace {

using ScopeTest = SymbolTablesTest;

TEST_F(ScopeTest, LocalHidesModuleNameUntilItsProcedureCloses) {
  BiSymbol* module = EnterModule("M");
  BiSymbol* moduleLevel = Declare("Count", kSymbolVariable, kStorageModule);
  EXPECT_EQ(moduleLevel->scopeLevel, kScopeModule);
  BiSymbol* procedure = Declare("Tally", kSymbolProcedure, kStorageNone);

  EnterDeclarationScope(procedure, kScopeProcedure);
  // Look-ups ignore case, so the three spellings of the name in this test meet the same two
  // symbols.
  EXPECT_EQ(Find("count"), moduleLevel) << "visible inside the procedure until hidden";
  BiSymbol* local = Declare("Count", kSymbolVariable, kStorageFrame);
  EXPECT_NE(local, moduleLevel);
  EXPECT_EQ(local->scopeLevel, kScopeProcedure);
  EXPECT_EQ(local->parent, procedure);
  EXPECT_EQ(local->module, module);
  EXPECT_EQ(Find("COUNT"), local);

  // The local leaves the name chains before it is freed, since a chain that still held it would
  // lead later look-ups into freed memory. Only then does the module become the scope again, and
  // its own Count is found.
  UnlinkScopeSymbols(procedure);
  FreeUnlinked(local);
  EnterDeclarationScope(module, kScopeModule);
  EXPECT_EQ(Find("Count"), moduleLevel);
}

TEST_F(ScopeTest, DeclaringAgainInTheSameScopeReusesTheSymbol) {
  BiSymbol* module = EnterModule("M");
  BiSymbol* first = Declare("Value", kSymbolVariable, kStorageModule);
  // Starts as a non-null pointer so that the null seen after the call proves that LookupName
  // cleared it. A null result there means an existing symbol was reused; otherwise it equals the
  // returned symbol.
  BiSymbol* created = first;
  EXPECT_EQ(LookupName("VALUE", nullptr, 0, true, &created), first);
  EXPECT_EQ(created, nullptr);

  BiSymbol* procedure = Declare("Work", kSymbolProcedure, kStorageNone);
  EnterDeclarationScope(procedure, kScopeProcedure);
  BiSymbol* local = LookupName("Value", nullptr, 0, true, &created);
  EXPECT_NE(local, first) << "a procedure declares its own";
  EXPECT_EQ(created, local);
  EXPECT_EQ(LookupName("Value", nullptr, 0, true, &created), local);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(LookupName("Work", nullptr, 0, true, &created), procedure) << "the scope itself";
  EXPECT_EQ(created, nullptr);
  (void)module;
}

TEST_F(ScopeTest, PublicNamesCrossModulesAndPrivateOnesDoNot) {
  BiSymbol* a = EnterModule("A");
  BiSymbol* publicA = Declare("Exported", kSymbolVariable, kStoragePublic);
  BiSymbol* privateA = Declare("Hidden", kSymbolVariable, kStorageModule);
  BiSymbol* undecided = Declare("Loose", kSymbolVariable, kStorageNone);
  RestoreCurrentScope();

  BiSymbol* b = EnterModule("B");
  EXPECT_EQ(Find("Exported"), publicA);
  EXPECT_EQ(Find("Hidden"), nullptr);
  EXPECT_EQ(Find("Loose"), undecided) << "storage class 0 is visible program-wide";
  // B is the current module here, yet the private name is found, because the module to search is
  // given explicitly. Find, which goes by the current scope, has just returned null for it.
  EXPECT_EQ(FindNameInModule(a, "Hidden"), privateA);
  EXPECT_EQ(FindNameInModule(b, "Hidden"), nullptr);

  // B's own name of the same spelling wins over A's public one.
  BiSymbol* own = Declare("Exported", kSymbolVariable, kStorageModule);
  EXPECT_NE(own, publicA);
  EXPECT_EQ(Find("Exported"), own);
  EXPECT_EQ(FindNameInModule(a, "Exported"), publicA);
  RestoreCurrentScope();

  // Another program sees neither.
  EnterModuleScope(("Other_" + program_).c_str(), "A");
  EXPECT_EQ(Find("Exported"), nullptr);
  EXPECT_EQ(Find("Loose"), nullptr);
}

TEST_F(ScopeTest, NamesOfAClassModuleBelongToItsClass) {
  BiSymbol* module = EnterModule("Widget");
  // The type code and the class symbol are set before Size is declared, because the declaration
  // reads them to choose the parent. The member then has the class as its parent but keeps the
  // module in its module field.
  module->typeCode = kTypeObject;
  BiSymbol* classSymbol = NewSymbol("Widget", kSymbolType);
  module->typeSymbol = classSymbol;
  BiSymbol* member = Declare("Size", kSymbolVariable, kStorageMember);
  EXPECT_EQ(member->parent, classSymbol);
  EXPECT_EQ(member->module, module);
  BiSymbol* created = member;
  EXPECT_EQ(LookupName("Size", nullptr, 0, true, &created), member);
  EXPECT_EQ(created, nullptr);

  // From the class symbol as scope, a member of its module is reused too.
  BiSymbol* byModule = NewSymbol("Colour", kSymbolVariable);
  // Built by hand because Declare would make the class the parent, and this case needs the module
  // there. The scope level has to be set before LinkNameInLevelOrder, which places the symbol by
  // it.
  byModule->parent = module;
  byModule->module = module;
  byModule->program = module->program;
  byModule->scopeLevel = kScopeModule;
  LinkNameInLevelOrder(byModule);
  classSymbol->parent = module;
  EnterDeclarationScope(classSymbol, kScopeModule);
  EXPECT_EQ(LookupName("Colour", nullptr, 0, true, &created), byModule);
  EXPECT_EQ(created, nullptr);
}

TEST_F(ScopeTest, ProgramLevelNamesAreReusedFromTheDeclarationContext) {
  BiSymbol* a = EnterModule("A");
  BiSymbol* routine = Declare("External", kSymbolRoutine, kStorageNone);
  // The chain is kept in level order, so the symbol is taken out, given its new level and linked
  // in again. Changing the level in place would leave it at the wrong position.
  UnlinkName(routine);
  routine->scopeLevel = kScopeProgram;
  LinkNameInLevelOrder(routine);
  BiSymbol* created = nullptr;
  EXPECT_EQ(LookupNameInModule("External", 0, true, true, &created), routine);
  RestoreCurrentScope();

  EnterModule("B");
  // The fourth argument restricts program-level names to those of the current declaration context.
  // Without it, B finds A's routine; with it, B gets a new symbol. The unrestricted look-up runs
  // first, while the routine is still the one symbol of that name.
  EXPECT_EQ(LookupNameInModule("External", 0, true, false, &created), routine);
  EXPECT_EQ(created, nullptr);
  BiSymbol* restricted = LookupNameInModule("External", 0, true, true, &created);
  EXPECT_NE(restricted, routine) << "restricted to module A's program-level names";
  EXPECT_EQ(created, restricted);
  (void)a;
}

// Extension names disappear under Option Compatibility Strict.
TEST_F(ScopeTest, StrictHidesTheExtensionNames) {
  const char* extensions[] = {"Class", "Property", "ReadOnly", "WriteOnly", "CVErr", "IsError",
                              "TypeName", "EXEC", "SQL", "END_EXEC", "Public"};
  BiSymbol* module = EnterModule("M");
  // Finding the names first shows that the nulls after the directive come from the option and not
  // from names that were missing all along.
  for (const char* name : extensions) EXPECT_NE(Find(name), nullptr) << name;
  ASSERT_TRUE(ParseOptionDirective(module, "Option Compatibility Strict"));
  for (const char* name : extensions) EXPECT_EQ(Find(name), nullptr) << name;
  EXPECT_NE(Find("Private"), nullptr) << "not an extension";
  EXPECT_NE(Find("Len"), nullptr);
  RestoreCurrentScope();

  BiSymbol* relaxed = EnterModule("Relaxed");
  EXPECT_NE(Find("Class"), nullptr) << "the option is per module";
  EXPECT_EQ(FindNameInModule(relaxed, "TypeName"), Find("TypeName"));
}

// Names imported from a class library answer only to that owner; without
// an owner, the broker's constant look-up may name it.
TEST_F(ScopeTest, ImportedNamesAnswerToTheirOwner) {
  // Its address serves as an owner to compare with; the test doesn't read through the pointer.
  // Being static, it can also be used by the adapter lambda below, which captures nothing.
  static int library = 0;
  auto* owner = reinterpret_cast<ZuRefObject*>(&library);
  BiSymbol* module = EnterModule("M");
  BiSymbol* created = nullptr;
  BiSymbol* imported = LookupName("vbRed", owner, 0, true, &created);
  ASSERT_EQ(imported, created);
  EXPECT_EQ(imported->registryOwner, owner);
  EXPECT_EQ(LookupName("vbRed", owner, 0, false, nullptr), imported);
  EXPECT_EQ(Find("vbRed"), nullptr);

  static std::vector<std::string> asked;
  asked.clear();
  // Starts from a copy of the current services and replaces one entry, so the others keep working.
  // The old set is put back at the end of the test, or later tests would still call this adapter.
  ZuEngineServices services = ZuGetEngineServices();
  services.constantAdapter = [](ZiDecl*, const char* name) -> ZuRefObject* {
    asked.push_back(name);
    return std::string(name) == "vbRed" ? reinterpret_cast<ZuRefObject*>(&library) : nullptr;
  };
  ZuEngineServices previous = ZuSetEngineServices(services);
  EXPECT_EQ(Find("vbRed"), imported);
  EXPECT_EQ(Find("vbBlue"), nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"vbRed", "vbBlue"}));
  // Declaring a name the broker publishes declares it for that owner.
  BiSymbol* again = LookupName("vbRed", nullptr, 0, true, &created);
  EXPECT_EQ(again, imported);
  ZuSetEngineServices(previous);
  (void)module;
}

TEST_F(ScopeTest, ModuleLevelDeclarationsAreAnnouncedOnce) {
  static std::vector<BiSymbol*> announced;
  announced.clear();
  SetDeclarationHooks([](const char*, BiSymbol* symbol) { announced.push_back(symbol); }, nullptr);
  BiSymbol* module = EnterModule("M");
  BiSymbol* variable = Declare("Announced", kSymbolVariable, kStorageModule);
  EXPECT_EQ(announced, std::vector<BiSymbol*>{variable});
  EXPECT_TRUE(variable->flags & kFlagDeclaredToHost) << "the hook left the mark";
  // A look-up that may declare but finds the symbol already there must not announce it again.
  LookupName("Announced", nullptr, 0, true, nullptr);
  EXPECT_EQ(announced.size(), 1u);

  BiSymbol* procedure = Declare("Work", kSymbolProcedure, kStorageNone);
  EnterDeclarationScope(procedure, kScopeProcedure);
  Declare("LocalOne", kSymbolVariable, kStorageFrame);
  // The two are the variable and the procedure; LocalOne, declared inside the procedure, adds
  // nothing.
  EXPECT_EQ(announced.size(), 2u) << "locals are not announced";

  EnterDeclarationScope(module, kScopeModule);
  // Returns the earlier setting, which is put back right after Quiet is declared, so the silence
  // covers that one declaration.
  bool previous = SuppressDeclarationHook(true);
  Declare("Quiet", kSymbolVariable, kStorageModule);
  SuppressDeclarationHook(previous);
  EXPECT_EQ(announced.size(), 2u);

  // Null brings the default hook back, which also stops the recording lambda from being called
  // after this test.
  SetDeclarationHooks(nullptr, nullptr);
  BiSymbol* plain = Declare("Plain", kSymbolVariable, kStorageModule);
  EXPECT_FALSE(plain->flags & kFlagDeclaredToHost) << "the default hook clears the mark";
}

TEST_F(ScopeTest, SetAndRestoreCurrentScopeKeepOneSavedPair) {
  BiSymbol* a = EnterModule("A");
  ScopeState& state = SymbolScopeState();
  EXPECT_EQ(state.currentScope, a);
  EXPECT_EQ(state.declarationContext, a);
  EXPECT_EQ(CurrentModule(), a);
  EXPECT_EQ(CurrentProgram(), a->program);
  EXPECT_EQ(state.savedScope, nullptr);

  BiSymbol* procedure = Declare("Work", kSymbolProcedure, kStorageNone);
  // Set to the procedure level on purpose, so that the next check can show SetCurrentScope putting
  // it back to module level. The state is held by reference, so it follows these calls.
  state.declarationLevel = kScopeProcedure;
  SetCurrentScope(procedure);
  EXPECT_EQ(state.declarationLevel, kScopeModule);
  EXPECT_EQ(state.savedScope, a);
  EXPECT_EQ(CurrentModule(), a) << "found through the parent chain";
  EXPECT_EQ(CurrentProgram(), a->program);
  RestoreCurrentScope();
  EXPECT_EQ(state.currentScope, a);
  EXPECT_EQ(state.declarationContext, a);
  // Restoring uses up the saved pair. There is one pair and no stack, so nested scope changes
  // can't be undone step by step.
  EXPECT_EQ(state.savedContext, nullptr);

  SetCurrentScope(nullptr);
  EXPECT_EQ(CurrentModule(), nullptr);
  EXPECT_EQ(CurrentProgram(), nullptr);
}

TEST_F(ScopeTest, EnterModuleScopeFindsOrMakesProgramAndModule) {
  EXPECT_EQ(FindProgramSymbol(program_.c_str(), false), nullptr);
  BiSymbol* a = EnterModule("A");
  BiSymbol* program = FindProgramSymbol(program_.c_str(), false);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->kind, kSymbolProgram);
  EXPECT_EQ(FirstProgramSymbol(), program);
  EXPECT_EQ(a->kind, kSymbolModule);
  EXPECT_EQ(a->scopeLevel, kScopeModule);
  EXPECT_EQ(a->parent, program);
  EXPECT_EQ(a->program, program);
  ASSERT_NE(a->kindWords.module.defTypes, nullptr);
  for (int letter = 0; letter < 26; ++letter) EXPECT_EQ(a->kindWords.module.defTypes[letter], 0);
  // The program's value counts its modules: 1 after A, still 1 when "a" enters the same module
  // again, and 2 after B.
  EXPECT_EQ(program->value, 1);
  RestoreCurrentScope();

  EXPECT_EQ(EnterModuleScope(program_.c_str(), "a"), a) << "names ignore case";
  EXPECT_EQ(program->value, 1);
  RestoreCurrentScope();
  BiSymbol* b = EnterModule("B");
  EXPECT_EQ(program->value, 2);
  // New modules go to the front of the list, so B comes first and its sibling is A.
  EXPECT_EQ(FirstModuleSymbol(), b);
  EXPECT_EQ(b->sibling, a);
  EXPECT_EQ(FindModuleSymbol(program, "B"), b);
  EXPECT_TRUE(ModuleNameExists(program, "b"));
  EXPECT_FALSE(ModuleNameExists(program, "C"));
  EXPECT_FALSE(ModuleNameExists(nullptr, "A"));
  EXPECT_EQ(FindProgramSymbol(program_.c_str(), true), program);

  int decl = 0;
  SetModuleDecl(b, reinterpret_cast<ZiDecl*>(&decl));
  SetProgramDecl(program, reinterpret_cast<ZiDecl*>(&decl));
  EXPECT_EQ(b->decl, reinterpret_cast<ZiDecl*>(&decl));
  EXPECT_EQ(program->decl, reinterpret_cast<ZiDecl*>(&decl));
}

TEST_F(ScopeTest, RemoveModuleSymbolLeavesItsScopeAndHandsItOver) {
  BiSymbol* a = EnterModule("A");
  RestoreCurrentScope();
  // Makes A current again so that entering B saves it. The saved context is what the removal of B
  // has to fall back on.
  SetCurrentScope(a);
  BiSymbol* b = EnterModule("B");
  ASSERT_EQ(SymbolScopeState().savedContext, a);
  // The list may already hold modules from earlier, so the test compares against its size before
  // the removal.
  size_t before = DestroyedModules().size();
  RemoveModuleSymbol(b);
  EXPECT_EQ(SymbolScopeState().currentScope, a) << "the saved context becomes current";
  EXPECT_NE(SymbolScopeState().declarationContext, b);
  EXPECT_EQ(FirstModuleSymbol(), a);
  EXPECT_FALSE(ModuleNameExists(a->program, "B"));
  ASSERT_EQ(DestroyedModules().size(), before + 1);
  // The removed module is handed to this list and not simply dropped; the test compares its
  // pointer without reading through it.
  EXPECT_EQ(DestroyedModules().back(), b);

  // A is the current scope now and no module is left to fall back on, so the scope pointers must
  // become null and not keep pointing at A.
  RemoveModuleSymbol(a);
  EXPECT_EQ(SymbolScopeState().currentScope, nullptr);
  EXPECT_EQ(SymbolScopeState().declarationContext, nullptr);
  EXPECT_EQ(SymbolScopeState().savedContext, nullptr);
}

}  // namespace
