/*
 * Feeds option directives as text to ParseOptionDirective and checks which bits end up in a
 * module's option flag word, then reads and writes that same word through the getters, the setters
 * and CheckOptionBase. The fixture enters module M before a test body runs, and tests drop or
 * restore the current scope to see what answers when no module is current. The last two tests
 * cover the error and declaration hooks, which are shared by the whole process and so are set back
 * to null before those tests end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "symbols/zwbi_hooks.h"
#include "symbols/zwbi_options.h"
#include "symtab_fixture.h"

namespace {

class OptionTest : public SymbolTablesTest {
protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    module_ = EnterModule("M");
  }

  // Gives a reference into the module's own words, so a test can preset the flags and see what was
  // written without relying on the getters or setters under test.
  uint32_t& Flags() { return module_->kindWords.module.optionFlags; }

  // Stays usable while another scope or none is current, so Flags() still reads M's word then.
  BiSymbol* module_ = nullptr;
};

// One directive applied to a module whose flags start as given.
struct DirectiveCase {
  const char* text;
  uint32_t before;
  bool accepted;
  // Checked for refused directives too, where it equals before: a refusal leaves the flags as they
  // were.
  uint32_t after;
};

// The given bit tells an explicit Option Base 0 from no Option Base at all, since both leave the
// one bit clear.
constexpr uint32_t kBase0 = kOptionBaseGiven;
constexpr uint32_t kBase1 = kOptionBaseGiven | kOptionBaseOne;

// The leading word Option may be left out but not doubled, and a comment needs a blank before its
// apostrophe. Binary and Relax clear a bit instead of setting one. Option Base depends on what was
// given before: Base 1 is refused once a base was given, even the same one, while Base 0 may be
// repeated after Base 0.
const DirectiveCase kDirectiveCases[] = {
    {"Option Explicit", 0, true, kOptionExplicit},
    {"explicit", 0, true, kOptionExplicit},
    {"OPTION EXPLICIT ' say every name", 0, true, kOptionExplicit},
    {"Option Explicit 'comment", 0, true, kOptionExplicit},
    {"  Option\tExplicit\r\n", 0, true, kOptionExplicit},
    {"Option Explicit On", 0, false, 0},
    {"Option Explicit'comment", 0, false, 0},
    {"Option Compare Text", 0, true, kOptionCompareText},
    {"Option Compare Binary", kOptionCompareText | kOptionExplicit, true, kOptionExplicit},
    {"Option Compare Database", 0, false, 0},
    {"Option Compare", 0, false, 0},
    {"Option Base 1", 0, true, kBase1},
    {"Option Base 1", kBase1, false, kBase1},
    {"Option Base 1", kBase0, false, kBase0},
    {"Option Base 0", 0, true, kBase0},
    {"Option Base 0", kBase0, true, kBase0},
    {"Option Base 0", kBase1, false, kBase1},
    {"Option Base 2", 0, false, 0},
    {"Option Base 01", 0, false, 0},
    {"Option Base", 0, false, 0},
    {"Option Type Checking Static", 0, true, kOptionTypeCheckingStatic},
    {"type checking relax", kOptionTypeCheckingStatic, true, 0},
    {"Option Type Checking", 0, false, 0},
    {"Option Type Strict", 0, false, 0},
    {"Option Compatibility Strict", 0, true, kOptionCompatibilityStrict},
    {"Option Compatibility Relax", kOptionCompatibilityStrict, true, 0},
    {"Option Compatibility Loose", 0, false, 0},
    {"Option Private Module", 0, false, 0},
    {"Option", 0, false, 0},
    {"", 0, false, 0},
    {"Option Option Explicit", 0, false, 0},
};

TEST_F(OptionTest, DirectiveTable) {
  for (const DirectiveCase& c : kDirectiveCases) {
    // Presetting the whole word keeps a row from depending on the one before it, which matters for
    // Option Base.
    Flags() = c.before;
    EXPECT_EQ(ParseOptionDirective(module_, c.text), c.accepted) << "\"" << c.text << "\"";
    EXPECT_EQ(Flags(), c.after) << "\"" << c.text << "\"";
  }
  EXPECT_FALSE(ParseOptionDirective(module_, nullptr));
}

TEST_F(OptionTest, ParseOptionDirectivePutsThePreviousScopeBack) {
  BiSymbol* other = module_;
  // M stops being current here, so the directive below is aimed at a module other than the one in
  // scope.
  RestoreCurrentScope();
  BiSymbol* current = EnterModule("Current");
  EXPECT_TRUE(ParseOptionDirective(other, "Option Explicit"));
  EXPECT_EQ(SymbolScopeState().currentScope, current);
  EXPECT_EQ(SymbolScopeState().declarationContext, current);
  EXPECT_TRUE(other->kindWords.module.optionFlags & kOptionExplicit);
  EXPECT_FALSE(current->kindWords.module.optionFlags & kOptionExplicit);
}

TEST_F(OptionTest, GettersReadTheCurrentModule) {
  struct Getter {
    uint32_t flag;
    bool (*get)();
  };
  const Getter getters[] = {
      {kOptionCompatibilityStrict, GetOptionCompatibility},
      {kOptionTypeCheckingStatic, GetOptionTypeCheckingStatic},
      {kOptionBaseOne, GetOptionBaseOne},
      {kOptionExplicit, GetOptionExplicit},
      {kOptionCompareText, GetOptionCompareText},
  };
  for (const Getter& getter : getters) {
    Flags() = getter.flag;
    // One bit is set at a time and the whole set of getters is asked, so a getter that reads a
    // neighbour's bit fails too. GetOptionBaseOne looks at its bit alone, without the given bit
    // that CheckOptionBase requires.
    for (const Getter& other : getters) EXPECT_EQ(other.get(), other.flag == getter.flag);
  }
}

TEST_F(OptionTest, GettersGiveTheDefaultsWithoutACurrentModule) {
  // With all bits set in M, a getter that still reached M would answer true.
  Flags() = ~0u;
  SetCurrentScope(nullptr);
  EXPECT_FALSE(GetOptionCompatibility());
  EXPECT_FALSE(GetOptionTypeCheckingStatic());
  EXPECT_FALSE(GetOptionBaseOne());
  EXPECT_FALSE(GetOptionExplicit());
  EXPECT_FALSE(GetOptionCompareText());
  EXPECT_EQ(CheckOptionBase(0), 0);
  EXPECT_EQ(CheckOptionBase(1), 0);
}

TEST_F(OptionTest, CompatibilityWithoutAModuleSetsTheProcessDefault) {
  SetCurrentScope(nullptr);
  EXPECT_TRUE(ParseOptionDirective(nullptr, "Option Compatibility Strict"));
  EXPECT_TRUE(GetOptionCompatibility());
  EXPECT_EQ(Flags() & kOptionCompatibilityStrict, 0u);
  RestoreCurrentScope();
  EXPECT_FALSE(GetOptionCompatibility()) << "a current module answers for itself";
  SetCurrentScope(nullptr);
  // Clears the process default again, so the strict setting is not left behind when the test ends.
  EXPECT_TRUE(ParseOptionDirective(nullptr, "compatibility relax"));
  EXPECT_FALSE(GetOptionCompatibility());
  // The other directives need a module to take effect.
  EXPECT_FALSE(ParseOptionDirective(nullptr, "Option Explicit"));
  EXPECT_FALSE(ParseOptionDirective(nullptr, "Option Base 1"));
}

TEST_F(OptionTest, CheckOptionBaseComparesWithTheBaseInForce) {
  struct Case {
    uint32_t flags;
    int32_t base;
    // 1 means Base 0 was given and 1 is asked for; 2 means Base 1 was given and something other
    // than 1 is asked for; the rest give 0. So 7 gives 2 against Base 1 but 0 against Base 0.
    int32_t result;
  };
  // The Base 1 bit counts only while an Option Base was given.
  const Case cases[] = {
      {0, 0, 0},      {0, 1, 0},      {kOptionBaseOne, 0, 0},
      {kBase0, 0, 0}, {kBase0, 1, 1}, {kBase1, 1, 0},
      {kBase1, 0, 2}, {kBase1, 7, 2}, {kBase0, 7, 0},
  };
  for (const Case& c : cases) {
    Flags() = c.flags;
    EXPECT_EQ(CheckOptionBase(c.base), c.result) << c.flags << " base " << c.base;
  }
}

TEST_F(OptionTest, SettersChangeOneFlagAndReturnThePreviousSetting) {
  EXPECT_FALSE(SetOptionExplicit(1));
  EXPECT_TRUE(GetOptionExplicit());
  // 2 has bit 0 clear, so it turns the option off although it is not zero, while the 3 passed
  // below turns one on.
  EXPECT_TRUE(SetOptionExplicit(2)) << "only bit 0 counts";
  EXPECT_FALSE(GetOptionExplicit());
  EXPECT_FALSE(SetOptionCompareText(3));
  EXPECT_TRUE(GetOptionCompareText());
  EXPECT_TRUE(SetOptionCompareText(0));
  EXPECT_EQ(Flags(), 0u);

  SetOptionBase(1, 1);
  EXPECT_EQ(Flags(), kBase1);
  // Both base bits are rewritten by a call: 3 counts as given, and the 0 clears the one bit left
  // by the call before.
  SetOptionBase(3, 0);
  EXPECT_EQ(Flags(), kBase0);
  SetOptionBase(0, 0);
  EXPECT_EQ(Flags(), 0u);

  SetCurrentScope(nullptr);
  EXPECT_FALSE(SetOptionExplicit(1));
  SetOptionBase(1, 1);
  RestoreCurrentScope();
  EXPECT_EQ(Flags(), 0u) << "nothing changes without a current module";
}

TEST_F(OptionTest, ErrorHookReceivesTheTextAndTheDefaultFreesIt) {
  struct Received {
    int32_t number;
    std::string text;
    uint16_t line, column, length;
  };
  // Static because a lambda that becomes a plain function pointer cannot capture locals; cleared
  // because it outlives one run of the test.
  static std::vector<Received> received;
  received.clear();
  SetErrorHook([](ZiDecl*, int32_t number, char* text, uint16_t line, uint16_t column,
                  uint16_t length) {
    received.push_back({number, text, line, column, length});
    // The hook owns the text, so it copies it into the record first and frees it after.
    ZuFree(text);
  });
  CallErrorHook(nullptr, -215, ZuStrDup("variable x already defined"), 3, 5, 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].number, -215);
  EXPECT_EQ(received[0].text, "variable x already defined");
  EXPECT_EQ(received[0].line, 3);
  EXPECT_EQ(received[0].column, 5);

  SetErrorHook(nullptr);
  // Taken before the text is duplicated, so an equal count afterwards proves that the default hook
  // freed it.
  int64_t live = ZuLiveBlockCount();
  CallErrorHook(nullptr, 5, ZuStrDup("freed by the default"), 0, 0, 0);
  EXPECT_EQ(ZuLiveBlockCount(), live);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(OptionTest, DeclarationHooksFallBackToTheirDefaults) {
  static int ended;
  ended = 0;
  SetDeclarationHooks(nullptr, [](BiSymbol*, int32_t, int32_t, int32_t) { ++ended; });
  BiSymbol symbol = {};
  symbol.flags = kFlagDeclaredToHost | kFlagDefined;
  CallDeclarationHook("x", &symbol);
  // The default declaration hook takes back the declared-to-host mark and leaves the other flag
  // alone.
  EXPECT_EQ(symbol.flags, kFlagDefined);
  CallDeclarationEndHook(&symbol, 10, 1, 1);
  EXPECT_EQ(ended, 1);
  SetDeclarationHooks(nullptr, nullptr);
  CallDeclarationEndHook(&symbol, 10, 1, 1);
  EXPECT_EQ(ended, 1);

  EXPECT_FALSE(SuppressDeclarationHook(true));
  EXPECT_TRUE(DeclarationHookSuppressed());
  // The return value is the setting before the call, which lets a caller put it back.
  EXPECT_TRUE(SuppressDeclarationHook(false));
  EXPECT_FALSE(DeclarationHookSuppressed());
}

}  // namespace
