/*
 * Tests two steps in declaring symbols: recording default types by first letter, and giving a
 * declared variable its storage. Both fixtures open a module in SetUp and then run the declaration
 * functions on symbols that the test builds by hand. Results are read back from the symbol, from
 * its module or procedure, and from Messages(), where message numbers pile up in call order until
 * a test clears them. The storage tests also replace three engine services with recorders, so work
 * handed to the compiler shows up in a shared static record.
 */
#include <gtest/gtest.h>

#include "foundation/zuerror.h"
#include "layout_fixture.h"
#include "symbols/bideftype.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/zinterp_preload.h"
#include "values/biarray.h"

namespace {

// Builds the expected mask with one bit per letter, bit 0 for A: Letters('B', 'D') is ((1 << 3) -
// 1) << 1 = 0b1110. Both arguments must be capitals in ascending order; A to Z needs 26 bits and
// fits the 32-bit shift.
constexpr uint32_t Letters(char first, char last) {
  return ((1u << (last - first + 1)) - 1) << (first - 'A');
}

class DefTypeTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    module_ = EnterModule("Defs");
  }
  int32_t Entry(char letter) const { return module_->kindWords.module.defTypes[letter - 'A']; }

  BiSymbol* module_ = nullptr;
};

TEST_F(DefTypeTest, PreloadRecordsTheRangeAndTheCompilePassFindsIt) {
  {
    // The guard's scope marks the preload pass: calls inside the braces record types, while the
    // call after them runs as the compile pass and checks against the recorded entries.
    PreloadPass preload;
    // Small letters and a reversed range are accepted: c to a gives the same mask as A to C,
    // 0b111.
    EXPECT_EQ(SetDefTypeRange('c', 'a', kTypeInteger, 1, 1), Letters('A', 'C'));
    EXPECT_EQ(SetDefTypeRange('A', 'Z', kTypeString, 2, 1), Letters('A', 'Z'));
  }
  // A to C were recorded as Integer: one message each, the rest recorded.
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-264, -264, -264}));
  EXPECT_EQ(Entry('B'), kTypeInteger);
  EXPECT_EQ(Entry('Q'), kTypeString);
  Messages().clear();
  SetDefTypeRange('D', 'Z', kTypeString, 2, 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(DefaultTypeForName("quantity"), BuiltinTypeSymbol(kTypeString));
  EXPECT_EQ(DefaultTypeForName("Bar"), BuiltinTypeSymbol(kTypeInteger));
  EXPECT_EQ(DefaultTypeForName("_x"), BuiltinTypeSymbol(kTypeVariant));
}

TEST_F(DefTypeTest, CompilePassNeedsTheRecordedEntry) {
  // No PreloadPass is alive, so nothing was recorded for X and Y. The compile pass reports -264
  // once per letter and leaves the entries at 0, which makes Variant the default type.
  SetDefTypeRange('X', 'Y', kTypeLong, 1, 1);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-264, -264}));
  EXPECT_EQ(Entry('X'), 0);
  EXPECT_EQ(DefaultTypeForName("x1"), BuiltinTypeSymbol(kTypeVariant));
}

TEST_F(DefTypeTest, MustPrecedeEveryDeclarationOfTheModule) {
  BiSymbol* variable = Declare("Earlier", kSymbolVariable);
  variable->line = 3;
  variable->column = 5;
  // The line counts before the column: 4:1 comes after 3:5 despite its smaller column, and 2:40
  // comes before it despite its larger one. The declaration's own position, 3:5, is still
  // accepted.
  const struct {
    int32_t line;
    int32_t column;
    bool refused;
  } cases[] = {{4, 1, true}, {3, 9, true}, {3, 5, false}, {2, 40, false}};
  for (const auto& c : cases) {
    Messages().clear();
    PreloadPass preload;
    SetDefTypeRange('A', 'C', kTypeInteger, c.line, c.column);
    EXPECT_EQ(Messages() == std::vector<int32_t>{-280}, c.refused) << c.line << ":" << c.column;
  }
}

TEST_F(DefTypeTest, NonLetterChangesNothing) {
  PreloadPass preload;
  // In ASCII, [ follows Z and @ precedes A. One end outside the alphabet voids the whole range: A
  // lies inside both ranges and still stays unrecorded.
  EXPECT_EQ(SetDefTypeRange('A', '[', kTypeInteger, 1, 1), 0u);
  EXPECT_EQ(SetDefTypeRange('@', 'B', kTypeInteger, 1, 1), 0u);
  EXPECT_EQ(Entry('A'), 0);
}

