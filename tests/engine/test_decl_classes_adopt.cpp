/*
 * Follows a declaration from the symbol tables to the declaration tree. Declaring a name makes the
 * tables call a hook, which adds a pending record; an end hook may then complete the last record
 * with its end position. The module's AdoptPendingDeclarations turns the records into declaration
 * objects, puts them among its children and empties the list, while DiscardPendingDeclarations
 * destroys the announced symbols instead. The pending list is shared by all modules' declarations,
 * so a test must clear out records it did not mean to adopt.
 */
#include <string>
#include <vector>

#include "decl_fixture.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_table.h"

// The declaration hooks record what the symbol tables announce; the module
// then turns the records into declaration objects.
class PendingDeclarationTest : public DeclObjectTest {
protected:
  // The base fixture must come first, since it makes the module whose scope is entered here. The
  // hooks have to be in place before the first Announce, or nothing would be recorded.
  void SetUp() override {
    DeclObjectTest::SetUp();
    SetDeclarationHooks(RecordPendingDeclaration, RecordPendingDeclarationEnd);
    EnterDeclarationScope(first_->Symbol(), kScopeModule);
  }

  // Declares the name through the symbol tables, which announce it.
  BiSymbol* Announce(const char* name, int32_t kind, int32_t storageClass) {
    BiSymbol* symbol = Declare(name, kind, storageClass);
    symbol->line = 40;
    return symbol;
  }
};

TEST_F(PendingDeclarationTest, HooksRecordAnnouncedSymbolsAndTheirEnds) {
  BiSymbol* first = Announce("Alpha", kSymbolVariable, kStorageModule);
  BiSymbol* second = Announce("Beta", kSymbolVariable, kStorageModule);
  ASSERT_EQ(PendingDeclarationCount(), 2);
  CallDeclarationEndHook(first, 99, 1, 1);  // not the last record: ignored
  CallDeclarationEndHook(second, 120, 7, 5);
  // The numbers given to the end hook are the end offset, the line and the column. The first
  // record keeps its end offset of 0, because by then Beta was the last.
  const PendingDeclaration& last = *PendingDeclarationAt(1);
  EXPECT_STREQ(last.name, "Beta");
  EXPECT_EQ(last.symbol, second);
  EXPECT_EQ(last.endOffset, 120);
  EXPECT_EQ(last.line, 7);
  EXPECT_EQ(last.column, 5);
  EXPECT_EQ(PendingDeclarationAt(0)->endOffset, 0);
  EXPECT_NE(first->flags & kFlagDeclaredToHost, 0u);  // held for the declaration object
}

namespace {

struct AdoptCase {
  const char* name;
  int32_t kind;
  int32_t storageClass;
  uint32_t marks;
  int32_t typeCode;
  const char* className;
  // The expected IsPublic answer as a number; in these rows it is 1 exactly where the storage
  // class is kStoragePublic.
  int32_t isPublic;
};

}  // namespace

TEST_F(PendingDeclarationTest, EachKindGetsItsDeclarationClass) {
  // The symbol's kind picks the class, with one exception: two code blocks differ only in their
  // type, String giving ZiCodeDecl and 0 giving ZiDirectiveDecl. Procedures, routines and natives
  // share ZiProcedureDecl.
  const AdoptCase cases[] = {
      {"Count", kSymbolVariable, kStoragePublic, 0, kTypeLong, "ZiVariableDecl", 1},
      {"Secret", kSymbolVariable, kStorageModule, 2, kTypeLong, "ZiVariableDecl", 0},
      {"Limit", kSymbolConstant, kStorageModule, 0, kTypeInteger, "ZiConstantDecl", 0},
      {"Init1", kSymbolCodeBlock, kStorageModule, 0, kTypeString, "ZiCodeDecl", 0},
      {"Directive1", kSymbolCodeBlock, kStorageModule, 0, 0, "ZiDirectiveDecl", 0},
      {"Caption", kSymbolProperty, kStoragePublic, 0, kTypeString, "ZiPropertyDecl", 1},
      {"Work", kSymbolProcedure, kStorageModule, 0, kTypeNone, "ZiProcedureDecl", 0},
      {"Beep", kSymbolRoutine, kStoragePublic, 0, kTypeNone, "ZiProcedureDecl", 1},
      {"Native", kSymbolNative, kStoragePublic, 0, kTypeLong, "ZiProcedureDecl", 1},
  };
  for (const AdoptCase& c : cases) {
    BiSymbol* symbol = Announce(c.name, c.kind, c.storageClass);
    // These are filled in after the announcement, so the class must be chosen at adoption;
    // choosing it in the hook would miss the type that separates code from directive.
    symbol->marks = c.marks;
    symbol->typeCode = c.typeCode;
  }
  BiSymbol* shape = LookupClass("Shape", nullptr, true, nullptr);
  ASSERT_NE(shape, nullptr);
  // The class is recorded by calling the hook function directly, after the table's symbols, which
  // is why it is looked for at the end of the adopted array.
  RecordPendingDeclaration("Shape", shape);

  ZuPtrArray adopted;
  testing::internal::CaptureStdout();  // the property's trace when it goes
  first_->AdoptPendingDeclarations(nullptr, false, adopted);
  EXPECT_EQ(PendingDeclarationCount(), 0);
  ASSERT_EQ(adopted.Count(), static_cast<int32_t>(std::size(cases)) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const AdoptCase& c = cases[i];
    auto* d = static_cast<ZiDecl*>(adopted.GetAt(static_cast<int32_t>(i)));
    EXPECT_TRUE(d->IsClassNamed(c.className)) << c.name;
    EXPECT_STREQ(d->NameText(), c.name);
    EXPECT_EQ(d->IsPublic(), c.isPublic) << c.name;
    // The link runs both ways: the declaration knows its symbol and the symbol points back at the
    // declaration.
    EXPECT_EQ(d->Symbol()->decl, d) << c.name;
    EXPECT_EQ(d->Parent(), first_);
    EXPECT_EQ(d->Location().Module(), first_);
    EXPECT_EQ(d->Location().Line(), 40) << c.name;  // no end recorded: the symbol's line
  }
  auto* code = static_cast<ZiCodeDecl*>(adopted.GetAt(3));
  // The symbol's type is String, but the code declaration reports its result as a C string.
  EXPECT_EQ(code->ResultType(), kTypeCString);
  auto* shapeDecl = static_cast<ZiDecl*>(adopted.GetAt(adopted.Count() - 1));
  EXPECT_TRUE(shapeDecl->IsClassNamed("ZiClassDecl"));
  // A class takes its visibility from the level of the scope it was found in, so the expectation
  // is worked out from the symbol.
  EXPECT_EQ(shapeDecl->IsPublic(), shape->scopeLevel == kScopeModule ? 0 : 1);
  // The program is destroyed here, and not in the fixture, so that the property's trace falls
  // inside the capture, which is then closed.
  program_decl_.reset();
  testing::internal::GetCapturedStdout();
}

