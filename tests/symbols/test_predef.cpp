/*
 * Checks the symbols that the tables hold before a module is entered: their fixed numbers, sizes,
 * value cells, keyword tokens and result types. Tests find a symbol by number with ObjectSymbol or
 * by name with FindNameInModule and a null module, then read its fields directly. Built-in types
 * exist twice, as the named symbol and as a copy that FindTypeName returns, and the two must agree
 * on layout. The later tests enter modules to see how their names hide the built-in ones, what a
 * second InitSymbolTables drops, and where AttachToStandardModule puts a procedure.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/bistringcell.h"
#include "platform/oleauto.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_objects.h"
#include "symtab_fixture.h"

namespace {

using PredefinedTest = SymbolTablesTest;

// Images name predefined symbols by number, so these numbers may never move.
TEST_F(PredefinedTest, ObjectNumbersArePinnedInTableOrder) {
  struct Pinned {
    int32_t number;
    const char* name;
    int32_t kind;
  };
  // Several rows sit where one kind gives way to the next, such as 11 to 12 from types to
  // constants and 115 to 116 from keywords to routines. A row inserted ahead of one of these would
  // shift its number and fail here.
  const Pinned pinned[] = {
      {1, "Currency", kSymbolType},     {11, "_Address", kSymbolType},
      {12, "True", kSymbolConstant},    {14, "Null", kSymbolConstant},
      {15, "Me", kSymbolVariable},      {16, "Access", kSymbolKeyword},
      {31, "Option", kSymbolKeyword},   {115, "To", kSymbolKeyword},
      {116, "FileLen", kSymbolRoutine}, {233, "_String", kSymbolRoutine},
      {234, "CVErr", kSymbolRoutine},   {239, "Public", kSymbolKeyword},
      {244, "END_EXEC", kSymbolKeyword},
  };
  for (const Pinned& p : pinned) {
    BiSymbol* symbol = ObjectSymbol(p.number);
    ASSERT_NE(symbol, nullptr) << p.number;
    EXPECT_STREQ(symbol->name, p.name) << p.number;
    EXPECT_EQ(symbol->kind, p.kind) << p.name;
    EXPECT_EQ(symbol->objectNumber, p.number) << p.name;
  }
  // Every number up to 244 is a predefined symbol at level 0.
  for (int32_t number = 1; number <= kPredefinedSymbolCount; ++number) {
    BiSymbol* symbol = ObjectSymbol(number);
    ASSERT_NE(symbol, nullptr) << number;
    EXPECT_EQ(symbol->scopeLevel, kScopePredefined) << symbol->name;
    // The origin changes at one number: rows up to kPredefinedRowCount are predefined, and those
    // after it are extensions.
    EXPECT_EQ(GetSymbolOrigin(symbol->flags),
              number <= kPredefinedRowCount ? kOriginPredefined : kOriginExtension)
        << symbol->name;
  }
}

TEST_F(PredefinedTest, BuiltinTypeCopiesTakeTheNumbersAfterThePredefinedSymbols) {
  const char* copies[] = {"Integer", "Long",    "Single",   "Double",  "Currency",
                          "String",  "Variant", "_CString", "_Address"};
  // The copies are numbered in the order of the list above. With 244 predefined symbols, Integer
  // is 245 and _Address, the ninth, is 253.
  int32_t number = kPredefinedSymbolCount + 1;
  for (const char* name : copies) {
    BiSymbol* copy = ObjectSymbol(number);
    ASSERT_NE(copy, nullptr) << number;
    EXPECT_STREQ(copy->name, name);
    // The same name leads to two symbols: FindTypeName gives the copy, FindNameInModule the
    // original.
    EXPECT_EQ(copy, FindTypeName(name, nullptr, nullptr, -1));
    EXPECT_NE(copy, FindNameInModule(nullptr, name)) << "the copy is a symbol of its own";
    ++number;
  }
  // The counter has moved one past the last copy, so 253 has to be the end of the reserved
  // numbers.
  EXPECT_EQ(number - 1, kPredefinedObjectNumbers);
  // Object and Any have no copy, so a caller of FindTypeName must expect null for them.
  EXPECT_EQ(FindTypeName("Object", nullptr, nullptr, -1), nullptr);
  EXPECT_EQ(FindTypeName("Any", nullptr, nullptr, -1), nullptr);
}

// Sizes follow the 64-bit model: pointer-sized things and String cells are
// 8 and 16 bytes, and 8-byte values align to 8.
TEST_F(PredefinedTest, BuiltinTypesHaveTheirSizesAndAlignments) {
  struct Layout {
    int32_t code;
    const char* name;
    int32_t size;
    int32_t alignment;
  };
  const Layout layouts[] = {
      {kTypeInteger, "Integer", 2, 2},
      {kTypeLong, "Long", 4, 4},
      {kTypeSingle, "Single", 4, 4},
      {kTypeDouble, "Double", 8, 8},
      {kTypeCurrency, "Currency", 8, 8},
      {kTypeString, "String", sizeof(BiString), 8},
      {kTypeVariant, "Variant", sizeof(VARIANT), 8},
      {kTypeCString, "_CString", sizeof(char*), 8},
      {kTypeAddress, "_Address", sizeof(void*), 8},
      {kTypeObject, "Object", sizeof(void*), 8},
  };
  for (const Layout& layout : layouts) {
    BiSymbol* symbol = PredefinedTypeSymbol(layout.code);
    ASSERT_NE(symbol, nullptr) << layout.name;
    EXPECT_STREQ(symbol->name, layout.name);
    // A type code leads to the original symbol, not to the copy.
    EXPECT_EQ(symbol, FindNameInModule(nullptr, layout.name));
    EXPECT_EQ(symbol->typeCode, layout.code);
    EXPECT_EQ(symbol->size, layout.size) << layout.name;
    EXPECT_EQ(symbol->kindWords.type.alignment, layout.alignment) << layout.name;
    // Object has no copy, which is why this part is conditional. A copy repeats the size,
    // alignment and type code but has no parent or type symbol.
    if (BiSymbol* copy = FindTypeName(layout.name, nullptr, nullptr, -1)) {
      EXPECT_EQ(copy->size, layout.size);
      EXPECT_EQ(copy->kindWords.type.alignment, layout.alignment);
      EXPECT_EQ(copy->typeCode, layout.code);
      EXPECT_EQ(copy->parent, nullptr);
      EXPECT_EQ(copy->typeSymbol, nullptr);
    }
  }
  // The element type is spelled out because a bare braced list would need elements of one single
  // type. Codes without a predefined symbol, 0 and the unknown 99 among them, give null.
  for (int32_t code : std::initializer_list<int32_t>{kTypeInt32, kTypeUserType, kTypeArray,
                                                      kTypeNone, kTypeAny, 0, 99})
    EXPECT_EQ(PredefinedTypeSymbol(code), nullptr) << code;
  // Any does have a symbol that can be found by name, although its type code gave null above.
  BiSymbol* any = FindNameInModule(nullptr, "Any");
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->size, 0);
}

TEST_F(PredefinedTest, ConstantsCarryTheirValueCells) {
  struct Constant {
    const char* name;
    int32_t typeCode;
    // The first two bytes of the value cell. For an Integer that is the whole value, with True as
    // -1; for a Variant it is the type tag, which a VARIANT starts with.
    int16_t firstBits;
    int32_t size;
  };
  const Constant constants[] = {
      {"True", kTypeInteger, -1, 2},
      {"False", kTypeInteger, 0, 2},
      {"Null", kTypeVariant, VT_NULL, static_cast<int32_t>(sizeof(VARIANT))},
  };
  for (const Constant& c : constants) {
    BiSymbol* symbol = FindNameInModule(nullptr, c.name);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->kind, kSymbolConstant);
    EXPECT_EQ(symbol->typeCode, c.typeCode) << c.name;
    EXPECT_EQ(symbol->size, c.size) << c.name;
    int16_t firstBits;
    // Copying the bytes avoids assuming how the cell is typed or aligned.
    std::memcpy(&firstBits, symbol->kindWords.constant.value, sizeof(firstBits));
    EXPECT_EQ(firstBits, c.firstBits) << c.name;
  }
}

TEST_F(PredefinedTest, RowsSetUpTheirSymbolsByKind) {
  // The spellings me and OPTION differ in case from the stored names, so these lookups also show
  // that case is ignored.
  BiSymbol* me = FindNameInModule(nullptr, "me");
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(me->flags & kFlagMe);
  EXPECT_EQ(me->typeCode, 0) << "Me's id is not stored as its type";
  EXPECT_EQ(me->value, 4);

  BiSymbol* option = FindNameInModule(nullptr, "OPTION");
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->kindWords.keyword.tokenNumber, 348);
  EXPECT_EQ(option->value, 2) << "allowed at module level only";

  BiSymbol* nothing = FindNameInModule(nullptr, "Nothing");
  BiSymbol* noParent = FindNameInModule(nullptr, "NO_PARENT");
  ASSERT_NE(nothing, nullptr);
  ASSERT_NE(noParent, nullptr);
  // Nothing and NO_PARENT are separate symbols with one token number, so code that goes by the
  // token cannot tell them apart.
  EXPECT_NE(nothing, noParent);
  EXPECT_EQ(nothing->kindWords.keyword.tokenNumber, 289);
  EXPECT_EQ(noParent->kindWords.keyword.tokenNumber, 289);

  BiSymbol* chr = FindNameInModule(nullptr, "Chr");
  ASSERT_NE(chr, nullptr);
  EXPECT_STREQ(chr->name, "Chr");
  // The type suffix is kept beside the name and not in it: Chr is stored without one and has
  // String here, while Abs has 0.
  EXPECT_EQ(chr->suffixType, kTypeString);
  EXPECT_EQ(chr->kindWords.routine.builtInNumber, 19);
  EXPECT_EQ(FindNameInModule(nullptr, "Abs")->suffixType, 0);
}

TEST_F(PredefinedTest, StatementBuiltInsHaveNoResultType) {
  for (const char* name : {"AppActivate", "Beep", "FileCopy", "Randomize", "Reset", "SendKeys",
                           "SetAttr"}) {
    BiSymbol* symbol = FindNameInModule(nullptr, name);
    ASSERT_NE(symbol, nullptr) << name;
    EXPECT_EQ(symbol->typeCode, kTypeNone) << name;
  }
  for (const char* name : {"Abs", "MsgBox", "Len", "_String", "TypeName"}) {
    BiSymbol* symbol = FindNameInModule(nullptr, name);
    ASSERT_NE(symbol, nullptr) << name;
    // Built-ins that give a value carry 0 here, not the kTypeNone of the statements above.
    EXPECT_EQ(symbol->typeCode, 0) << name;
  }
}

// "Public" is both a predefined row and an extension row; the extension,
// linked last, answers first, so Compatibility Strict hides the name.
TEST_F(PredefinedTest, PublicIsTheExtensionRow) {
  BiSymbol* found = FindNameInModule(nullptr, "Public");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->objectNumber, 239);
  EXPECT_EQ(found->kindWords.keyword.tokenNumber, 374);
  EXPECT_EQ(GetSymbolOrigin(found->flags), kOriginExtension);

  // No module is current, so this sets the process default. The lookup then gives null and does
  // not fall back to the predefined row of the same name.
  EXPECT_TRUE(ParseOptionDirective(nullptr, "Option Compatibility Strict"));
  EXPECT_EQ(FindNameInModule(nullptr, "Public"), nullptr);
}

TEST_F(PredefinedTest, ModuleVariableHidesBuiltInWithinItsModule) {
  BiSymbol* builtIn = FindNameInModule(nullptr, "Len");
  BiSymbol* a = EnterModule("A");
  BiSymbol* len = Declare("Len", kSymbolVariable, kStorageModule);
  EXPECT_NE(len, builtIn);
  EXPECT_EQ(Find("len"), len);
  RestoreCurrentScope();
  EnterModule("B");
  // A's variable is out of reach from B, so the built-in answers again. Naming A in the next
  // lookup still finds the variable while B is current.
  EXPECT_EQ(Find("Len"), builtIn);
  EXPECT_EQ(FindNameInModule(a, "Len"), len);
}

TEST_F(PredefinedTest, LaterInitDropsEveryModuleAndKeepsThePredefinedSymbols) {
  BiSymbol* a = EnterModule("A");
  RestoreCurrentScope();
  BiSymbol* b = EnterModule("B");
  // The list may already hold modules, so the new ones are located relative to its present length.
  size_t destroyedBefore = DestroyedModules().size();
  ASSERT_EQ(InitSymbolTables(), 0);
  EXPECT_EQ(DestroyedModules().size(), destroyedBefore + 2);
  EXPECT_EQ(DestroyedModules().back(), a) << "the newest module goes first";
  // B was entered last and is destroyed first, so it sits at destroyedBefore with A behind it.
  EXPECT_EQ(DestroyedModules()[destroyedBefore], b);
  BiSymbol* program = FindProgramSymbol(program_.c_str(), false);
  EXPECT_FALSE(ModuleNameExists(program, "A"));
  EXPECT_FALSE(ModuleNameExists(program, "B"));
  // Both scope pointers have to be cleared, since B was current and has just been destroyed.
  EXPECT_EQ(SymbolScopeState().currentScope, nullptr);
  EXPECT_EQ(SymbolScopeState().declarationContext, nullptr);
  // The numbering survives a second init: Currency is still number 1.
  EXPECT_STREQ(ObjectSymbol(1)->name, "Currency");
  EXPECT_NE(FindNameInModule(nullptr, "Integer"), nullptr);
}

TEST_F(PredefinedTest, AttachToStandardModuleMovesAProcedureOutOfAClassModule) {
  BiSymbol* standard = EnterModule("Standard");
  RestoreCurrentScope();
  BiSymbol* classModule = EnterModule("Widget");
  // The type code Object is what makes a module count as a class module here.
  classModule->typeCode = kTypeObject;
  BiSymbol* procedure = Declare("Generated", kSymbolNative, kStorageNone);
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->module, classModule);
  AttachToStandardModule(procedure);
  EXPECT_EQ(procedure->parent, standard);

  RestoreCurrentScope();
  BiSymbol* other = EnterModule("Plain");
  BiSymbol* own = Declare("OwnService", kSymbolNative, kStorageNone);
  // With no parent set and a module that is not a class, the procedure goes to its own module,
  // although Standard was entered earlier.
  own->parent = nullptr;
  AttachToStandardModule(own);
  EXPECT_EQ(own->parent, other);
}

TEST_F(PredefinedTest, AttachToStandardModuleKeepsTheParentWithoutAStandardModule) {
  BiSymbol* classModule = EnterModule("Lonely");
  // The one module entered here is a class module, so there is nowhere to move the procedure and
  // its parent must stay.
  classModule->typeCode = kTypeObject;
  BiSymbol* procedure = Declare("Generated", kSymbolNative, kStorageNone);
  BiSymbol* parent = procedure->parent;
  AttachToStandardModule(procedure);
  EXPECT_EQ(procedure->parent, parent);
}

}  // namespace
