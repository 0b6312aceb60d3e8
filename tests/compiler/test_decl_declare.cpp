// Declare statements: Lib and Alias, NUL-terminated Strings, repeated
// declarations and definitions of declared procedures.
#include "decl_fixture.h"

namespace {

// Runs both halves of a Declare statement, DeclareProcedureHead and then CompleteDeclare, so that
// a test can state one in a single call.
class DeclareTest : public DeclTest {
protected:
  // Declare Sub/Function name [Lib "library"] [Alias "alias"] (parameters) [As result].
  BiSymbol* DeclareRoutine(int32_t headKind, const char* name, const char* library,
                           const char* alias,
                           std::initializer_list<std::function<DeclarationRecord*()>> parameters,
                           TokenRecord* result = nullptr) {
    // Property Get counts as a function here because it yields a value, as a Function does.
    const bool function = headKind == kHeadFunction || headKind == kHeadPropertyGet;
    TokenRecord* head =
        DeclareProcedureHead(nullptr, headKind, NewName(name), function, true, false, false);
    DeclarationRecord* list = nullptr;
    // Each parameter is built only now, after the head exists, which is why callers pass functions
    // and not finished records. The value of the last Pending call is taken as the whole list;
    // with no parameters it stays null.
    for (const auto& parameter : parameters) list = Pending(parameter());
    // A null library or alias stands for a clause that is left out.
    CompleteDeclare(head, library ? StringToken(library) : nullptr,
                    alias ? StringToken(alias) : nullptr, list, result, nullptr);
    return head->symbol;
  }

  // The returned function makes a new record at each call. It captures the name as a pointer, so
  // the text must outlive it, as a string literal does.
  static std::function<DeclarationRecord*()> Param(const char* name, int32_t type, bool byVal) {
    return [=] {
      return NewParameter(byVal ? Keyword(kTokenByVal) : nullptr, NewName(name), false,
                          AsBuiltin(type), nullptr);
    };
  }
};

TEST_F(DeclareTest, LibRoutineTakesNulTerminatedStringsByValue) {
  BiSymbol* f = DeclareRoutine(kHeadFunction, "f", "k", "g",
                               {Param("s", kTypeString, true), Param("t", kTypeString, false)},
                               AsBuiltin(kTypeLong));
  EXPECT_EQ(f->kind, kSymbolRoutine);
  EXPECT_TRUE(f->flags & kFlagExternal);
  EXPECT_STREQ(f->kindWords.routine.libraryName, "k");
  EXPECT_STREQ(f->kindWords.routine.aliasName, "g");
  EXPECT_EQ(f->typeCode, kTypeLong);
  ASSERT_EQ(f->kindWords.routine.parameterCount, 2);
  BiSymbol* s = f->kindWords.routine.parameters;
  // ByVal turns a String parameter of this Lib routine into kTypeCString, while t, without ByVal,
  // stays kTypeString and is passed by reference.
  EXPECT_EQ(s->typeCode, kTypeCString);
  EXPECT_EQ(s->size, TypeSize(kTypeCString));
  EXPECT_EQ(s->sibling->typeCode, kTypeString);
  EXPECT_TRUE(s->sibling->flags & kFlagByRef);
  // The declaration is finished: the scope is the module again and the
  // parameters are out of the name tables.
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
  EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeModule);
  EXPECT_EQ(LookupName("s", nullptr, 0, false, nullptr), nullptr);
}

TEST_F(DeclareTest, DeclareMessages) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"Alias without Lib", [this] { DeclareRoutine(kHeadSub, "a", nullptr, "g", {}); }, -138},
      {"Lib on a property", [this] { DeclareRoutine(kHeadPropertyGet, "b", "k", nullptr, {}); }, -289},
      {"base initializer of a Sub", [] {
         TokenRecord* head = DeclareProcedureHead(nullptr, kHeadSub, NewName("c"), false, true, false, false);
         // The Integer(1) in the last place plays the base initializer, which this plain Sub may
         // not have.
         CompleteDeclare(head, nullptr, nullptr, nullptr, nullptr, Integer(1));
       }, -265},
  };
  for (const Case& c : cases) {
    // Each case starts again at module level, so it does not depend on the scope in which the
    // refused statement before it stopped.
    EnterModuleLevel();
    EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
  }
}