// The compiler's part of a declaration, recorded.
struct CompilerCalls {
  std::vector<BiSymbol*> reDims;
  std::vector<BiSymbol*> assignments;
  int32_t initializers = 0;
};

class StorageClassTest : public DeclarationTest {
protected:
  void SetUp() override {
    DeclarationTest::SetUp();
    // The record is a function-local static shared by the tests, so it has to be emptied before
    // each one.
    Calls() = {};
    // Starts from the services in force and replaces three of them; the others stay as they were.
    // The recorders capture nothing and reach their record through the static Calls().
    ZuEngineServices services = ZuGetEngineServices();
    services.compileInitializer = [](ParseNode*) {
      ++Calls().initializers;
      return Initializer();
    };
    services.appendDeclaredReDim = [](BiSymbol* array) { Calls().reDims.push_back(array); };
    services.appendInitialAssignment = [](BiSymbol* variable, ParseNode*) {
      Calls().assignments.push_back(variable);
    };
    ZuSetEngineServices(services);
    module_ = EnterModule("Store");
  }

  static CompilerCalls& Calls() {
    static CompilerCalls calls;
    return calls;
  }
  static BiSymbol* Initializer() {
    static BiSymbol initializer{};
    return &initializer;
  }
  // Gives an address that is not null but must not be dereferenced, since a single char lies
  // behind it. The recorders ignore their ParseNode argument, so this is enough.
  static ParseNode* SomeExpression() {
    static char node;
    return reinterpret_cast<ParseNode*>(&node);
  }

  BiSymbol* Variable(const char* name, int32_t typeCode) {
    BiSymbol* variable = Declare(name, kSymbolVariable);
    variable->typeCode = typeCode;
    variable->size = BuiltinTypeLayout(typeCode).size;
    return variable;
  }
  // Links the dimension nodes inside the caller's vector and points the symbol at them, so the
  // vector must neither grow nor go away while the array is in use. The size is element count
  // times element size: 3 by 2 Integers give 6 * 2 = 12 bytes. Without bounds the count stays 1.
  BiSymbol* Array(const char* name, int32_t elementCode, std::vector<DimensionNode>& bounds) {
    BiSymbol* array = Declare(name, kSymbolVariable);
    array->typeCode = kTypeArray;
    array->typeSymbol = BuiltinTypeSymbol(elementCode);
    int64_t count = 1;
    for (size_t i = 0; i < bounds.size(); ++i) {
      bounds[i].next = i + 1 < bounds.size() ? &bounds[i + 1] : nullptr;
      count *= bounds[i].elementCount;
    }
    array->dimensions = bounds.empty() ? nullptr : bounds.data();
    array->size = static_cast<int32_t>(count * TypeSize(elementCode));
    return array;
  }
  // Leaves the new procedure as the current scope, so symbols declared afterwards are its locals;
  // module-level declarations have to come first.
  BiSymbol* EnterProcedure(const char* name) {
    BiSymbol* procedure = Declare(name, kSymbolProcedure);
    EnterDeclarationScope(procedure, kScopeProcedure);
    return procedure;
  }

  BiSymbol* module_ = nullptr;
};

TEST_F(StorageClassTest, ModuleVariableGetsZeroedStorageWithAnObjectNumber) {
  BiSymbol* total = Variable("Total", kTypeCurrency);
  SetStorageClass(kStorageModule, total);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(total->flags & kFlagDefined);
  EXPECT_EQ(total->storageClass, kStorageModule);
  const VariableWords& words = total->kindWords.variable;
  ASSERT_NE(words.storage, nullptr);
  EXPECT_EQ(*static_cast<int64_t*>(words.storage), 0);
  EXPECT_EQ(ObjectStorage(static_cast<int32_t>(words.storageNumber)), words.storage);
}

