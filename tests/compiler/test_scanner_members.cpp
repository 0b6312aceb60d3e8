/*
 * Follows what the scanner makes of a word after "." or "!". The fixture builds a small symbol
 * table, and the outcome depends on ScannerShared.memberContext: with a variable's symbol there,
 * the word is looked up in that variable's type, and without one it is passed on by name. The
 * lookup settles the symbol on the token, the kind of dot and the kind of parenthesis that
 * follows. ScanMember stands in for the expression actions by setting the context after the first
 * token, while the other tests scan with none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/bitree.h"
#include "scanner_fixture.h"
#include "symbols/bipredef.h"
#include "symbols/zwbi_options.h"
#include "values/bistringvalue.h"

namespace {

using Codes = std::vector<int32_t>;

// A user Type Point {X, Y}, a class Shape with a function Area, a Sub Show
// and a Print statement method, and variables of both in procedure Proc. The
// expression actions set the member context; the tests set it before the
// member names.
class ScanMemberTest : public ScannerTest {
protected:
  // Types come first, since the variables at the end point to them. The base SetUp has to run
  // before anything is added, as the symbols are made in the state it prepares.
  void SetUp() override {
    ScannerTest::SetUp();
    BiSymbol* point = MakeClass("Point");
    // MakeClass gives a class, and the type code turns it into a user type. Its members go into
    // typeMembers, while those of a class go into methods or properties.
    point->typeCode = kTypeUserType;
    pointX_ = AddMember(point->kindWords.type.typeMembers, "X", kSymbolTypeMember, point);
    AddMember(point->kindWords.type.typeMembers, "Y", kSymbolTypeMember, point);

    shape_ = MakeClass("Shape");
    // A reference, so that the members are added to the list of the class itself. With a copied
    // pointer the head of that list could stay empty.
    BiSymbol*& methods = shape_->kindWords.type.methods;
    area_ = AddMember(methods, "Area", kSymbolProcedure, shape_);
    area_->typeCode = kTypeDouble;
    AddMember(methods, "Show", kSymbolProcedure, shape_)->typeCode = kTypeNone;
    BiSymbol* print = AddMember(methods, "Print", kSymbolNative, shape_);
    // The flag marks a method that is written as a statement, and value holds the token code that
    // the scanner returns in place of an identifier.
    print->flags |= kFlagStatementMethod;
    print->value = kTokenPrint;

    // The variables below have frame storage and belong to this procedure, so it must be entered
    // before they are declared.
    EnterProcedure("Proc");
    BiSymbol* p = Declare("p", kSymbolVariable, kStorageFrame);
    p->typeCode = kTypeUserType;
    p->typeSymbol = point;
    obj_ = ObjectVariable("obj", shape_);
    Declare("v", kSymbolVariable, kStorageFrame)->typeCode = kTypeVariant;
  }

  // The tokens of "name" + rest, with the member context set to the
  // variable of that name once it is read.
  std::vector<TokenRecord*> ScanMember(const char* name, const std::string& rest) {
    Open(std::string(name) + rest);
    std::vector<TokenRecord*> tokens;
    while (NextToken() != kTokenEndOfInput) {
      tokens.push_back(CurrentToken());
      // The context is set once the variable's name has been read and before the dot is scanned.
      // From then on the scanner alone keeps it up to date, which is what chains such as
      // ".Resize.Child" rely on. The tokens are not freed here, so the caller can still inspect
      // them.
      if (tokens.size() == 1) ScannerShared.memberContext = Find(name);
    }
    return tokens;
  }

  static Codes CodesOfTokens(const std::vector<TokenRecord*>& tokens) {
    Codes codes;
    for (const TokenRecord* token : tokens) codes.push_back(token->code);
    return codes;
  }

  BiSymbol* pointX_ = nullptr;
  BiSymbol* shape_ = nullptr;
  BiSymbol* area_ = nullptr;
  BiSymbol* obj_ = nullptr;
};

// The lookup ignores case, so "x" finds the member declared as "X", while the token keeps the
// spelling of the source.
TEST_F(ScanMemberTest, AUserTypeMemberIsFoundInTheType) {
  std::vector<TokenRecord*> tokens = ScanMember("p", ".x = 1");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[1]->code, kTokenDot);
  EXPECT_EQ(tokens[2]->code, kTokenIdentifier);
  EXPECT_EQ(tokens[2]->symbol, pointX_);
  EXPECT_EQ(TokenText(tokens[2]), "x");
}

// A member that returns a value may be indexed, so Area, a Double, turns "(" into an IndexParen.
// Show returns nothing and its "(" stays an OpenParen that starts an argument, even with a blank
// before it. For a Variant the member is not known until run time, and the parenthesis is taken as
// an index.
TEST_F(ScanMemberTest, ClassMembersMarkTheirParenthesisByWhatTheyReturn) {
  std::vector<TokenRecord*> tokens = ScanMember("obj", ".Area(1)");
  EXPECT_EQ(CodesOfTokens(tokens), (Codes{kTokenIdentifier, kTokenDot, kTokenIdentifier,
                                          kTokenIndexParen, kTokenNumber, kTokenCloseParen}));
  EXPECT_EQ(tokens[2]->symbol, area_);
  FreeAllTokens();

  EXPECT_EQ(CodesOfTokens(ScanMember("obj", ".Show (1)")),
            (Codes{kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenOpenParen, kTokenNumber,
                   kTokenCloseParen}));
  FreeAllTokens();

  EXPECT_EQ(CodesOfTokens(ScanMember("v", ".Anything(1)")),
            (Codes{kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenIndexParen, kTokenNumber,
                   kTokenCloseParen}));
}

TEST_F(ScanMemberTest, ADrawingMethodIsItsStatement) {
  std::vector<TokenRecord*> tokens = ScanMember("obj", ".Print 1");
  EXPECT_EQ(CodesOfTokens(tokens),
            (Codes{kTokenIdentifier, kTokenMethodDot, kTokenPrint, kTokenNumber}));
  // The statement ends the member access, so the context must be gone or a later word could be
  // looked up in Shape.
  EXPECT_EQ(ScannerShared.memberContext, nullptr);
  EXPECT_TRUE(ScannerShared.printStatement);
}

TEST_F(ScanMemberTest, AFormReachesItsControlsAndTheDrawingMethodsOfForms) {
  BiSymbol* form1 = MakeClass("Form1");
  form1->classFlags |= kClassForm;
  form1->module = module_;
  BiSymbol* form = MakeClass("Form");
  BiSymbol* print = AddMember(form->kindWords.type.methods, "Print", kSymbolNative, form);
  print->flags |= kFlagStatementMethod;
  print->value = kTokenPrint;
  BiSymbol* procedure = Find("Proc");
  // The control has to be a variable of the module that form1 refers to, so the scope is switched
  // to the module for this one declaration and then back. "f" is declared after that and is local
  // to Proc again.
  EnterDeclarationScope(module_, kScopeModule);
  BiSymbol* control = ObjectVariable("Command1", shape_);
  EnterDeclarationScope(procedure, kScopeProcedure);
  ObjectVariable("f", form1);

  std::vector<TokenRecord*> tokens = ScanMember("f", ".command1");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2]->symbol, control);
  FreeAllTokens();

  // Form1 has no Print of its own and nothing here links it to Form, so the method has to be found
  // through the class named Form because of the kClassForm flag.
  EXPECT_EQ(CodesOfTokens(ScanMember("f", ".Print 1")),
            (Codes{kTokenIdentifier, kTokenMethodDot, kTokenPrint, kTokenNumber}));
}

TEST_F(ScanMemberTest, AnUnknownMemberIsBoundLate) {
  std::vector<TokenRecord*> tokens = ScanMember("obj", ".Resize(2).Child");
  ASSERT_GE(tokens.size(), 4u);
  // Read before the tokens are freed. The symbol itself stays, which the second scan below depends
  // on when it compares the two pointers.
  BiSymbol* resize = tokens[2]->symbol;
  ASSERT_NE(resize, nullptr);
  // The unknown name is not an error. The scanner declares a symbol for it and marks it as
  // declared only.
  EXPECT_NE(resize->flags & kFlagDeclaredOnly, 0u);
  EXPECT_EQ(tokens[3]->code, kTokenIndexParen);
  FreeAllTokens();

  // Used again, the member is the one declared the first time; with a "."
  // after it, it gives an Object.
  tokens = ScanMember("obj", ".Resize.Child");
  ASSERT_GE(tokens.size(), 3u);
  EXPECT_EQ(tokens[2]->symbol, resize);
  EXPECT_EQ(resize->typeCode, kTypeObject);
  FreeAllTokens();

  // With static checking no symbol is made up for an unknown name, and without one the "(" is not
  // taken as an index.
  ParseOptionDirective(module_, "Option Type Checking Static");
  tokens = ScanMember("obj", ".Missing(1)");
  ASSERT_GE(tokens.size(), 4u);
  EXPECT_EQ(tokens[2]->symbol, nullptr);
  EXPECT_EQ(tokens[3]->code, kTokenOpenParen);
}

// After a dot the usual meaning of a word is switched off. Rem does not start a comment, End and
// Error are no keywords, and "obj" is not bound to the variable of that name. The last row shows
// that this holds for each step of a chain.
TEST_F(ScanMemberTest, WithoutAContextAWordAfterADotIsAMemberFoundLaterByName) {
  // Built-in, keyword and variable names alike: the word, no symbol, and
  // an index paren for a "(" after it.
  const struct {
    const char* text;
    const char* member;
    Codes codes;
  } cases[] = {
      {"p.mid = 1", "mid", {kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenEqual, kTokenNumber}},
      {"p.Left(1)", "Left",
       {kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenIndexParen, kTokenNumber,
        kTokenCloseParen}},
      {"p.Len", "Len", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"p.Date", "Date", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"p.Name = 1", "Name", {kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenEqual, kTokenNumber}},
      {"p.Error", "Error", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"p.Rem = 1", "Rem", {kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenEqual, kTokenNumber}},
      {"p.End", "End", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"p.Default", "Default", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"p.obj", "obj", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"obj!Text", "Text", {kTokenIdentifier, kTokenDot, kTokenIdentifier}},
      {"obj.Area.Mid(2)", "Area",
       {kTokenIdentifier, kTokenDot, kTokenIdentifier, kTokenDot, kTokenIdentifier,
        kTokenIndexParen, kTokenNumber, kTokenCloseParen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TokenRecord*> tokens = Scan(c.text);
    EXPECT_EQ(CodesOfTokens(tokens), c.codes);
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(TokenText(tokens[2]), c.member);
    EXPECT_EQ(tokens[2]->symbol, nullptr);
    EXPECT_TRUE(messages().empty());
    FreeAllTokens();
  }
}

// The drawing words are the exception to lookup by name: even with no class to search, the dot
// becomes a MethodDot and the word after it the keyword.
TEST_F(ScanMemberTest, WithoutAContextADrawingWordAfterAMethodDotIsItsStatement) {
  EXPECT_EQ(CodesOfTokens(Scan("obj.Print 1")),
            (Codes{kTokenIdentifier, kTokenMethodDot, kTokenPrint, kTokenNumber}));
  FreeAllTokens();
  EXPECT_EQ(CodesOfTokens(Scan("obj.Line (1, 2)-(3, 4)"))[2], kTokenLine);
}

TEST_F(ScanMemberTest, ANameAfterBangGoesToACollectionDefault) {
  // Holder's default is Items, of class Coll, whose default Item takes one
  // Variant: h!Key reads as h.Items("Key").
  BiSymbol* coll = MakeClass("Coll");
  BiSymbol* item = AddMember(coll->kindWords.type.properties, "Item", kSymbolProperty, coll);
  item->flags |= kFlagDefaultMember;
  // The count and the parameter list describe the same single Variant, which is what lets the
  // default take a string key.
  item->kindWords.property.parameterCount = 1;
  BiSymbol* index = NewSymbol("index", kSymbolVariable);
  index->typeCode = kTypeVariant;
  item->kindWords.property.parameters = index;
  BiSymbol* holder = MakeClass("Holder");
  BiSymbol* items = AddMember(holder->kindWords.type.properties, "Items", kSymbolProperty, holder);
  items->flags |= kFlagDefaultMember;
  items->typeCode = kTypeObject;
  items->typeSymbol = coll;
  ObjectVariable("h", holder);

  std::vector<TokenRecord*> tokens = ScanMember("h", "!Key");
  EXPECT_EQ(CodesOfTokens(tokens), (Codes{kTokenIdentifier, kTokenDot, kTokenIdentifier}));
  ASSERT_EQ(tokens.size(), 3u);
  // The token stands for Items, not for Key. The word after "!" survives only as a string constant
  // in the token's node list, ready to be used as the argument, and the flag tells the later steps
  // that it is there.
  EXPECT_EQ(tokens[2]->symbol, items);
  EXPECT_EQ(tokens[2]->flags & kTokenFlagBangMember, kTokenFlagBangMember);
  ASSERT_NE(tokens[2]->nodeList, nullptr);
  EXPECT_EQ(tokens[2]->nodeList->type, kTypeString);
  EXPECT_EQ(std::string(tokens[2]->nodeList->value.string.text), "Key");

  // Shape has no default member at all.
  EXPECT_FALSE(HasCallableDefault(obj_));
  EXPECT_FALSE(HasCallableDefault(Find("h")));  // Items has no parameters of its own
  // With a parameter list on Item the answer for "h" changes, although Items itself is untouched.
  // The check therefore goes on from a default that returns an object to the default of that
  // object's class.
  item->flags |= kFlagEventOrParameterList;
  EXPECT_TRUE(HasCallableDefault(Find("h")));
}

}  // namespace