TEST_F(DeclareTest, RepeatedDeclareMustBeTheSame) {
  BiSymbol* f = DeclareRoutine(kHeadSub, "f", "k", nullptr, {Param("s", kTypeString, true)});
  // K against k shows that library names are compared without regard to case. The repeat gives
  // back the first symbol, and the parameter count stays 1 because the repeated list is not added
  // to it.
  EXPECT_EQ(DeclareRoutine(kHeadSub, "f", "K", nullptr, {Param("s", kTypeString, true)}), f);
  EXPECT_EQ(f->kindWords.routine.parameterCount, 1);
  // Every case declares f again with something changed, and all of them get the same error number.
  // The last one changes two things: it is a Function and it has no parameters.
  struct Case {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"other library", [this] { DeclareRoutine(kHeadSub, "f", "other", nullptr, {Param("s", kTypeString, true)}); }},
      {"other parameter", [this] { DeclareRoutine(kHeadSub, "f", "k", nullptr, {Param("s", kTypeLong, true)}); }},
      {"no parameter", [this] { DeclareRoutine(kHeadSub, "f", "k", nullptr, {}); }},
      {"an alias", [this] { DeclareRoutine(kHeadSub, "f", "k", "g", {Param("s", kTypeString, true)}); }},
      {"a Function", [this] { DeclareRoutine(kHeadFunction, "f", "k", nullptr, {}); }},
  };
  for (const Case& c : cases) {
    EnterModuleLevel();
    EXPECT_EQ(ErrorOf(c.step), -135) << c.what;
  }
}

TEST_F(DeclareTest, DefinitionMustMatchTheDeclaration) {
  DeclareRoutine(kHeadSub, "f", nullptr, nullptr, {Param("a", kTypeLong, false)});
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadSub, NewName("f"), false, false, false, false);
  // The declaration has a as Long, the definition has it as Integer. Head and parameter are made
  // outside ErrorOf, so the refusal is expected from DefineProcedureHead, which is the call that
  // receives the list.
  DeclarationRecord* a = Pending(NewParameter(nullptr, NewName("a"), false, AsBuiltin(kTypeInteger), nullptr));
  EXPECT_EQ(ErrorOf([&] { DefineProcedureHead(nullptr, head, a, nullptr, nullptr); }), -137);
}

TEST_F(DeclareTest, DefinitionCompletesTheDeclaration) {
  BiSymbol* f = DeclareRoutine(kHeadFunction, "f", nullptr, nullptr, {Param("a", kTypeLong, false)},
                               AsBuiltin(kTypeDouble));
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadFunction, NewName("f"), true, false, false, false);
  // The second head finds the declared symbol instead of making a new one, so a pointer taken at
  // the declaration stays good.
  EXPECT_EQ(head->symbol, f);
  DeclarationRecord* a = Pending(NewParameter(nullptr, NewName("a"), false, AsBuiltin(kTypeLong), nullptr));
  EXPECT_EQ(DefineProcedureHead(nullptr, head, a, AsBuiltin(kTypeDouble), nullptr), f);
  // Once defined, the symbol is a kSymbolProcedure and its parameters are read through
  // kindWords.procedure. The count is 1, not 2: the definition's list is not added to the declared
  // one.
  EXPECT_EQ(f->kind, kSymbolProcedure);
  EXPECT_EQ(f->kindWords.procedure.parameterCount, 1);
  EXPECT_STREQ(f->kindWords.procedure.parameters->name, "a");
}

TEST_F(DeclareTest, LibRoutineCannotBeDefined) {
  DeclareRoutine(kHeadSub, "f", "kernel", nullptr, {});
  // The head alone is refused, before a parameter or a result is given.
  EXPECT_EQ(ErrorOf([] { DeclareProcedureHead(nullptr, kHeadSub, NewName("f"), false, false, false, false); }),
            -136);
  EXPECT_EQ(messages().back().text, "procedure kernel already declared as an external function");
}

TEST_F(DeclareTest, DeclaredMethodOfAClassJoinsIt) {
  DefineClassHeader(nullptr, Keyword(kTokenClass), NewName("Shape"), nullptr);
  // DefineClassHeader leaves the class as the current scope, and that is what makes the following
  // Declare a method of it.
  BiSymbol* shape = SymbolScopeState().currentScope;
  BiSymbol* area = DeclareRoutine(kHeadFunction, "Area", nullptr, nullptr, {}, AsBuiltin(kTypeDouble));
  EXPECT_EQ(shape->kindWords.type.methods, area);
  EXPECT_EQ(SymbolScopeState().currentScope, shape);
  // Area is declared with an empty list, so the one parameter counted here is the object itself,
  // marked kFlagMe, that was added because of the class.
  ASSERT_EQ(area->kindWords.routine.parameterCount, 1);
  EXPECT_TRUE(area->kindWords.routine.parameters->flags & kFlagMe);
}

}  // namespace
