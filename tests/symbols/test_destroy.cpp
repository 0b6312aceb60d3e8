/*
 * Builds small symbol trees by hand, destroys them, and checks that no table, list, number or
 * scope pointer still reaches them. A typical test enters a module, hangs symbols and heap blocks
 * on it, then calls DestroySymbol on one symbol or RemoveModuleSymbol on the whole module. Numbers
 * and declaration pointers needed for the checks are saved first, because the symbols cannot be
 * read afterwards. The fixture supplies the other half of the evidence: Logged tells which hooks
 * ran, Detached lists the declaration objects in the order they were let go, and a block count
 * shows what was left behind. Removing the module is therefore part of the check and not just
 * cleanup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/bideplinks.h"
#include "symbols/zinterp_preload.h"
#include "teardown_fixture.h"

namespace {

using DestroyTest = TeardownTest;

// Gives the index of the first equal item, or items.size() when there is none. A missing item thus
// ranks behind all present ones: in a list of 4 it gets 4. Callers should check the list's size
// before comparing positions.
template <typename T>
size_t PositionOf(const std::vector<T>& items, const T& item) {
  return static_cast<size_t>(std::find(items.begin(), items.end(), item) - items.begin());
}

// A type of that name and program in the types table; other tests' types
// of the same name do not count.
bool IsTypeOf(const BiSymbol* program, const char* name) {
  // The bucket chain can also hold other names that hash alike, so the name is compared as well.
  // The program is compared by address and not followed, which lets a caller pass one that has
  // already been destroyed.
  for (BiSymbol* type = SymbolNameTables().types[NameBucket(name)]; type; type = type->next)
    if (type->program == program && NamesEqual(type->name, name)) return true;
  return false;
}

// Makes three separate heap blocks: the header, the words and the line records. The symbol that
// receives the result owns all three, so its teardown has to free the two arrays before the header
// that points to them.
CodeBlock* NewCodeBlock(int32_t words, int32_t lines) {
  auto* code = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
  code->code = static_cast<int32_t*>(ZuCalloc(words, sizeof(int32_t)));
  code->wordCount = words;
  code->lines = static_cast<LineRecord*>(ZuCalloc(lines, sizeof(LineRecord)));
  code->lineCount = lines;
  return code;
}

// Makes a String variable that the caller must hang on the procedure's locals or parameters.
// Nothing here enters it in a name table, so that list is the one way to reach it and to free it.
BiSymbol* NewFrameVariable(const char* name, BiSymbol* procedure) {
  BiSymbol* variable = NewSymbol(name, kSymbolVariable);
  variable->typeCode = kTypeString;
  variable->size = BuiltinTypeLayout(kTypeString).size;
  variable->storageClass = kStorageFrame;
  variable->scopeLevel = kScopeProcedure;
  variable->parent = procedure;
  variable->flags = kFlagDefined;
  return variable;
}

// A label's scope may be a procedure or the module itself, but the record goes into the module's
// table either way. Each label is two blocks, the record and its name, besides the shared table.
LabelRecord* AddLabel(BiSymbol* module, const char* name, BiSymbol* scope) {
  ModuleWords& words = module->kindWords.module;
  // The first label allocates the table. Nothing here makes it larger, so a module built with this
  // helper can take 16 labels at most.
  if (!words.labels) {
    words.labels = static_cast<LabelRecord**>(ZuCalloc(16, sizeof(LabelRecord*)));
    words.labelCapacity = 16;
  }
  auto* label = static_cast<LabelRecord*>(ZuCalloc(1, sizeof(LabelRecord)));
  label->name = ZuStrDup(name);
  label->scope = scope;
  words.labels[words.labelsInUse++] = label;
  return label;
}

// One module holding a symbol of every kind it can own, each with its
// parts allocated; removing the module must free every block.
TEST_F(DestroyTest, RemovingAModuleFreesEverythingItsSymbolsOwn) {
  BiSymbol* module = EnterModule("Everything");
  module->decl = FakeDecl();

  BiSymbol* text = ModuleVariable("Text", Type(kTypeString), kStoragePublic);
  // The storage holds just the BiString; its text is a block of its own. Teardown has to go by the
  // variable's type and release the text before it lets go of the storage.
  StorageOf<BiString>(text) = OwnedString("module text");
  text->decl = FakeDecl();
  BiSymbol* note = ModuleVariable("Note", Type(kTypeVariant));
  StorageOf<VARIANT>(note) = BstrVariant(u"note");
  BiSymbol* list = ModuleArray("List", Type(kTypeString), 3, false);
  // Text goes into the last of the three elements, so a teardown that looks at the first element
  // alone would leave a block behind.
  static_cast<BiString*>(StorageOf<ArrayDescriptor>(list).data)[2] = OwnedString("third");
  ModuleArray("Dynamic", Type(kTypeVariant), 0, true);

  BiSymbol* record = ModuleUserType("Record", {kTypeString, kTypeLong, kTypeVariant});
  record->decl = FakeDecl();
  BiSymbol* recordVariable = ModuleVariable("Rec", record);
  // The string is the record's first member, so writing at the start of the storage fills it. The
  // type's member list is what tells where strings lie in the storage, hence the variable has to
  // be cleared while its type still exists.
  StorageOf<BiString>(recordVariable) = OwnedString("in a record");

  BiSymbol* constant = Declare("Greeting", kSymbolConstant);
  constant->typeCode = kTypeString;
  *reinterpret_cast<BiString*>(constant->kindWords.constant.value) = OwnedString("hello");

  BiSymbol* procedure = Declare("Work", kSymbolProcedure);
  procedure->flags |= kFlagDefined | kFlagEventOrParameterList;
  procedure->decl = FakeDecl();
  ProcedureWords& words = procedure->kindWords.procedure;
  words.code = NewCodeBlock(8, 2);
  words.handlerObjectName = ZuStrDup("Button");
  words.handlerEventName = ZuStrDup("Click");
  words.locals = NewFrameVariable("local", procedure);
  words.parameters = NewFrameVariable("parameter", procedure);
  // Any pointer that is not null will do here. There is no cache entry behind it, so the hook that
  // logs "cache Work" must not read or free it.
  procedure->callCache = reinterpret_cast<CallCacheEntry*>(&words);
  AddLabel(module, "Again", procedure);
  AddLabel(module, "Outside", module);
  // A dependency is two records, one on the user's uses list and one on the used symbol's usedBy
  // list. Both are entered by hand, and both must be gone when either symbol is freed.
  ASSERT_EQ(AddUsesLink(procedure, text), 0);
  ASSERT_EQ(AddUsedByLink(text, procedure), 0);

  // Both numbers must be taken before the removal, since the symbols they are read from do not
  // survive it.
  const int32_t procedureNumber = SymbolObjectNumber(procedure);
  const auto textStorage = static_cast<int32_t>(text->kindWords.variable.storageNumber);
  // Shows that the number does lead to the storage now. Without this, the null expected after the
  // removal could also mean that the number was never registered.
  ASSERT_EQ(ObjectStorage(textStorage), text->kindWords.variable.storage);

  RemoveModuleSymbol(module);

  EXPECT_EQ(FindModuleSymbol(Program(), "Everything"), nullptr);
  EXPECT_EQ(ListedProgram(), nullptr) << "the program goes with its only module";
  for (const char* name : {"Text", "Note", "List", "Dynamic", "Rec", "Greeting", "Work"})
    EXPECT_EQ(FindNameInModule(nullptr, name), nullptr) << name;
  EXPECT_FALSE(IsTypeOf(Program(), "Record"));
  EXPECT_EQ(ObjectSymbol(procedureNumber), nullptr);
  EXPECT_EQ(ObjectStorage(textStorage), nullptr);
  for (const char* entry : {"cache Work", "plans Work", "breakpoints Work"})
    EXPECT_TRUE(Logged(entry)) << entry;
  // Four symbols were given a declaration object above: the module, Text, Record and Work.
  EXPECT_EQ(Detached().size(), 4u);
}

TEST_F(DestroyTest, VariablesAreDetachedBeforeTheirTypesAndProcedures) {
  BiSymbol* module = EnterModule("Order");
  ZiDecl* moduleDecl = FakeDecl();
  module->decl = moduleDecl;
  // The type and the procedure are made before the variable, yet the variable must be detached
  // first. The expected order therefore cannot come about by simply following the order of
  // creation.
  BiSymbol* record = ModuleUserType("Shape", {kTypeString});
  ZiDecl* typeDecl = FakeDecl();
  record->decl = typeDecl;
  BiSymbol* procedure = Declare("Draw", kSymbolProcedure);
  ZiDecl* procedureDecl = FakeDecl();
  procedure->decl = procedureDecl;
  BiSymbol* variable = ModuleVariable("Current", record);
  ZiDecl* variableDecl = FakeDecl();
  variable->decl = variableDecl;
  StorageOf<BiString>(variable) = OwnedString("square");

  RemoveModuleSymbol(module);

  const std::vector<ZiDecl*>& detached = Detached();
  // The size is checked first because front() and back() need a list that is not empty, and
  // because PositionOf would rank a missing object last and let the comparisons below pass.
  ASSERT_EQ(detached.size(), 4u);
  EXPECT_EQ(detached.front(), variableDecl);
  EXPECT_LT(PositionOf(detached, variableDecl), PositionOf(detached, typeDecl));
  EXPECT_LT(PositionOf(detached, variableDecl), PositionOf(detached, procedureDecl));
  // The variable is first and the module last. The type and the procedure fill the two places
  // between, and their order relative to each other is left open.
  EXPECT_EQ(detached.back(), moduleDecl);
}

TEST_F(DestroyTest, AClassGoesWithItsMembersBasesAndObjectReferences) {
  BiSymbol* module = EnterModule("Shapes");
  BiSymbol* base = ModuleType("Base", kTypeObject);
  BiSymbol* shape = ModuleType("Shape", kTypeObject);
  TypeWords& words = shape->kindWords.type;
  BiSymbol* field = NewSymbol("field", kSymbolVariable);
  field->parent = shape;
  field->storageClass = kStorageMember;
  words.memberVariables = field;
  BiSymbol* method = NewSymbol("Area", kSymbolProcedure);
  method->parent = shape;
  words.methods = method;
  BiSymbol* property = NewSymbol("Name", kSymbolProperty);
  property->parent = shape;
  // The accessors get no parent and stand on no list of the class. The property's two fields are
  // the way to them, so they have to be freed along with the property.
  property->kindWords.property.getAccessor = NewSymbol("Name", kSymbolProcedure);
  property->kindWords.property.letAccessor = NewSymbol("Name", kSymbolProcedure);
  words.properties = property;
  // The constructor has a field of its own and is not on the methods list, so walking that list
  // does not reach it.
  words.constructor = NewSymbol("_new", kSymbolProcedure);
  words.constructor->parent = shape;
  BaseClassEntry* entry = AddBaseClass(shape, base, true, nullptr);
  ASSERT_NE(entry, nullptr);
  // The expression and the registry binding below are marker pointers that just must not be null.
  // They point at the base entry itself, so the hooks that log "free tree" and "unbind Shape" must
  // not follow or free them.
  entry->expression = reinterpret_cast<ParseNode*>(entry);
  shape->registryBinding = reinterpret_cast<RegistryBinding*>(entry);

  RemoveModuleSymbol(module);

  EXPECT_FALSE(IsTypeOf(Program(), "Shape"));
  EXPECT_FALSE(IsTypeOf(Program(), "Base"));
  for (const char* logged : {"refs Shape", "refs Base", "unbind Shape", "free tree"})
    EXPECT_TRUE(Logged(logged)) << logged;
}

// A program outlives all but its last module. Going, it leaves no pointer
// to itself in the scope state and takes its declaration object and its
// blocks with it (the fixture counts them).
TEST_F(DestroyTest, AProgramGoesWithItsLastModule) {
  BiSymbol* first = EnterModule("First");
  BiSymbol* second = EnterModule("Second");
  BiSymbol* program = Program();
  ZiDecl* programDecl = FakeDecl();
  program->decl = programDecl;

  RemoveModuleSymbol(first);
  ASSERT_EQ(ListedProgram(), program);
  // The program's value counts its modules here: two were entered, one is removed, 1 is left.
  EXPECT_EQ(program->value, 1);
  // The modules have no declaration objects in this test, so an entry here could only be the
  // program's, let go too early.
  EXPECT_TRUE(Detached().empty());

  ScopeState& scope = SymbolScopeState();
  // All four pointers are aimed at the program, so that one left uncleared would show up below.
  // The variable is a reference to the live scope state, and the checks read what the removal
  // wrote there.
  scope = {program, program, kScopeModule, program, program};
  RemoveModuleSymbol(second);
  EXPECT_EQ(ListedProgram(), nullptr);
  EXPECT_EQ(scope.currentScope, nullptr);
  EXPECT_EQ(scope.declarationContext, nullptr);
  EXPECT_EQ(scope.savedContext, nullptr);
  EXPECT_EQ(scope.savedScope, nullptr);
  EXPECT_EQ(Detached(), std::vector<ZiDecl*>{programDecl});
  // The fixture's program carries the test's name, so renaming the test changes this entry too.
  EXPECT_TRUE(Logged("refs Program_AProgramGoesWithItsLastModule"));
}

// An external type of the module outlives it; it only forgets the module.
TEST_F(DestroyTest, ExternalTypesOnlyLoseTheirModule) {
  BiSymbol* module = EnterModule("Imports");
  BiSymbol* imported = ModuleType("Imported", kTypeObject);
  imported->flags |= kFlagExternal;
  RemoveModuleSymbol(module);
  ASSERT_TRUE(IsTypeOf(Program(), "Imported"));
  EXPECT_EQ(imported->parent, nullptr);
  // No module owns the type any more, so nothing else in this test would free it.
  DestroySymbol(imported);
  EXPECT_FALSE(IsTypeOf(Program(), "Imported"));
}

TEST_F(DestroyTest, MembersLeaveTheirClassAndAnEmptyClassKeepsItsBaseReferences) {
  BiSymbol* module = EnterModule("Members");
  BiSymbol* base = ModuleType("Base", kTypeObject);
  BiSymbol* shape = ModuleType("Shape", kTypeObject);
  ASSERT_NE(AddBaseClass(shape, base, true, nullptr), nullptr);
  TypeWords& words = shape->kindWords.type;
  BiSymbol* field = NewSymbol("field", kSymbolVariable);
  field->parent = shape;
  field->storageClass = kStorageMember;
  words.memberVariables = field;
  // A value that does not follow from the layout, so the check below can tell a recomputed size
  // from one left untouched.
  words.instanceSize = 64;
  BiSymbol* method = NewSymbol("Area", kSymbolProcedure);
  method->parent = shape;
  words.methods = method;
  BiSymbol* destructor = NewSymbol("Delete", kSymbolProcedure);
  destructor->parent = shape;
  words.destructor = destructor;

  // These symbols are destroyed one at a time while the class lives on, so each has to be taken
  // out of the class's field or list as well as freed. Otherwise removing the module would reach
  // it a second time.
  DestroySymbol(field);
  EXPECT_EQ(words.memberVariables, nullptr);
  // With its last member variable gone, the class still needs room for the pointer to its base.
  // The size becomes the end of that pointer: with the base at offset 8 and a pointer of 8 bytes,
  // for example, it would be 16.
  EXPECT_EQ(words.instanceSize, shape->bases->offset + kPointerLayout.size);
  DestroySymbol(method);
  EXPECT_EQ(words.methods, nullptr);
  DestroySymbol(destructor);
  EXPECT_EQ(words.destructor, nullptr);
  RemoveModuleSymbol(module);
}

// The form variable of a form module belongs to the module, not its class.
TEST_F(DestroyTest, AFormModulesFormVariableStaysInItsClass) {
  BiSymbol* module = EnterModule("FormModule");
  BiSymbol* form = ModuleType("FormClass", kTypeObject);
  module->typeCode = kTypeObject;
  module->typeSymbol = form;
  BiSymbol* formVariable = Declare("FormModule", kSymbolVariable);
  formVariable->storageClass = kStoragePublic;
  formVariable->flags |= kFlagAutoFormVariable;
  // The variable stands on the class's member list while its parent is the module. Teardown goes
  // by the parent, which is why the module's formVariable is cleared and the class's list is not.
  formVariable->parent = module;
  form->kindWords.type.memberVariables = formVariable;
  module->kindWords.module.formVariable = formVariable;
  DestroySymbol(formVariable);
  // This compares addresses only; the symbol has been destroyed and must not be read.
  EXPECT_EQ(form->kindWords.type.memberVariables, formVariable);
  EXPECT_EQ(module->kindWords.module.formVariable, nullptr);
  // The list head is cleared by hand, because removing the module destroys the class, and that
  // would walk to the destroyed symbol.
  form->kindWords.type.memberVariables = nullptr;
  RemoveModuleSymbol(module);
}

// A local still bound in the name table only leaves the table and its
// declaration object; the list that owns it frees it.
TEST_F(DestroyTest, ALocalIsUnboundFirstAndFreedByItsList) {
  BiSymbol* module = EnterModule("Locals");
  BiSymbol* procedure = Declare("Run", kSymbolProcedure);
  procedure->flags |= kFlagDefined;
  ScopeState& scope = SymbolScopeState();
  // Declare uses the current scope and level, so both are switched to the procedure for this one
  // declaration. They are set back at once, to let the rest run at module level.
  scope.currentScope = procedure;
  scope.declarationLevel = kScopeProcedure;
  BiSymbol* local = Declare("counter", kSymbolVariable);
  scope.currentScope = module;
  scope.declarationLevel = kScopeModule;
  local->flags |= kFlagLocal;
  local->decl = FakeDecl();
  procedure->kindWords.procedure.locals = local;

  // This first call takes the local out of the name table and clears kFlagLocal, but does not free
  // it. That is why its fields may still be read below.
  DestroySymbol(local);
  EXPECT_EQ(local->flags & kFlagLocal, 0u);
  EXPECT_EQ(local->decl, nullptr);
  EXPECT_EQ(Detached().size(), 1u);
  for (BiSymbol* entry = SymbolNameTables().others[NameBucket("counter")]; entry;
       entry = entry->next)
    EXPECT_NE(entry, local);
  // The procedure's locals field still points at the local, so it is freed here, together with the
  // procedure.
  RemoveModuleSymbol(module);
}

TEST_F(DestroyTest, ASymbolTheDeclarationHookHoldsIsLeftAlone) {
  BiSymbol* module = EnterModule("Held");
  BiSymbol* held = Declare("Held", kSymbolConstant);
  held->flags |= kFlagDeclaredToHost;
  DestroySymbol(held);
  EXPECT_EQ(FindNameInModule(nullptr, "Held"), held);
  // While the flag is set, destroying the constant does nothing. It must be cleared before the
  // module goes, or the constant would be passed over again.
  held->flags &= ~kFlagDeclaredToHost;
  RemoveModuleSymbol(module);
}

// Directive records undo their directive in their module.
TEST_F(DestroyTest, DirectiveRecordsUndoTheirDirectives) {
  struct Case {
    int32_t directive;
    uint32_t optionBefore;
    uint32_t optionAfter;
  };
  BiSymbol* module = EnterModule("Directives");
  ModuleWords& words = module->kindWords.module;
  // Starting with all four options set shows that a directive clears its own bit and no other.
  // Undoing Option Base, for example, takes away kOptionBaseOne and leaves kOptionBaseGiven set.
  const uint32_t all = kOptionExplicit | kOptionCompareText | kOptionBaseOne | kOptionBaseGiven;
  for (const Case& c : {Case{kDirectiveOptionCompare, all, all & ~kOptionCompareText},
                        Case{kDirectiveOptionBase, all, all & ~kOptionBaseOne},
                        Case{kDirectiveOptionExplicit, all, all & ~kOptionExplicit}}) {
    words.optionFlags = c.optionBefore;
    BiSymbol* record = Declare("directive", kSymbolCodeBlock);
    record->kindWords.codeBlock.directiveKind = c.directive;
    DestroySymbol(record);
    EXPECT_EQ(words.optionFlags, c.optionAfter) << c.directive;
  }
  // All 26 letters start as Long. The mask below has bits 0 and 25 set, so undoing the directive
  // zeroes entries 0 and 25, while entry 1 keeps kTypeLong.
  for (int32_t letter = 0; letter < 26; ++letter) words.defTypes[letter] = kTypeLong;
  BiSymbol* defType = Declare("DefLng", kSymbolCodeBlock);
  defType->kindWords.codeBlock.directiveKind = kDirectiveDefType;
  defType->kindWords.codeBlock.letterMask = (1u << 0) | (1u << 25);  // A and Z
  DestroySymbol(defType);
  EXPECT_EQ(words.defTypes[0], 0);
  EXPECT_EQ(words.defTypes[1], kTypeLong);
  EXPECT_EQ(words.defTypes[25], 0);
  BiSymbol* initializer = Declare("$gCtor1", kSymbolCodeBlock);
  initializer->typeCode = kTypeLong;
  // Nothing is asserted about this record. Whether its code block was freed shows in the fixture's
  // count of blocks.
  initializer->kindWords.codeBlock.code = NewCodeBlock(4, 1);
  DestroySymbol(initializer);
  RemoveModuleSymbol(module);
}

TEST_F(DestroyTest, AnUnknownDirectiveOrKindIsAnInternalError) {
  BiSymbol* directive = NewSymbol("odd", kSymbolCodeBlock);
  directive->kindWords.codeBlock.directiveKind = 9;
  BiSymbol* keyword = NewSymbol("keyword", kSymbolKeyword);
  for (BiSymbol* symbol : {directive, keyword}) {
    ZuEngineModeGuard mode(EngineModeCompile);
    // The current services are copied and two hooks replaced, so the others keep working. The
    // previous set is put back at the end of each turn, or later tests would run with these hooks.
    ZuEngineServices services = ZuGetEngineServices();
    services.errorPosition = [](BiSourcePosition* position) {
      *position = {1, 1, 0};
      return true;
    };
    // The hook is handed the message text and has to free it.
    services.errorHook = [](ZiDecl*, int32_t, char* text, uint16_t, uint16_t, uint16_t) {
      ZuFree(text);
    };
    const ZuEngineServices previous = ZuSetEngineServices(services);
    EXPECT_THROW(DestroySymbol(symbol), ZuCompileAbandon) << symbol->name;
    ZuSetEngineServices(previous);
    // The exception ends the destruction before the symbol is freed, so the test releases the name
    // and the symbol itself. Nothing else is attached to either one.
    ZuFree(symbol->name);
    ZuFree(symbol);
  }
  // Reporting the errors leaves a format buffer allocated; it is released here so that it does not
  // remain as a block of this test.
  FreeErrorFormatBuffer();
}

// Link records are unlinked from both sides, and the lists that remain
// keep their last-record pointer right for later appends.
TEST_F(DestroyTest, DependencyLinksAreRemovedFromBothSides) {
  BiSymbol* a = NewSymbol("a", kSymbolConstant);
  BiSymbol* b = NewSymbol("b", kSymbolConstant);
  BiSymbol* c = NewSymbol("c", kSymbolConstant);
  BiSymbol* d = NewSymbol("d", kSymbolConstant);
  // Gives b the users a, c and d, in that order. Below, b also becomes a user of a, so that
  // removing a has to clear a record from both of b's lists.
  for (BiSymbol* user : {a, c, d}) {
    AddUsesLink(user, b);
    AddUsedByLink(b, user);
  }
  AddUsesLink(b, a);
  AddUsedByLink(a, b);
  RemoveDependencyLinks(d);  // the last of b's users
  RemoveDependencyLinks(a);  // the first, and one b uses
  EXPECT_EQ(b->uses, nullptr);
  ASSERT_NE(b->usedBy, nullptr);
  EXPECT_EQ(b->usedBy->symbol, c);
  // The first record of a list holds the pointer to its last. Taking d off the end leaves a, c
  // with c as last; taking a off the front makes c the first, so c must now carry the pointer, and
  // it points to itself.
  EXPECT_EQ(b->usedBy->last, b->usedBy);
  AddUsedByLink(b, a);
  AddUsesLink(a, b);
  // The new record must land behind c. A stale last pointer would have attached it to a record
  // already freed.
  EXPECT_EQ(b->usedBy->next->symbol, a);
  EXPECT_EQ(b->usedBy->last->symbol, a);
  // Links go before the symbol is freed, so no later turn of the loop meets a record that names a
  // freed symbol.
  for (BiSymbol* symbol : {a, b, c, d}) {
    RemoveDependencyLinks(symbol);
    EXPECT_EQ(symbol->uses, nullptr);
    EXPECT_EQ(symbol->usedBy, nullptr);
    ZuFree(symbol->name);
    ZuFree(symbol);
  }
}

// A program variable the compiler declared for a name only this procedure
// used goes with the procedure; one that others use stays.
TEST_F(DestroyTest, AProcedureTakesItsOwnImplicitVariablesWithIt) {
  BiSymbol* module = EnterModule("Implicit");
  BiSymbol* procedure = Declare("Work", kSymbolProcedure);
  BiSymbol* other = Declare("Other", kSymbolProcedure);
  procedure->flags |= kFlagDefined;
  BiSymbol* own = NewSymbol("own", kSymbolVariable);
  BiSymbol* shared = NewSymbol("shared", kSymbolVariable);
  for (BiSymbol* variable : {own, shared}) {
    variable->flags = kFlagDeclaredOnly | kFlagDefined;
    variable->storageClass = kStoragePublic;
    variable->scopeLevel = kScopeProgram;
    variable->program = Program();
    // NewSymbol does not enter the name in a table, so it is linked here; the lookups at the end
    // depend on it.
    LinkNameInLevelOrder(variable);
    AddUsesLink(procedure, variable);
    AddUsedByLink(variable, procedure);
  }
  // The second user is what saves this variable. When the procedure goes, own has no users left
  // and goes too, while shared still has one. Only the usedBy half is entered, so Other holds no
  // record pointing back.
  AddUsedByLink(shared, other);
  DestroySymbol(procedure);
  EXPECT_EQ(FindNameInModule(nullptr, "own"), nullptr);
  ASSERT_EQ(FindNameInModule(nullptr, "shared"), shared);
  EXPECT_EQ(shared->usedBy->symbol, other);
  EXPECT_EQ(shared->usedBy->next, nullptr);
  DestroySymbol(shared);
  RemoveModuleSymbol(module);
}

TEST_F(DestroyTest, DeclaredRoutinesAndNativeProceduresReleaseTheirBindings) {
  BiSymbol* module = EnterModule("Natives");
  BiSymbol* routine = Declare("Beep", kSymbolRoutine);
  routine->flags |= kFlagExternal;
  RoutineWords& routineWords = routine->kindWords.routine;
  routineWords.libraryName = ZuStrDup("kernel32");
  routineWords.aliasName = ZuStrDup("MessageBeep");
  routineWords.externalBinding = ZuCalloc(1, 32);
  routineWords.parameters = NewSymbol("tone", kSymbolVariable);
  BiSymbol* native = Declare("Invoke", kSymbolNative);
  native->flags |= kFlagDefined;
  native->callCache = reinterpret_cast<CallCacheEntry*>(native);
  // Just the address is used, as a stand for a native entry point; nothing calls it. Being static,
  // it stays valid for as long as its number could be looked up.
  static int entry;
  const int32_t entryNumber = ObjectNumber(&entry, kObjectEntry, true);
  native->kindWords.native.entry = &entry;
  native->kindWords.native.entryNumber = entryNumber;
  native->kindWords.native.parameters = NewSymbol("target", kSymbolVariable);
  RemoveModuleSymbol(module);
  EXPECT_TRUE(Logged("binding Beep"));
  EXPECT_TRUE(Logged("cache Invoke"));
  EXPECT_EQ(ObjectEntry(entryNumber), nullptr);
}

// In the preload pass a type that other modules' variables use survives
// as an empty class of the same name: the variables lose their values and
// their type, a "$Tmp" temporary takes the old contents and is freed.
TEST_F(DestroyTest, PreloadKeepsAUsedTypeAsAFreshClassOfTheSameName) {
  BiSymbol* owner = EnterModule("Owner");
  BiSymbol* point = ModuleUserType("Point", {kTypeString, kTypeLong});
  ZiDecl* pointDecl = FakeDecl();
  point->decl = pointDecl;
  const int32_t number = SymbolObjectNumber(point);
  BiSymbol* user = EnterModule("User");
  BiSymbol* origin = ModuleVariable("Origin", point);
  StorageOf<BiString>(origin) = OwnedString("x");
  const auto storageNumber = static_cast<int32_t>(origin->kindWords.variable.storageNumber);
  {
    // The pass lasts until the closing brace, so it covers the removal of Owner and not the later
    // removal of User.
    PreloadPass preload;
    RemoveModuleSymbol(owner);
  }
  EXPECT_TRUE(Logged("unique $Tmp$Tmp"));
  ASSERT_TRUE(IsTypeOf(Program(), "Point"));
  EXPECT_EQ(std::string(point->name), "Point");
  EXPECT_EQ(point->kind, kSymbolType);
  EXPECT_EQ(point->typeCode, kTypeObject);
  EXPECT_EQ(point->typeSymbol, PredefinedTypeSymbol(kTypeObject));
  EXPECT_EQ(point->kindWords.type.typeMembers, nullptr);
  EXPECT_EQ(point->parent, nullptr);
  EXPECT_EQ(point->decl, nullptr);
  ASSERT_EQ(Detached().size(), 1u);  // the type's old declaration went with the temporary
  EXPECT_EQ(Detached()[0], pointDecl);
  // The type keeps both its address and its number, so whatever reaches it either way now finds
  // the empty class.
  EXPECT_EQ(ObjectSymbol(number), point);
  EXPECT_EQ(origin->typeSymbol, nullptr);
  EXPECT_EQ(origin->typeCode, 0);
  EXPECT_EQ(origin->kindWords.variable.storage, nullptr);
  EXPECT_EQ(ObjectStorage(storageNumber), nullptr);
  // The link to the variable survives although the variable no longer names the type.
  ASSERT_NE(point->usedBy, nullptr);
  EXPECT_EQ(point->usedBy->symbol, origin);

  // The last module takes the program with it, and the fresh class, which
  // no module owns, goes with the program.
  RemoveModuleSymbol(user);
  EXPECT_EQ(ObjectSymbol(number), nullptr);
}

TEST_F(DestroyTest, OutsideThePreloadPassAUsedTypeGoesAndItsUsersAreDetached) {
  BiSymbol* owner = EnterModule("Owner");
  BiSymbol* point = ModuleUserType("Point", {kTypeString});
  BiSymbol* user = EnterModule("User");
  BiSymbol* origin = ModuleVariable("Origin", point);
  StorageOf<BiString>(origin) = OwnedString("x");
  // The variable belongs to the other module and outlives the type. Its value has to be released,
  // its type cleared and its uses record dropped before the type is freed.
  RemoveModuleSymbol(owner);
  EXPECT_FALSE(IsTypeOf(Program(), "Point"));
  EXPECT_FALSE(Logged("unique $Tmp$Tmp"));
  EXPECT_EQ(origin->typeSymbol, nullptr);
  EXPECT_EQ(origin->uses, nullptr);
  RemoveModuleSymbol(user);
}

// A program torn down with its types: its registry imports, its types and
// the interpreter's records of its objects go; the registry forgets the
// type names.
TEST_F(DestroyTest, AProgramTornDownTakesItsImportsAndTypes) {
  BiSymbol* program = NewSymbol("Detached", kSymbolProgram);
  BiSymbol* import = NewSymbol("RegistryConstant", kSymbolVariable);
  import->program = program;
  import->storageClass = kStorageModule;
  import->flags = kFlagExternal | kFlagDefined;
  import->scopeLevel = kScopeModule;
  // Linked by hand with the program set but no owning module, so the program's own teardown has to
  // find it in the name table.
  LinkNameInLevelOrder(import);
  BiSymbol* type = NewSymbol("ProgramType", kSymbolType);
  type->program = program;
  type->typeCode = kTypeUserType;
  RelinkName(type);
  {
    // Tearing down the types is tied to this guard's scope, so the program must be destroyed
    // before the closing brace.
    TypeTeardown teardown;
    DestroySymbol(program);
  }
  // The program is gone by now; its address serves for comparison and is not followed.
  EXPECT_FALSE(IsTypeOf(program, "ProgramType"));
  EXPECT_EQ(FindNameInModule(nullptr, "RegistryConstant"), nullptr);
  for (const char* logged : {"refs Detached", "forget ProgramType"})
    EXPECT_TRUE(Logged(logged)) << logged;
}

}  // namespace