TEST_F(StorageClassTest, ModuleArrayDescriptorHoldsLowerBoundsAndCounts) {
  // Dim Grid(3 To 5, 0 To 1) As Integer
  std::vector<DimensionNode> bounds = {{3, 3, 0, {}, {}, {}, {}}, {0, 2, 0, {}, {}, {}, {}}};
  // A dimension node begins with the lower bound and the element count, not the upper bound: 3 To
  // 5 is {3, 3} and 0 To 1 is {0, 2}.
  BiSymbol* grid = Array("Grid", kTypeInteger, bounds);
  SetStorageClass(kStorageModule, grid);
  EXPECT_TRUE(Messages().empty());
  const auto* descriptor = static_cast<const ArrayDescriptor*>(grid->kindWords.variable.storage);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->dimensionCount, 2);
  EXPECT_EQ(descriptor->elementSize, TypeSize(kTypeInteger));
  EXPECT_EQ(descriptor->dataSize, static_cast<uint32_t>(6 * TypeSize(kTypeInteger)));
  EXPECT_EQ(descriptor->elementType, BuiltinTypeSymbol(kTypeInteger));
  ASSERT_NE(descriptor->bounds, nullptr);
  const ArrayBound first = descriptor->bounds[0];
  EXPECT_EQ(first.lower, 3);
  EXPECT_EQ(first.lower + first.count - 1, 5);  // UBound
  EXPECT_EQ(descriptor->bounds[1].count, 2);
  ASSERT_NE(descriptor->data, nullptr);
  // Declaring the array sets this flag; the test itself parses no option directive.
  EXPECT_TRUE(module_->kindWords.module.optionFlags & kOptionBaseGiven);
}

TEST_F(StorageClassTest, DynamicModuleArrayGetsAnEmptyDescriptor) {
  std::vector<DimensionNode> none;
  BiSymbol* list = Array("List", kTypeVariant, none);
  list->flags |= kFlagDynamicArray;
  SetStorageClass(kStoragePublic, list);
  const auto* descriptor = static_cast<const ArrayDescriptor*>(list->kindWords.variable.storage);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->data, nullptr);
  EXPECT_EQ(descriptor->dimensionCount, 0);
}

TEST_F(StorageClassTest, ElementTooLargeForTheDescriptorIsRefused) {
  std::vector<DimensionNode> bounds = {{0, 2, 0, {}, {}, {}, {}}};
  BiSymbol* big = Array("Big", kTypeInteger, bounds);
  // 65536 bytes is one more than 16 bits can hold. The type is made by hand because Array() takes
  // a built-in element code.
  BiSymbol* element = NewType(kTypeString, 1, UINT16_MAX + 1);
  element->flags |= kFlagFixedString;
  big->typeSymbol = element;
  SetStorageClass(kStorageModule, big);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-279}));
  EXPECT_EQ(big->kindWords.variable.storage, nullptr);
}

TEST_F(StorageClassTest, RedefinitionMessages) {
  // Dim then Public of one name: -215; Public then Dim: -271; a local
  // defined twice: -215.
  BiSymbol* dimmed = Variable("Dimmed", kTypeLong);
  SetStorageClass(kStorageModule, dimmed);
  SetStorageClass(kStoragePublic, dimmed);
  BiSymbol* shared = Variable("Shared", kTypeLong);
  SetStorageClass(kStoragePublic, shared);
  SetStorageClass(kStorageModule, shared);
  EnterProcedure("Work");
  BiSymbol* local = Variable("Twice", kTypeLong);
  SetStorageClass(kStorageFrame, local);
  SetStorageClass(kStorageFrame, local);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-215, -271, -215}));
}

TEST_F(StorageClassTest, RedefinedVariableGetsNewStorageUnderItsNumber) {
  // Two Public declarations of one name are accepted; every redefinition
  // frees the storage it replaces.
  const struct {
    const char* name;
    int32_t first;
    int32_t second;
    std::vector<int32_t> messages;
  } cases[] = {
      {"PublicTwice", kStoragePublic, kStoragePublic, {}},
      {"UnclassedTwice", kStorageNone, kStorageNone, {}},
      {"ModuleTwice", kStorageModule, kStorageModule, {-271}},
  };
  for (const auto& c : cases) {
    Messages().clear();
    BiSymbol* counter = Variable(c.name, kTypeLong);
    // This call provides the first block. The 42 written into it next would show through if the
    // second declaration kept the old contents.
    SetStorageClass(c.first, counter);
    *static_cast<int32_t*>(counter->kindWords.variable.storage) = 42;
    const intptr_t number = counter->kindWords.variable.storageNumber;
    // The message text is formatted in a buffer that lives until the
    // compile ends; it is left out of the count.
    FreeErrorFormatBuffer();
    // The message buffer is freed before both counts, so an equal count means that the new block
    // was balanced by freeing the old one.
    const int64_t blocks = ZuLiveBlockCount();
    SetStorageClass(c.second, counter);
    FreeErrorFormatBuffer();
    EXPECT_EQ(Messages(), c.messages) << c.name;
    EXPECT_EQ(ZuLiveBlockCount(), blocks) << c.name;
    EXPECT_EQ(*static_cast<int32_t*>(counter->kindWords.variable.storage), 0) << c.name;
    EXPECT_EQ(counter->kindWords.variable.storageNumber, number) << c.name;
    EXPECT_EQ(ObjectStorage(static_cast<int32_t>(number)), counter->kindWords.variable.storage);
  }
}