TEST_F(PendingDeclarationTest, AdoptedDeclarationsGoAtTheReference) {
  DeclareIn<ZiVariableDecl>(first_, "Head", kSymbolVariable, kStorageModule);
  ZiVariableDecl* tail = DeclareIn<ZiVariableDecl>(first_, "Tail", kSymbolVariable, kStorageModule);
  EnterDeclarationScope(first_->Symbol(), kScopeModule);
  ClearPendingDeclarations();  // DeclareIn announced these too

  BiSymbol* one = Announce("One", kSymbolVariable, kStorageModule);
  CallDeclarationEndHook(one, 10, 3, 9);
  Announce("Two", kSymbolVariable, kStorageModule);
  ZuPtrArray adopted;
  // With true the new declarations go before the reference, in the order announced, so One and Two
  // land between Head and Tail.
  first_->AdoptPendingDeclarations(tail, true, adopted);
  EXPECT_EQ(ChildNames(first_), (std::vector<std::string>{"Head", "One", "Two", "Tail"}));
  EXPECT_EQ(static_cast<ZiDecl*>(adopted.GetAt(0))->Location().Line(), 3);
  EXPECT_EQ(static_cast<ZiDecl*>(adopted.GetAt(0))->Location().Column(), 9);

  Announce("Three", kSymbolVariable, kStorageModule);
  // With false they go after the reference, here directly behind Head. The same array is passed
  // again and is added to, not emptied, so it ends with three entries.
  first_->AdoptPendingDeclarations(first_->Child(0), false, adopted);
  EXPECT_EQ(ChildNames(first_),
            (std::vector<std::string>{"Head", "Three", "One", "Two", "Tail"}));
  EXPECT_EQ(adopted.Count(), 3);
}

TEST_F(PendingDeclarationTest, DeletingADeclarationDestroysItsSymbol) {
  Announce("Gone", kSymbolVariable, kStorageModule);
  ZuPtrArray adopted;
  first_->AdoptPendingDeclarations(nullptr, false, adopted);
  // Adoption makes the declaration owner of its symbol, so removing it with deletion also takes
  // the name out of the module's scope.
  ASSERT_EQ(first_->RemoveNamed(ZuString("Gone"), true), 0);
  EnterDeclarationScope(first_->Symbol(), kScopeModule);
  EXPECT_EQ(Find("Gone"), nullptr);
}

TEST_F(PendingDeclarationTest, DiscardDestroysTheAnnouncedSymbols) {
  BiSymbol* symbol = Announce("Failed", kSymbolVariable, kStorageModule);
  RecordPendingDeclaration("Failed", symbol);  // announced twice, destroyed once
  // No declaration object exists yet to own the symbol, so discarding has to destroy it, and must
  // do so once although two records point to it.
  DiscardPendingDeclarations();
  EXPECT_EQ(PendingDeclarationCount(), 0);
  EXPECT_EQ(Find("Failed"), nullptr);
  EXPECT_EQ(first_->ChildCount(), 0);
}

// A member of a user type has no declaration class of its own, so adopting one ends the process
// with code 3 instead of skipping the record.
TEST_F(PendingDeclarationTest, MemberKindCannotBeAdopted) {
  Announce("Field", kSymbolTypeMember, kStorageMember);
  ZuPtrArray adopted;
  EXPECT_EXIT(first_->AdoptPendingDeclarations(nullptr, false, adopted),
              testing::ExitedWithCode(3), "");
}
