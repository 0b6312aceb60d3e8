/*
 * Exercises declaration objects: renaming them, switching them between public and private,
 * collecting what they use, and waking them. The tests declare variables in the fixture's two
 * modules, link user to used where dependencies matter, and compare the declaration's answer with
 * the symbol behind it, because the two must stay in step. Name lookups answer for the scope
 * entered last, so a test enters a module before it calls Find.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "decl_fixture.h"
#include "symbols/bisym_table.h"

namespace {

// Walks the map by handing each key back to NextKey until it returns null. The sort lets the tests
// write expected keys alphabetically, whatever order the map yields them in.
std::vector<std::string> Keys(const ZiDeclMap& map) {
  std::vector<std::string> keys;
  for (const char* key = map.FirstKey(); key; key = map.NextKey(key)) keys.emplace_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

// --- Rename ----------------------------------------------------------------

TEST_F(DeclObjectTest, RenameMovesTheSymbolToItsNewName) {
  ZiVariableDecl* counter = Variable(first_, "Counter");
  BiSymbol* symbol = counter->Symbol();
  ASSERT_EQ(counter->Rename(ZuString("Total")), 0);
  EXPECT_STREQ(counter->NameText(), "Total");
  EXPECT_STREQ(symbol->name, "Total");
  // Find looks from the current scope, so the module is entered first. The lower-case "total" must
  // reach the same symbol, and the old name must no longer lead anywhere.
  EnterDeclarationScope(first_->Symbol(), kScopeModule);
  EXPECT_EQ(Find("total"), symbol);
  EXPECT_EQ(Find("Counter"), nullptr);
}

TEST_F(DeclObjectTest, RenameRefusesTakenAndReservedNames) {
  ZiVariableDecl* counter = Variable(first_, "Counter");
  Variable(first_, "Local");
  Variable(second_, "Shared", 1);
  Variable(second_, "Hidden");
  EnterDeclarationScope(second_->Symbol(), kScopeModule);
  BiSymbol* external = Declare("Outside", kSymbolVariable, kStoragePublic);
  external->flags |= kFlagExternal;
  // The name is taken out of its chain before its level changes and linked again afterwards,
  // because the link places it by level.
  UnlinkName(external);
  external->scopeLevel = kScopeProgram;
  LinkNameInLevelOrder(external);

  struct Case {
    const char* name;
    int32_t result;
  };
  // "local" clashes with a variable of the same module and "SHARED" with a public one of the other
  // module, while "Hidden" is private there and so does not count. The successful case has to stay
  // last: after it the variable is no longer called "Counter", which the checks after a refusal
  // rely on.
  const Case cases[] = {
      {"app", -1},     {"APP", -1},    {"local", -1},  {"SHARED", -1},
      {"Outside", -1}, {"True", -1},   {"Hidden", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counter->Rename(ZuString(c.name)), c.result) << c.name;
    if (c.result == 0) continue;
    EXPECT_STREQ(counter->NameText(), "Counter") << c.name;
    EXPECT_STREQ(counter->Symbol()->name, "Counter") << c.name;
  }
}

TEST_F(DeclObjectTest, FormVariableTakesPredefinedNameInBrackets) {
  ZiVariableDecl* form = Variable(first_, "Form1");
  form->Symbol()->flags |= kFlagAutoFormVariable;
  ASSERT_EQ(form->Rename(ZuString("True")), 0);
  EXPECT_STREQ(form->NameText(), "[True]");
  EXPECT_STREQ(form->Symbol()->name, "[True]");
}

TEST_F(DeclObjectTest, ModuleRenameComparesNamesWithoutCase) {
  // "FIRST" belongs to the other module and is refused. "SECOND" is the module's own name in
  // another case, which is no clash, and the new spelling reaches the symbol.
  EXPECT_EQ(second_->Rename(ZuString("FIRST")), -1);
  EXPECT_STREQ(second_->NameText(), "Second");
  EXPECT_EQ(second_->Rename(ZuString("SECOND")), 0);
  EXPECT_STREQ(second_->Symbol()->name, "SECOND");
  EXPECT_EQ(second_->Rename(ZuString("Third")), 0);
  EXPECT_STREQ(second_->NameText(), "Third");
  EXPECT_STREQ(second_->Symbol()->name, "Third");
}

TEST_F(DeclObjectTest, IsNameFreeRefusesPredefinedNamesExceptToFormVariables) {
  ZiVariableDecl* plain = Variable(first_, "Plain");
  EXPECT_FALSE(plain->IsNameFree(ZuString("True")));
  EXPECT_TRUE(plain->IsNameFree(ZuString("Unused")));
  plain->Symbol()->flags |= kFlagAutoFormVariable;
  EXPECT_TRUE(plain->IsNameFree(ZuString("True")));
}

// --- Public and private ----------------------------------------------------

TEST_F(DeclObjectTest, TogglePublicChangesTheScopeLevel) {
  ZiVariableDecl* value = Variable(first_, "Value");
  ASSERT_EQ(value->TogglePublic(), 0);
  EXPECT_EQ(value->IsPublic(), 1);
  EXPECT_EQ(value->Symbol()->scopeLevel, kScopeProgram);
  EXPECT_EQ(value->Symbol()->storageClass, kStoragePublic);
  // From the second module the variable can be found only while it is public. The scope stays
  // entered, so the last lookup of this test asks from the same place.
  EnterDeclarationScope(second_->Symbol(), kScopeModule);
  EXPECT_EQ(Find("Value"), value->Symbol());
  ASSERT_EQ(value->TogglePublic(), 0);
  EXPECT_EQ(value->IsPublic(), 0);
  EXPECT_EQ(value->Symbol()->scopeLevel, kScopeModule);
  EXPECT_EQ(Find("Value"), nullptr);
}

TEST_F(DeclObjectTest, TogglePublicRefusesClashesAndUsersElsewhere) {
  ZiVariableDecl* value = Variable(first_, "Value");
  // The public name differs only in case, which is enough to refuse the change and leave the
  // variable private.
  Variable(second_, "value", 1);
  EXPECT_EQ(value->TogglePublic(), -1);
  EXPECT_EQ(value->IsPublic(), 0);

  ZiVariableDecl* shared = Variable(first_, "Shared", 1);
  ZiVariableDecl* sameModuleUser = Variable(first_, "Near");
  // The user in the same module would still reach a private variable; the one in the second module
  // would not, and it is what blocks the change. The last part repeats the case with the near user
  // alone, and there the change goes through.
  Link(sameModuleUser, shared);
  ZiVariableDecl* otherModuleUser = Variable(second_, "Far");
  Link(otherModuleUser, shared);
  EXPECT_EQ(shared->TogglePublic(), -1);
  EXPECT_EQ(shared->IsPublic(), 1);

  ZiVariableDecl* near = Variable(first_, "Used", 1);
  Link(sameModuleUser, near);
  EXPECT_EQ(near->TogglePublic(), 0);
  EXPECT_EQ(near->IsPublic(), 0);
}

TEST_F(DeclObjectTest, TogglePublicNeedsAModuleParent) {
  auto* procedure = DeclareIn<ZiProcedureDecl>(first_, "Work", kSymbolProcedure, kStorageModule);
  // The parent here is a procedure, and the program declaration has no module above it, so neither
  // can be toggled.
  ZiVariableDecl inner(ZuString("Inner"), procedure);
  EXPECT_EQ(inner.TogglePublic(), -1);
  EXPECT_EQ(program_decl_->TogglePublic(), -1);
}

// --- Dependencies ----------------------------------------------------------

TEST_F(DeclObjectTest, CollectUsesFollowsTheClosureOnce) {
  ZiVariableDecl* a = Variable(first_, "A");
  ZiVariableDecl* b = Variable(first_, "B");
  ZiVariableDecl* c = Variable(second_, "C", 1);
  ZiVariableDecl* hidden = Variable(second_, "Hidden");
  // Link names the user first, then what it uses. From A the walk reaches B and Hidden, from B it
  // reaches C, and C leads back to A.
  Link(a, b);
  Link(b, c);
  Link(c, a);       // a cycle ends once each name is in
  Link(a, hidden);  // private to another module: found through its symbol

  ZiDeclMap uses;
  a->CollectUses(uses);
  EXPECT_EQ(Keys(uses), (std::vector<std::string>{"A", "B", "C", "Hidden"}));
  EXPECT_EQ(uses.Find("C"), c);

  // Users are collected one step deep: A reaches C through B, yet only B is listed for C.
  EXPECT_EQ(Keys(*c->CollectUsers()), std::vector<std::string>{"B"});
  EXPECT_EQ(Keys(*a->CollectUsers()), std::vector<std::string>{"C"});
}

TEST_F(DeclObjectTest, CollectModulesOfOneDeclarationOrTheWholeModule) {
  ZiVariableDecl* a = Variable(first_, "A");
  ZiVariableDecl* b = Variable(first_, "B");
  ZiVariableDecl* c = Variable(second_, "C", 1);
  Link(b, c);
  // A uses nothing, so alone it needs just its own module. With true the whole module counts, and
  // there B brings in Second through C.
  EXPECT_EQ(Keys(*a->CollectModules(false)), std::vector<std::string>{"First"});
  EXPECT_EQ(Keys(*a->CollectModules(true)), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Keys(*b->CollectModules(false)), (std::vector<std::string>{"First", "Second"}));
}

// --- Activation ------------------------------------------------------------

namespace {

// The activation hook captures nothing, so it reaches its list through this function. The list
// outlives a test and must be cleared before it is used.
std::vector<ZiDecl*>& Activated() {
  static std::vector<ZiDecl*> activated;
  return activated;
}

}  // namespace

TEST_F(DeclObjectTest, FirstActivationWakesUsersAndCallsTheHook) {
  Activated().clear();
  SetActivationHook([](ZiDecl* d) { Activated().push_back(d); });
  ZiVariableDecl* used = Variable(first_, "Used");
  ZiVariableDecl* user = Variable(first_, "User");
  ZiVariableDecl* indirect = Variable(second_, "Indirect");
  Link(user, used);
  Link(indirect, user);

  // The declaration being activated comes last in the list, after its direct user and the user of
  // that user.
  EXPECT_EQ(used->SetActive(used, 1), 1);
  EXPECT_EQ(Activated(), (std::vector<ZiDecl*>{user, indirect, used}));
  EXPECT_EQ(user->IsActive(), 1);
  EXPECT_EQ(indirect->IsActive(), 1);
  EXPECT_EQ(used->Symbol()->marks & kMarkVisiting, 0u);

  Activated().clear();
  EXPECT_EQ(used->SetActive(used, 2), 2);  // later calls only set the flag
  EXPECT_TRUE(Activated().empty());
  EXPECT_EQ(used->IsActive(), 2);

  ZiVariableDecl* quiet = Variable(first_, "Quiet");
  Link(quiet, used);
  // Setting the flag to 0 makes the next call a step from 0 to 1 again. With no cause given, that
  // step must leave the newly linked user at 0.
  EXPECT_EQ(used->SetActive(nullptr, 0), 0);
  EXPECT_EQ(used->SetActive(nullptr, 1), 1);  // without cause, users stay asleep
  EXPECT_EQ(quiet->IsActive(), 0);
}