TEST_F(StorageClassTest, LocalNamedLikeAUsedNameIsADuplicate) {
  BiSymbol* procedure = EnterProcedure("Work");
  BiSymbol* rate = NewSymbol(kSymbolVariable, kTypeDouble);
  rate->name = const_cast<char*>("Rate");
  SymbolLink used{rate, nullptr, nullptr};
  used.last = &used;
  procedure->uses = &used;
  // Rate is already on the procedure's list of used names, and names compare without regard to
  // case, so declaring RATE gives message 10.
  SetStorageClass(kStorageFrame, Variable("RATE", kTypeDouble));
  // The link lives on this test's stack, so it has to be detached before the function returns.
  procedure->uses = nullptr;
  EXPECT_EQ(Messages(), (std::vector<int32_t>{10}));
}

TEST_F(StorageClassTest, LocalArrayUnderStrictCompatibilityIsRefused) {
  ParseOptionDirective(module_, "Option Compatibility Strict");
  BiSymbol* procedure = EnterProcedure("Work");
  std::vector<DimensionNode> bounds = {{0, 4, 0, {}, {}, {}, {}}};
  BiSymbol* local = Array("Cells", kTypeLong, bounds);
  SetStorageClass(kStorageFrame, local);
  EXPECT_EQ(Messages(), (std::vector<int32_t>{-256}));
  EXPECT_TRUE(Calls().reDims.empty());
  // The frame slot for the descriptor is reserved even though the array is refused; what is left
  // out is the ReDim.
  EXPECT_EQ(procedure->kindWords.procedure.frameSize, kArrayDescriptorLayout.size);
}

TEST_F(StorageClassTest, LocalArrayIsAllocatedByTheProcedureBody) {
  BiSymbol* procedure = EnterProcedure("Work");
  std::vector<DimensionNode> bounds = {{1, 4, 0, {}, {}, {}, {}}};
  BiSymbol* local = Array("Cells", kTypeLong, bounds);
  SetStorageClass(kStorageFrame, local);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Calls().reDims, (std::vector<BiSymbol*>{local}));
  EXPECT_EQ(procedure->kindWords.procedure.locals, local);
  // The frame holds the 40-byte descriptor, not the 4 * 4 = 16 bytes of elements, whose allocation
  // is left to the appended ReDim.
  EXPECT_EQ(procedure->kindWords.procedure.frameSize, kArrayDescriptorLayout.size);
}

TEST_F(StorageClassTest, LocalInitialValueBecomesAnAssignment) {
  EnterProcedure("Work");
  BiSymbol* local = Variable("Start", kTypeLong);
  // The pending flag and the expression go together, and the declaration has to consume both, or
  // the value could be applied a second time.
  local->flags |= kFlagInitializerPending;
  local->kindWords.variable.initialExpression = SomeExpression();
  SetStorageClass(kStorageFrame, local);
  EXPECT_EQ(Calls().assignments, (std::vector<BiSymbol*>{local}));
  EXPECT_EQ(Calls().initializers, 0);
  EXPECT_FALSE(local->flags & kFlagInitializerPending);
  EXPECT_EQ(local->kindWords.variable.initialExpression, nullptr);
}

TEST_F(StorageClassTest, ModuleInitialValueIsCompiled) {
  BiSymbol* variable = Variable("Limit", kTypeLong);
  variable->flags |= kFlagInitializerPending;
  variable->kindWords.variable.initialExpression = SomeExpression();
  SetStorageClass(kStorageModule, variable);
  // Outside a procedure the expression goes to compileInitializer instead, and the symbol which
  // that service returns is kept in the variable.
  EXPECT_EQ(Calls().initializers, 1);
  EXPECT_EQ(variable->kindWords.variable.initializer, Initializer());
  EXPECT_FALSE(variable->flags & kFlagInitializerPending);
}

