/*
 * Builds small procedures, properties, types and native declarations, then checks frame offsets,
 * parameter counts, cleanup tables and name lookup against them. The fixtures extend
 * DeclarationTest, whose NewSymbol supplies bare symbols to fill in by hand, while Declare also
 * enters a name in the current scope. Locals are pushed on the front of the procedure's list
 * through their sibling links, and ReverseList, FindListMemberByName and BuildLocalCleanupTable
 * all work from that list, so its order shows in their results. The scope tests depend on call
 * order: a procedure's names are linked while its scope is open, taken out by CloseProcedureScope
 * and put back by ReopenProcedureScope. The native tests go through DeclareProcedure and
 * DeclareParameter, which place a symbol by its role and owner.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "layout_fixture.h"
#include "symbols/bilist.h"
#include "symbols/biproc.h"
#include "symbols/biproccleanup.h"
#include "symbols/biprocdecl.h"
#include "symbols/biprocscope.h"
#include "symbols/biresolveclass.h"
#include "symbols/birestorebinding.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"

namespace {

// Lays out the frame of one procedure. A slot is placed after those already there and frameSize
// grows with it, so the order of calls in a test is the order of the frame.
class FrameTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    // The procedure returns a Double, so its result slot needs eight bytes aligned to eight.
    procedure_ = NewSymbol(kSymbolProcedure, kTypeDouble, TypeSize(kTypeDouble));
  }

  BiSymbol* Local(int32_t typeCode, int32_t size) {
    BiSymbol* local = NewSymbol(kSymbolVariable, typeCode, size);
    // The first flag marks a parameter and the second the procedure's own result; with both false
    // the symbol is a plain local.
    AllocateFrameSlot(local, procedure_, false, false);
    return local;
  }
  BiSymbol* Local(int32_t typeCode) { return Local(typeCode, TypeSize(typeCode)); }
  BiSymbol* FixedString(int32_t length) {
    BiSymbol* local = NewSymbol(kSymbolVariable, kTypeString, length);
    // Set before the slot is allocated, because the flag makes the slot length bytes long and
    // unaligned, where an ordinary String takes an aligned BiString cell.
    local->flags |= kFlagFixedString;
    AllocateFrameSlot(local, procedure_, false, false);
    return local;
  }

  static intptr_t Offset(const BiSymbol* symbol) { return symbol->kindWords.variable.offset; }
  intptr_t FrameSize() const { return procedure_->kindWords.procedure.frameSize; }

  BiSymbol* procedure_ = nullptr;
};

TEST_F(FrameTest, EightByteSlotIsAlignedToEight) {
  // A frame of 2 bytes, then a Double.
  struct Frame {
    int16_t first;
    double d;
  };
  procedure_->kindWords.procedure.frameSize = 2;
  BiSymbol* d = Local(kTypeDouble);
  // The 2 bytes in use are rounded up to 8 for the Double, and its own 8 bytes bring the frame to
  // 16, just as in the struct.
  EXPECT_EQ(Offset(d), static_cast<intptr_t>(offsetof(Frame, d)));
  EXPECT_EQ(FrameSize(), static_cast<intptr_t>(sizeof(Frame)));
}

TEST_F(FrameTest, OneByteSlotIsNotAligned) {
  // A frame of 3 bytes, then a String * 1 and an Integer.
  procedure_->kindWords.procedure.frameSize = 3;
  BiSymbol* c = FixedString(1);
  BiSymbol* i = Local(kTypeInteger);
  // The string takes byte 3 as it is. The next free byte, 4, is already even, so the Integer goes
  // there and ends the frame at 6. Aligning the string to 2 would have moved both.
  EXPECT_EQ(Offset(c), 3);
  EXPECT_EQ(Offset(i), 4);
  EXPECT_EQ(FrameSize(), 6);
}

TEST_F(FrameTest, SlotsLieAsTheMembersOfTheSameCStruct) {
  // The members stand in the order of the allocations below. integer starts at 0, the pointer at 8
  // and the result at 16; later offsets depend on the size of the descriptor, so the expected
  // values come from offsetof.
  struct Frame {
    int16_t integer;
    void* byReference;
    double result;
    ArrayDescriptor array;
    char fixed[3];
    int32_t longValue;
    VARIANT variant;
    BiString string;
  };
  BiSymbol* integer = NewSymbol(kSymbolVariable, kTypeInteger, TypeSize(kTypeInteger));
  AllocateFrameSlot(integer, procedure_, true, false);
  BiSymbol* byReference = NewSymbol(kSymbolVariable, kTypeDouble, TypeSize(kTypeDouble));
  byReference->flags |= kFlagByRef;
  AllocateFrameSlot(byReference, procedure_, true, false);
  // The procedure is passed as its own symbol to get the result slot, and the offset is then
  // stored in resultOffset instead of a variable's offset.
  AllocateFrameSlot(procedure_, procedure_, false, true);
  // The size of 6 does not decide the slot: an array local takes a whole ArrayDescriptor in the
  // frame.
  BiSymbol* array = NewSymbol(kSymbolVariable, kTypeArray, 6);
  array->typeSymbol = BuiltinTypeSymbol(kTypeInteger);
  AllocateFrameSlot(array, procedure_, false, false);
  BiSymbol* fixed = FixedString(3);
  BiSymbol* longValue = Local(kTypeLong);
  BiSymbol* variant = Local(kTypeVariant);
  BiSymbol* string = Local(kTypeString);

  EXPECT_EQ(Offset(integer), static_cast<intptr_t>(offsetof(Frame, integer)));
  EXPECT_EQ(Offset(byReference), static_cast<intptr_t>(offsetof(Frame, byReference)));
  EXPECT_EQ(procedure_->kindWords.procedure.resultOffset,
            static_cast<intptr_t>(offsetof(Frame, result)));
  EXPECT_EQ(Offset(array), static_cast<intptr_t>(offsetof(Frame, array)));
  EXPECT_EQ(Offset(fixed), static_cast<intptr_t>(offsetof(Frame, fixed)));
  EXPECT_EQ(Offset(longValue), static_cast<intptr_t>(offsetof(Frame, longValue)));
  EXPECT_EQ(Offset(variant), static_cast<intptr_t>(offsetof(Frame, variant)));
  EXPECT_EQ(Offset(string), static_cast<intptr_t>(offsetof(Frame, string)));
  EXPECT_EQ(FrameSize(), static_cast<intptr_t>(sizeof(Frame)));
}

TEST_F(FrameTest, OnlyPlainLocalsGoOnTheLocalList) {
  BiSymbol* parameter = NewSymbol(kSymbolVariable, kTypeLong, TypeSize(kTypeLong));
  AllocateFrameSlot(parameter, procedure_, true, false);
  AllocateFrameSlot(procedure_, procedure_, false, true);
  BiSymbol* first = Local(kTypeInteger);
  BiSymbol* second = Local(kTypeLong);
  // The newest local is the head of the list. The parameter and the result have slots too but are
  // neither linked here nor marked as local.
  EXPECT_EQ(procedure_->kindWords.procedure.locals, second);
  EXPECT_EQ(second->sibling, first);
  EXPECT_EQ(first->sibling, nullptr);
  EXPECT_TRUE(first->flags & kFlagLocal);
  EXPECT_FALSE(parameter->flags & kFlagLocal);
  EXPECT_FALSE(procedure_->flags & kFlagLocal);
}

TEST_F(FrameTest, ReversedLocalListIsInDeclarationOrder) {
  // Starts out non-null so that the null stored for an empty list can be seen.
  BiSymbol* newHead = procedure_;
  EXPECT_EQ(ReverseList(nullptr, &newHead), nullptr);
  EXPECT_EQ(newHead, nullptr);
  BiSymbol* first = Local(kTypeInteger);
  BiSymbol* second = Local(kTypeLong);
  BiSymbol* third = Local(kTypeDouble);
  // The return value is the new last element and the new head comes back through the pointer:
  // third, second, first turns into first, second, third.
  EXPECT_EQ(ReverseList(procedure_->kindWords.procedure.locals, &newHead), third);
  EXPECT_EQ(newHead, first);
  EXPECT_EQ(first->sibling, second);
  EXPECT_EQ(second->sibling, third);
  EXPECT_EQ(third->sibling, nullptr);
}

TEST_F(FrameTest, ListMembersAreFoundByTheirDeclaredName) {
  BiSymbol* plain = Local(kTypeLong);
  plain->name = const_cast<char*>("Plain");
  BiSymbol* renamed = Local(kTypeLong);
  renamed->name = const_cast<char*>("_Tally_Count");
  // A static is stored at module level under a longer name, so the search has to compare
  // declaredName for it. Plain has frame storage and is compared by its name.
  renamed->storageClass = kStorageModule;
  renamed->kindWords.variable.declaredName = const_cast<char*>("Count");
  BiSymbol* first = procedure_->kindWords.procedure.locals;
  EXPECT_EQ(FindListMemberByName(first, "COUNT"), renamed);
  // The module-level name must not match, or the lookup would find a spelling that was not
  // declared in the procedure.
  EXPECT_EQ(FindListMemberByName(first, "_Tally_Count"), nullptr);
  EXPECT_EQ(FindListMemberByName(first, "plain"), plain);
  EXPECT_EQ(FindListMemberByName(first, "Other"), nullptr);
}

TEST_F(FrameTest, FrameBeyond31BitsIsVariableTooLarge) {
  Local(kTypeLong);
  BiSymbol* huge = FixedString(INT32_MAX);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-279}));
  // 4 plus 2147483647 is 2147483651, which does not fit in 31 bits. The refused slot leaves the
  // frame at 4 and the symbol unmarked, so later slots would still start from a valid size.
  EXPECT_EQ(FrameSize(), 4);
  EXPECT_FALSE(huge->flags & kFlagLocal);
}

class ParameterCountTest : public DeclarationTest {
protected:
  // A procedure of the kind whose parameters carry these flags, in order.
  BiSymbol* Procedure(int32_t kind, std::initializer_list<uint32_t> parameterFlags) {
    BiSymbol* procedure = NewSymbol(kind, kTypeNone);
    // Points at the link to fill next, so parameters are appended in order and an empty list
    // leaves the head null. The procedure words are used whichever kind is asked for.
    BiSymbol** link = &procedure->kindWords.procedure.parameters;
    for (uint32_t flags : parameterFlags) {
      *link = NewSymbol(kSymbolVariable, kTypeVariant);
      (*link)->flags = flags;
      link = &(*link)->sibling;
    }
    procedure->kindWords.procedure.parameterCount = static_cast<intptr_t>(parameterFlags.size());
    return procedure;
  }
};

TEST_F(ParameterCountTest, RequiredCountEndsAtTheLastRequiredParameter) {
  const struct {
    int32_t kind;
    std::initializer_list<uint32_t> flags;
    // The position of the last parameter that is neither optional nor has a stored value. An
    // optional one with a required one behind it cannot be left out, so the first row gives 3 and
    // the second 1.
    int32_t required;
  } cases[] = {
      {kSymbolProcedure, {0, kFlagOptional, 0}, 3},
      {kSymbolProcedure, {0, kFlagOptional, kFlagOptional}, 1},
      {kSymbolRoutine, {0, kFlagStoredValue}, 1},
      {kSymbolNative, {kFlagOptional, kFlagOptional}, 0},
      {kSymbolNative, {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RequiredParameterCount(Procedure(c.kind, c.flags)), c.required);
  // A property is not counted here but through its accessors, so passing one abandons the compile.
  EXPECT_EQ(AbandonedCompile([this] { RequiredParameterCount(Procedure(kSymbolProperty, {})); }),
            1);
}

TEST_F(ParameterCountTest, PropertyCountsComeFromItsAccessors) {
  BiSymbol* get = Procedure(kSymbolProcedure, {0, kFlagOptional});
  BiSymbol* let = Procedure(kSymbolProcedure, {0, 0, 0});
  BiSymbol* set = Procedure(kSymbolNative, {0, kFlagOptional, 0});
  // The getter decides if there is one, then the Let accessor, then the Set accessor. The last
  // parameter of Let and Set is the assigned value and is not counted: three parameters give 2.
  // The Set row needs all 3 because its last is required, which leaves 2.
  const struct {
    BiSymbol* get;
    BiSymbol* let;
    BiSymbol* set;
    intptr_t count;
    intptr_t required;
  } cases[] = {
      {get, let, set, 2, 1},
      {nullptr, let, set, 2, 2},
      {nullptr, nullptr, set, 2, 2},
  };
  for (const auto& c : cases) {
    BiSymbol* property = NewSymbol(kSymbolProperty, kTypeVariant);
    property->kindWords.property.getAccessor = c.get;
    property->kindWords.property.letAccessor = c.let;
    property->kindWords.property.setAccessor = c.set;
    PropertyParameterCounts(property);
    EXPECT_EQ(property->kindWords.property.parameterCount, c.count);
    EXPECT_EQ(property->kindWords.property.requiredCount, c.required);
  }
  BiSymbol* ownList = NewSymbol(kSymbolProperty, kTypeVariant);
  // A property flagged as having its own parameter list keeps the count it has, even with no
  // accessor.
  ownList->flags |= kFlagEventOrParameterList;
  ownList->kindWords.property.parameterCount = 5;
  PropertyParameterCounts(ownList);
  EXPECT_EQ(ownList->kindWords.property.parameterCount, 5);
  // With neither an accessor nor a list of its own, there is nothing to take counts from.
  EXPECT_EQ(AbandonedCompile([this] {
              PropertyParameterCounts(NewSymbol(kSymbolProperty, kTypeVariant));
            }),
            1);
}

class CleanupTableTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    procedure_ = NewSymbol(kSymbolProcedure, kTypeNone);
    // The cleanup table hangs on the code block, so a procedure must have one before
    // BuildLocalCleanupTable runs.
    procedure_->kindWords.procedure.code = &code_;
  }
  void TearDown() override {
    // The code block is a member of the fixture, so its table is freed here. This also runs for
    // tests that built no table, so a null table must be accepted.
    FreeLocalCleanupTable(&code_);
    DeclarationTest::TearDown();
  }

  BiSymbol* Local(int32_t typeCode, BiSymbol* typeSymbol = nullptr,
                  int32_t storageClass = kStorageFrame) {
    BiSymbol* local = NewSymbol(kSymbolVariable, typeCode);
    local->typeSymbol = typeSymbol;
    local->storageClass = storageClass;
    // Puts the local on the procedure's list without giving it a frame slot; the list is what the
    // table is built from.
    LinkProcedureLocal(local, procedure_);
    return local;
  }

  // A user Type whose members have these type codes.
  BiSymbol* UserType(std::initializer_list<int32_t> memberCodes) {
    BiSymbol* type = NewType(kTypeUserType, 8);
    // Members are linked in the order given with just their type codes. A test that needs a nested
    // record or an array member sets that member's typeSymbol itself.
    BiSymbol** link = &type->kindWords.type.typeMembers;
    for (int32_t code : memberCodes) {
      *link = NewSymbol(kSymbolTypeMember, code);
      link = &(*link)->sibling;
    }
    return type;
  }

  // The code block holds the table as an untyped pointer, which stays null when no local needs
  // cleanup.
  const LocalCleanupTable* Table() const {
    return static_cast<const LocalCleanupTable*>(code_.localCleanupTable);
  }

  BiSymbol* procedure_ = nullptr;
  CodeBlock code_{};
};

TEST_F(CleanupTableTest, IntegersAndAStaticVariantNeedNoTable) {
  Local(kTypeInteger);
  Local(kTypeInteger);
  // Module storage makes this Variant a static. Its value has to last beyond the call, so it must
  // not be cleaned up with the frame.
  Local(kTypeVariant, nullptr, kStorageModule);
  BuildLocalCleanupTable(procedure_);
  // No table is made at all, rather than an empty one, so a reader has to test for null.
  EXPECT_EQ(Table(), nullptr);
}

TEST_F(CleanupTableTest, LocalsHoldingReferencesAreListedInLocalListOrder) {
  BiSymbol* withVariant = UserType({kTypeInteger, kTypeVariant});
  BiSymbol* plain = UserType({kTypeInteger, kTypeDouble});
  BiSymbol* nested = UserType({kTypeLong, kTypeUserType});
  // The Variant lies one record deeper, so the check has to follow a member's own type to find it.
  nested->kindWords.type.typeMembers->sibling->typeSymbol = withVariant;
  BiSymbol* objectArrayMember = UserType({kTypeArray});
  objectArrayMember->kindWords.type.typeMembers->typeSymbol = BuiltinTypeSymbol(kTypeObject);

  BiSymbol* variant = Local(kTypeVariant);
  // Locals declared without keeping the pointer are those that must stay out of the table: this
  // String, the record of plain numbers, the Integer array and the static object.
  Local(kTypeString);
  BiSymbol* object = Local(kTypeObject);
  BiSymbol* record = Local(kTypeUserType, withVariant);
  Local(kTypeUserType, plain);
  BiSymbol* nestedRecord = Local(kTypeUserType, nested);
  BiSymbol* objectsInRecord = Local(kTypeUserType, objectArrayMember);
  BiSymbol* variants = Local(kTypeArray, BuiltinTypeSymbol(kTypeVariant));
  Local(kTypeArray, BuiltinTypeSymbol(kTypeInteger));
  BiSymbol* records = Local(kTypeArray, withVariant);
  Local(kTypeObject, nullptr, kStorageModule);

  BuildLocalCleanupTable(procedure_);
  ASSERT_NE(Table(), nullptr);
  const std::vector<BiSymbol*> listed(Table()->locals, Table()->locals + Table()->count);
  // The order is that of the local list, newest first, so records leads and variant ends. Seven of
  // the eleven locals are listed.
  EXPECT_EQ(listed, (std::vector<BiSymbol*>{records, variants, objectsInRecord, nestedRecord,
                                            record, object, variant}));
  EXPECT_TRUE(TypeNeedsCleanup(nested));
  EXPECT_FALSE(TypeNeedsCleanup(plain));
}

TEST_F(CleanupTableTest, RebuildingReplacesTheTable) {
  Local(kTypeVariant);
  BuildLocalCleanupTable(procedure_);
  // Taken with one table in place; an equal count after the second build shows that the old table
  // was freed.
  const int64_t blocks = ZuLiveBlockCount();
  BuildLocalCleanupTable(procedure_);
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(Table()->count, 1);
}

TEST_F(CleanupTableTest, ProcedureWithoutCodeBlockIsAnInternalError) {
  // TearDown still works after this, because it frees through code_ and not through the procedure.
  procedure_->kindWords.procedure.code = nullptr;
  EXPECT_EQ(AbandonedCompile([this] { BuildLocalCleanupTable(procedure_); }), 1);
}

// A procedure Tally of a module, compiled with its parameters and locals
// at level 4.
class ProcedureScopeTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    module_ = EnterModule("Scopes");
    procedure_ = Declare("Tally", kSymbolProcedure);
    // Leaves the procedure as the declaration scope, so names declared by a test body belong to
    // Tally until the test returns to the module.
    EnterDeclarationScope(procedure_, kScopeProcedure);
  }

  BiSymbol* Local(const char* name, int32_t storageClass) {
    BiSymbol* local = Declare(name, kSymbolVariable);
    // Module storage turns the local into a static, which closing the scope renames instead of
    // merely unlinking.
    local->storageClass = storageClass;
    LinkProcedureLocal(local, procedure_);
    return local;
  }

  void ReturnToModule() { EnterDeclarationScope(module_, kScopeModule); }

  BiSymbol* module_ = nullptr;
  BiSymbol* procedure_ = nullptr;
};

TEST_F(ProcedureScopeTest, StaticStaysVisibleUnderItsModuleLevelName) {
  BiSymbol* count = Local("Count", kStorageModule);
  BiSymbol* plain = Local("Plain", kStorageFrame);

  CloseProcedureScope(procedure_);
  ReturnToModule();
  EXPECT_EQ(Find("Count"), nullptr);
  EXPECT_EQ(Find("Plain"), nullptr);
  // The new name is an underscore, the procedure's name, another underscore and the declared name.
  // That keeps statics called Count in different procedures apart at module level.
  EXPECT_EQ(Find("_Tally_Count"), count);
  EXPECT_EQ(count->scopeLevel, kScopeModule);
  EXPECT_STREQ(count->kindWords.variable.declaredName, "Count");
  // Closing also takes back the local mark of an ordinary local.
  EXPECT_FALSE(plain->flags & kFlagLocal);

  // ReopenProcedureScope takes no procedure, so Tally has to be made the declaration scope first.
  EnterDeclarationScope(procedure_, kScopeProcedure);
  ReopenProcedureScope();
  EXPECT_EQ(Find("Count"), count);
  EXPECT_STREQ(count->name, "Count");
  // Reopening undoes both halves of the change, the name and the level; otherwise the static would
  // still be found under its module-level name.
  EXPECT_EQ(count->scopeLevel, kScopeProcedure);
  EXPECT_EQ(Find("_Tally_Count"), nullptr);
  EXPECT_EQ(Find("Plain"), plain);

  // A second close shows that the renaming works again after a reopen.
  CloseProcedureScope(procedure_);
  ReturnToModule();
  EXPECT_EQ(Find("_Tally_Count"), count);
  EXPECT_EQ(Find("Count"), nullptr);
}

TEST_F(ProcedureScopeTest, LocalHidesAModuleNameOnlyWhileTheScopeIsOpen) {
  // Total has to be declared at module level first, so that the later local of the same name hides
  // it instead of clashing with it.
  ReturnToModule();
  BiSymbol* moduleTotal = Declare("Total", kSymbolVariable);
  EnterDeclarationScope(procedure_, kScopeProcedure);
  BiSymbol* localTotal = Local("Total", kStorageFrame);
  EXPECT_EQ(Find("Total"), localTotal);

  CloseProcedureScope(procedure_);
  EXPECT_EQ(Find("Total"), moduleTotal);
  ReopenProcedureScope();
  EXPECT_EQ(Find("Total"), localTotal);
  ReopenProcedureScope();  // a second reopen links nothing twice
  CloseProcedureScope(procedure_);
  // A name linked twice would survive this single close and go on hiding the module's variable.
  EXPECT_EQ(Find("Total"), moduleTotal);
}

TEST_F(ProcedureScopeTest, ExternalNativeProcedureMovesToProgramLevel) {
  BiSymbol* native = Declare("Helper", kSymbolNative);
  native->flags |= kFlagExternal;
  CloseProcedureScope(procedure_);
  ReturnToModule();
  EXPECT_EQ(Find("Helper"), native);
  // Helper was declared while the procedure was open. The external flag lifts it to program level
  // at the close, where an ordinary local name would be taken out of reach.
  EXPECT_EQ(native->scopeLevel, kScopeProgram);
}

TEST_F(ProcedureScopeTest, ReopenedParametersOfProgramLevelAreReported) {
  // The hook is a lambda without captures, so it can reach just static storage; the vector is
  // cleared because it outlives the test body.
  static std::vector<BiSymbol*> reported;
  reported.clear();
  SetDeclarationHooks([](const char*, BiSymbol* symbol) { reported.push_back(symbol); }, nullptr);
  // Made with NewSymbol and not with Declare, so it is not linked under a name until
  // ReopenProcedureScope finds it on the parameter list.
  BiSymbol* parameter = NewSymbol(kSymbolVariable, kTypeVariant);
  parameter->name = const_cast<char*>("Amount");
  parameter->storageClass = kStorageFrame;
  parameter->program = procedure_->program;
  procedure_->kindWords.procedure.parameters = parameter;
  BiSymbol* local = Local("Sum", kStorageFrame);
  CloseProcedureScope(procedure_);

  ReopenProcedureScope();
  // Reset before the checks, so that later declarations do not reach this test's vector.
  SetDeclarationHooks(nullptr, nullptr);
  EXPECT_EQ(Find("Amount"), parameter);
  EXPECT_EQ(Find("Sum"), local);
  // Sum is linked again as well but not reported, because it was declared at procedure level.
  EXPECT_EQ(reported, (std::vector<BiSymbol*>{parameter}));
  CloseProcedureScope(procedure_);
  UnlinkName(parameter);  // a level-0 parameter outlives the close; it is the test's
}

}  // namespace

namespace {

// Native procedures declared by the class registry and the embedded-SQL
// generator, in a module of their own.
class NativeDeclarationTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    module_ = EnterModule("Natives");
  }

  static BiSymbol* Method(const char* name, BiSymbol* owner, int32_t role = kRoleMethod) {
    // Fills in the arguments that the tests do not vary: no result, no registry function or entry,
    // and no variadic mark.
    return DeclareProcedure(name, kTypeNone, "void", nullptr, nullptr, 1, 0, role, owner);
  }

  BiSymbol* module_ = nullptr;
};

TEST_F(NativeDeclarationTest, DrawingMethodsOfDrawingClassesCompileAsStatements) {
  // The method name alone is not enough: Print on Shapes stays an ordinary method with value 0.
  // The class name must match as a whole, though not in case, so form counts and FormBase does
  // not. Print is the one that also takes a variable number of arguments.
  const struct {
    const char* className;
    const char* method;
    int32_t value;
    uint32_t flags;
  } cases[] = {
      {"Printer", "Print", 352, kFlagStatementMethod | kFlagVariadic},
      {"form", "Circle", 354, kFlagStatementMethod},
      {"PictureBox", "PSet", 355, kFlagStatementMethod},
      {"Drawable", "Scale", 356, kFlagStatementMethod},
      {"Debug", "Line", 344, kFlagStatementMethod},
      {"FormBase", "Move", 0, 0},
      {"Shapes", "Print", 0, 0},
  };
  for (const auto& c : cases) {
    // FindClass returns a class symbol here even for names that this test has not declared.
    BiSymbol* owner = FindClass(c.className, nullptr, true, false, nullptr);
    ASSERT_NE(owner, nullptr);
    BiSymbol* method = Method(c.method, owner);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->value, c.value) << c.className << "." << c.method;
    EXPECT_EQ(method->flags & (kFlagStatementMethod | kFlagVariadic), c.flags)
        << c.className << "." << c.method;
  }
}

TEST_F(NativeDeclarationTest, ResultTypeNamedByAClassOrElseObject) {
  BiSymbol* shape = FindClass("Shape", nullptr, true, false, nullptr);
  BiSymbol* known = DeclareProcedure("MakeShape", kTypeAddress, "Shape", nullptr, nullptr, 1, 0,
                                     kRoleMethod, nullptr);
  EXPECT_EQ(known->typeSymbol, shape);
  // The address code given in the call is replaced by Object once the type name is found to be a
  // class, and the size is taken from that class.
  EXPECT_EQ(known->typeCode, kTypeObject);
  EXPECT_EQ(known->size, shape->size);

  // An unknown type name is not an error: the result becomes a plain Object with no class. The
  // casts give both elements one type, which the braced list needs.
  for (int32_t code : {int32_t{kTypeAddress}, int32_t{kTypeUserType}}) {
    BiSymbol* unknown = DeclareProcedure("MakeOther", code, "NoSuchClass", nullptr, nullptr, 1, 0,
                                         kRoleMethod, nullptr);
    EXPECT_EQ(unknown->typeCode, kTypeObject) << "result type " << code;
    EXPECT_EQ(unknown->typeSymbol, nullptr);
    EXPECT_EQ(unknown->size, TypeSize(kTypeObject));
  }
  BiSymbol* counting = DeclareProcedure("Count", kTypeLong, nullptr, nullptr, nullptr, 1, 0,
                                        kRoleMethod, nullptr);
  // Without a type name the code stands as given and decides the size.
  EXPECT_EQ(counting->size, TypeSize(kTypeLong));
}

TEST_F(NativeDeclarationTest, ProcedureWithoutOwnerIsAModuleName) {
  // Lends its address as a stand-alone pointer value; nothing is called through it.
  int entry = 0;
  void* function = &entry;
  // The 2 is stored as the calling value and the 1 marks the procedure as variadic.
  BiSymbol* procedure = DeclareProcedure("Service", kTypeVariant, nullptr, function, &entry, 2, 1,
                                         kRoleMethod, nullptr);
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(Find("Service"), procedure);
  EXPECT_EQ(procedure->kind, kSymbolNative);
  EXPECT_EQ(procedure->scopeLevel, kScopeModule);
  EXPECT_TRUE(procedure->flags & kFlagExternal);
  EXPECT_TRUE(procedure->flags & kFlagVariadic);
  const NativeWords& words = procedure->kindWords.native;
  EXPECT_EQ(words.registryFunction, function);
  EXPECT_EQ(words.callingValue, 2);
  EXPECT_EQ(words.entry, &entry);
  // The symbol also keeps a number for its entry, and looking that number up must lead to the same
  // address.
  EXPECT_EQ(ObjectEntry(static_cast<int32_t>(words.entryNumber)), &entry);
}

TEST_F(NativeDeclarationTest, MembersTakeTheirPlacesInTheOwner) {
  BiSymbol* owner = FindClass("Gadget", nullptr, true, false, nullptr);
  // The role picks the place in the owner: a constructor and a destructor have fields of their
  // own, while methods are pushed on the front of a list, so Close comes before Open.
  BiSymbol* constructor = Method("Gadget", owner, kRoleConstructor);
  BiSymbol* destructor = Method("Delete", owner, kRoleDestructor);
  BiSymbol* first = Method("Open", owner);
  BiSymbol* second = Method("Close", owner);
  const TypeWords& words = owner->kindWords.type;
  EXPECT_EQ(words.constructor, constructor);
  // A constructor gets the class as its result type even though it was declared without a result.
  EXPECT_EQ(constructor->typeSymbol, owner);
  EXPECT_EQ(words.destructor, destructor);
  EXPECT_EQ(words.methods, second);
  EXPECT_EQ(second->sibling, first);
  EXPECT_EQ(first->parent, owner);

  BiSymbol* property = NewSymbol(kSymbolProperty, kTypeLong);
  property->parent = owner;
  BiSymbol* getter = DeclareProcedure("Size", kTypeLong, nullptr, nullptr, nullptr, 1, 0,
                                      kRolePropertyGetter, property);
  // Under a property, the plain method role means the Let accessor. It gives no value back, so the
  // Long passed here is dropped for kTypeNone, while the getter keeps it.
  BiSymbol* letter = DeclareProcedure("Size", kTypeLong, nullptr, nullptr, nullptr, 1, 0,
                                      kRoleMethod, property);
  EXPECT_EQ(property->kindWords.property.getAccessor, getter);
  EXPECT_EQ(property->kindWords.property.letAccessor, letter);
  EXPECT_EQ(getter->typeCode, kTypeLong);
  EXPECT_EQ(letter->typeCode, kTypeNone);
  for (BiSymbol* accessor : {getter, letter}) {  // the property is the test's own
    // The name is a block of its own and is reached through the symbol, so it has to be freed
    // first.
    ZuFree(accessor->name);
    ZuFree(accessor);
  }
}

TEST_F(NativeDeclarationTest, RestoredMembersAreTakenAgain) {
  BiSymbol* owner = FindClass("Restored", nullptr, true, false, nullptr);
  int entry = 0;
  BiSymbol* method = DeclareProcedure("Run", kTypeNone, nullptr, nullptr, &entry, 1, 0,
                                      kRoleMethod, owner);
  const intptr_t number = method->kindWords.native.entryNumber;
  BiSymbol* parameter =
      DeclareParameter("Count", kTypeLong, nullptr, 0, 0, 0, 1, nullptr, method);
  int movedEntry = 0;
  {
    // While this object lives, declaring a member that already exists returns the existing symbol
    // instead of adding a second one. The braces end that before the checks.
    RestoredSymbolBinding binding;
    EXPECT_EQ(DeclareProcedure("Run", kTypeNone, nullptr, nullptr, &movedEntry, 1, 0,
                               kRoleMethod, owner),
              method);
    EXPECT_EQ(DeclareParameter("Count", kTypeLong, nullptr, 0, 0, 0, 1, nullptr, method),
              parameter);
  }
  EXPECT_EQ(method->kindWords.native.entryNumber, number);
  // The number stays the same and its table slot now leads to the new address, so whatever refers
  // to the procedure by number keeps working.
  EXPECT_EQ(ObjectEntry(static_cast<int32_t>(number)), &movedEntry);
  // Taking the parameter again must not count it again, or the count would be 2.
  EXPECT_EQ(method->kindWords.native.parameterCount, 1);
  EXPECT_EQ(owner->kindWords.type.methods, method);
  // Linking the method a second time would make it its own sibling and turn the list into a loop.
  EXPECT_EQ(method->sibling, nullptr);
}

TEST_F(NativeDeclarationTest, ParametersFollowInDeclarationOrder) {
  BiSymbol* procedure = DeclareProcedure("Format", kTypeString, nullptr, nullptr, nullptr, 1, 0,
                                         kRoleMethod, nullptr);
  const int16_t two = 2;
  BiSymbol* text = DeclareParameter("Text", kTypeString, nullptr, 0, 0, 1, 1, nullptr, procedure);
  BiSymbol* width = DeclareParameter("Width", kTypeInteger, nullptr, 1, 1, 0, 0, &two, procedure);
  BiSymbol* target =
      DeclareParameter("Target", kTypeAddress, "Widget", 0, 0, 1, 1, nullptr, procedure);

  EXPECT_EQ(procedure->kindWords.native.parameters, text);
  // Parameters are appended, unlike methods and locals, which go on the front of their lists.
  EXPECT_EQ(text->sibling, width);
  EXPECT_EQ(width->sibling, target);
  EXPECT_EQ(procedure->kindWords.native.parameterCount, 3);
  // Width is optional, but the required Target follows it, so the count runs to 3.
  EXPECT_EQ(RequiredParameterCount(procedure), 3);

  EXPECT_EQ(text->flags & (kFlagByRef | kFlagOptional | kFlagRegistryProperty), kFlagByRef);
  EXPECT_EQ(text->typeSymbol, BuiltinTypeSymbol(kTypeString));
  EXPECT_EQ(text->size, TypeSize(kTypeString));
  EXPECT_EQ(width->flags & (kFlagOptional | kFlagHidden | kFlagStoredValue | kFlagRegistryProperty),
            kFlagOptional | kFlagHidden | kFlagStoredValue | kFlagRegistryProperty);
  int16_t stored = 0;
  // The stored value is an Integer, so two bytes are copied out of the cell.
  std::memcpy(&stored, width->kindWords.variable.storedValue, sizeof stored);
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(width->kind, kSymbolVariable);
  EXPECT_EQ(width->storageClass, kStorageFrame);
  EXPECT_EQ(width->parent, procedure);

  // An object passed by reference keeps its mark once its class is known.
  ASSERT_NE(target->typeSymbol, nullptr);
  EXPECT_STREQ(target->typeSymbol->name, "Widget");
  // The by-reference mark is combined with the type code, so comparing it with kTypeObject alone
  // would fail for this parameter.
  EXPECT_EQ(target->typeCode, kTypeObject | kTypeByRef);
  EXPECT_TRUE(target->flags & kFlagByRef);
  // The argument is passed as an address, so the size is a pointer's and not that of Widget.
  EXPECT_EQ(target->size, TypeSize(kTypeAddress));
}

TEST_F(NativeDeclarationTest, LateBoundMethodIsDeclaredOnly) {
  BiSymbol* owner = FindClass("Anything", nullptr, true, false, nullptr);
  BiSymbol* method = DeclareLateBoundMethod(owner, "DoIt");
  ASSERT_NE(method, nullptr);
  // The result type is left open as 0, and the method is variadic because no parameters are
  // declared for it.
  EXPECT_EQ(method->typeCode, 0);
  EXPECT_TRUE(method->flags & kFlagDeclaredOnly);
  EXPECT_TRUE(method->flags & kFlagVariadic);
  EXPECT_EQ(owner->kindWords.type.methods, method);
  // Static type checking forbids late binding, so the next call must give null. The option has to
  // be accepted first, or that check would prove nothing.
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  EXPECT_EQ(DeclareLateBoundMethod(owner, "Other"), nullptr);
}

}  // namespace