TEST_F(StorageClassTest, StaticLocalGetsModuleStorageAndGoesOnTheLocalList) {
  BiSymbol* procedure = EnterProcedure("Work");
  BiSymbol* count = Variable("Count", kTypeLong);
  // Module storage requested inside a procedure makes a static local: it is listed among the
  // locals but has a block of its own, so the frame size stays 0.
  SetStorageClass(kStorageModule, count);
  EXPECT_NE(count->kindWords.variable.storage, nullptr);
  EXPECT_TRUE(count->flags & kFlagLocal);
  EXPECT_EQ(procedure->kindWords.procedure.locals, count);
  EXPECT_EQ(procedure->kindWords.procedure.frameSize, 0);
}

TEST_F(StorageClassTest, ClassMemberIsPlacedOnce) {
  BiSymbol* classSymbol = NewType(kTypeObject, 0);
  EnterDeclarationScope(classSymbol, kScopeModule);
  BiSymbol* first = NewSymbol(kSymbolVariable, kTypeInteger, TypeSize(kTypeInteger));
  first->parent = classSymbol;
  BiSymbol* second = NewSymbol(kSymbolVariable, kTypeDouble, TypeSize(kTypeDouble));
  second->parent = classSymbol;
  SetStorageClass(kStorageMember, first);
  SetStorageClass(kStorageMember, second);
  // The repeated call must change nothing. Appending second again would make it its own sibling,
  // and placing it again would enlarge the record.
  SetStorageClass(kStorageMember, second);
  EXPECT_EQ(classSymbol->kindWords.type.memberVariables, first);
  EXPECT_EQ(first->sibling, second);
  EXPECT_EQ(second->sibling, nullptr);
  // The Integer occupies bytes 0 and 1, the Double is aligned up to offset 8, and 8 + 8 gives the
  // instance size of 16.
  EXPECT_EQ(second->kindWords.variable.offset, AlignUp(TypeSize(kTypeInteger), 8));
  EXPECT_EQ(classSymbol->kindWords.type.instanceSize, 16);
}

// The variable stays in the name table with its kept module, so its type
// is made to live as long (a fixture symbol would leave it dangling for
// later tests that walk the table).
TEST_F(StorageClassTest, UserTypeVariableIsLinkedToItsTypeOnce) {
  BiSymbol* type = ::NewSymbol("Vector", kSymbolType);
  type->typeCode = kTypeUserType;
  type->size = 8;
  type->kindWords.type.alignment = 4;
  BiSymbol* point = Declare("Point", kSymbolVariable);
  point->typeCode = kTypeUserType;
  point->typeSymbol = type;
  point->size = type->size;
  SetStorageClass(kStoragePublic, point);
  // A second Public declaration is accepted but must not add another link, neither from the
  // variable to the type nor back.
  SetStorageClass(kStoragePublic, point);
  ASSERT_NE(point->uses, nullptr);
  EXPECT_EQ(point->uses->symbol, type);
  EXPECT_EQ(point->uses->next, nullptr);
  ASSERT_NE(type->usedBy, nullptr);
  EXPECT_EQ(type->usedBy->symbol, point);
  EXPECT_EQ(type->usedBy->next, nullptr);
}

TEST_F(StorageClassTest, MeTakesTheReservedResultSlot) {
  BiSymbol* procedure = EnterProcedure("Method");
  // Set beforehand as the procedure's reserved slot. Me has to land on it, at offset 8, instead of
  // taking new space in the frame.
  procedure->kindWords.procedure.resultOffset = 8;
  BiSymbol* me = NewSymbol(kSymbolVariable, kTypeObject, TypeSize(kTypeObject));
  DeclareMeVariable(me);
  EXPECT_EQ(me->storageClass, kStorageFrame);
  EXPECT_EQ(me->kindWords.variable.offset, 8);
  EXPECT_EQ(me->flags & (kFlagLocal | kFlagDefined), kFlagLocal | kFlagDefined);
  EXPECT_EQ(procedure->kindWords.procedure.locals, me);
}

}  // namespace
