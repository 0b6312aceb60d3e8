// Procedure heads: Sub, Function and Property definitions, their
// modifiers, parameters and results, and their messages.
#include "decl_fixture.h"

namespace {

// Runs a whole procedure heading through DeclareProcedureHead and DefineProcedureHead. A
// successful Define leaves the new procedure as the current scope, so a test that defines another
// one at module level must call EnterModuleLevel in between.
class ProcedureTest : public DeclTest {
protected:
  // Sub/Function/Property head name(parameters) [As result], defined.
  BiSymbol* Define(int32_t headKind, const char* name,
                   std::initializer_list<std::function<DeclarationRecord*()>> parameters = {},
                   TokenRecord* result = nullptr, TokenRecord* modifiers = nullptr,
                   int32_t suffix = 0) {
    const bool function = headKind == kHeadFunction || headKind == kHeadPropertyGet;
    // The name carries the type suffix, with 0 for none. The same modifier list is handed to this
    // call and to DefineProcedureHead below.
    TokenRecord* head = DeclareProcedureHead(modifiers, headKind, NewName(name, suffix), function,
                                             false, false, false);
    DeclarationRecord* list = nullptr;
    // The parameters are made after the head has been declared and before it is defined. The last
    // Pending result stands for the whole list, and null means an empty one.
    for (const auto& parameter : parameters) list = Pending(parameter());
    return DefineProcedureHead(modifiers, head, list, result, nullptr);
  }

  // The default is given as a plain function pointer, so its node is made together with the
  // parameter and a fresh one is made on each call. A lambda without captures converts to it.
  static std::function<DeclarationRecord*()> Param(const char* name, int32_t type,
                                                   bool byVal = false,
                                                   ParseNode* (*defaultValue)() = nullptr) {
    return [=] {
      return NewParameter(byVal ? Keyword(kTokenByVal) : nullptr, NewName(name), false,
                          AsBuiltin(type), defaultValue ? defaultValue() : nullptr);
    };
  }
  // Unlike Param, this takes a default node that already exists, so the returned function is meant
  // to be called once.
  static std::function<DeclarationRecord*()> TypedParam(const char* name, BiSymbol* type,
                                                        bool byVal, ParseNode* defaultValue) {
    return [=] {
      return NewParameter(byVal ? Keyword(kTokenByVal) : nullptr, NewName(name), false,
                          AsType(type), defaultValue);
    };
  }
};

TEST_F(ProcedureTest, SubDefinitionBecomesTheScopeWithItsParameters) {
  BiSymbol* sub = Define(kHeadSub, "Work", {Param("a", kTypeInteger), Param("b", kTypeLong, true)});
  EXPECT_EQ(sub->kind, kSymbolProcedure);
  EXPECT_EQ(sub->typeCode, kTypeNone);
  // For a procedure symbol, value holds the head kind it was defined with.
  EXPECT_EQ(sub->value, kHeadSub);
  EXPECT_TRUE(sub->flags & kFlagDefined);
  EXPECT_EQ(SymbolScopeState().currentScope, sub);
  EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeProcedure);
  // The assertion stops the test here if the count is wrong, because the lines below follow the
  // parameter pointers. Parameters are linked through sibling in the order they were written: a,
  // then b.
  ASSERT_EQ(sub->kindWords.procedure.parameterCount, 2);
  BiSymbol* a = sub->kindWords.procedure.parameters;
  BiSymbol* b = a->sibling;
  EXPECT_STREQ(a->name, "a");
  // By reference is the default: a was given without ByVal and has the flag, b was given with it
  // and has not.
  EXPECT_TRUE(a->flags & kFlagByRef);
  EXPECT_FALSE(b->flags & kFlagByRef);
  EXPECT_EQ(b->typeCode, kTypeLong);
  EXPECT_EQ(b->storageClass, kStorageFrame);
  EXPECT_TRUE(b->flags & kFlagLocal);
}

TEST_F(ProcedureTest, FunctionResultAndModifiers) {
  TokenRecord* modifiers = TokenList({Keyword(kTokenPrivate), Keyword(kTokenStatic)});
  BiSymbol* function = Define(kHeadFunction, "Area", {}, AsBuiltin(kTypeDouble), modifiers);
  EXPECT_EQ(function->typeCode, kTypeDouble);
  EXPECT_EQ(function->size, TypeSize(kTypeDouble));
  // Private shows in the storage class, which is kStorageModule, while Static sets a flag of its
  // own.
  EXPECT_EQ(function->storageClass, kStorageModule);
  EXPECT_TRUE(function->flags & kFlagStaticProcedure);
  // Area is still the open scope, and a head inside a procedure is refused with -152, so the scope
  // has to go back to the module first.
  EnterModuleLevel();
  // With no As clause, the suffix on the name alone decides the result type.
  BiSymbol* suffixed = Define(kHeadFunction, "Label", {}, nullptr, nullptr, kTypeString);
  EXPECT_EQ(suffixed->typeCode, kTypeString);
}

TEST_F(ProcedureTest, OptionalParameterKeepsItsDefault) {
  BiSymbol* sub = Define(kHeadSub, "Work", {Param("x", kTypeInteger, false, [] { return Integer(5); })});
  BiSymbol* x = sub->kindWords.procedure.parameters;
  EXPECT_TRUE(x->flags & kFlagStoredValue);
  int16_t value = 0;
  // The default is kept as the raw bytes of the parameter's own type. An Integer has two bytes, so
  // exactly an int16_t is copied out.
  std::memcpy(&value, x->kindWords.variable.storedValue, sizeof value);
  EXPECT_EQ(value, 5);
}

TEST_F(ProcedureTest, HeadMessages) {
  BiSymbol* shape = UserType("MyType", {{"n", kTypeInteger}});
  // Each step runs one heading that must be refused, and error is the number ErrorOf has to
  // report. Define serves most of them; a case that needs a keyword as its name, or must stop at
  // the parameter, calls the head functions directly.
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"Private Public Sub", [this] {
         Define(kHeadSub, "f", {}, nullptr, TokenList({Keyword(kTokenPrivate), Keyword(kTokenPublic)}));
       }, -262},
      {"Static Static Sub", [this] {
         Define(kHeadSub, "f", {}, nullptr, TokenList({Keyword(kTokenStatic), Keyword(kTokenStatic)}));
       }, -262},
      {"ReadOnly Sub", [this] {
         Define(kHeadSub, "f", {}, nullptr, TokenList({Keyword(kTokenReadOnly)}));
       }, -263},
      {"suffix on a Sub", [this] { Define(kHeadSub, "f", {}, nullptr, nullptr, kTypeString); }, -134},
      {"Sub As", [this] { Define(kHeadSub, "f", {}, AsBuiltin(kTypeLong)); }, -133},
      {"fixed-length result", [this] { Define(kHeadFunction, "f", {}, AsBuiltin(kTypeString, 4)); }, -132},
      {"suffix and As", [this] { Define(kHeadFunction, "f", {}, AsBuiltin(kTypeLong), nullptr, kTypeLong); }, -131},
      {"Function New", [] {
         // New arrives as a keyword token and not as a name, so Define, which builds a name,
         // cannot express this case.
         DeclareProcedureHead(nullptr, kHeadFunction, Keyword(kTokenNew), true, false, false, false);
       }, -269},
      {"Function Delete", [this] { Define(kHeadFunction, "Delete"); }, -270},
      {"ByVal Type", [&] { Define(kHeadSub, "f", {TypedParam("t", shape, true, nullptr)}); }, -140},
      {"Type with default", [&] { Define(kHeadSub, "f", {TypedParam("t", shape, false, Integer(1))}); }, -141},
      {"fixed-length parameter", [] {
         // The head comes first because a parameter belongs to an open head. Nothing is defined
         // afterwards: the parameter alone has to bring the error.
         DeclareProcedureHead(nullptr, kHeadSub, NewName("f"), false, false, false, false);
         NewParameter(nullptr, NewName("s"), false, AsBuiltin(kTypeString, 3), nullptr);
       }, -139},
      {"non-constant default", [this] {
         // A variable is declared while the scope is still the module, and a read of it is then
         // offered as the default, where a constant is required.
         BiSymbol* v = Dim("v");
         Define(kHeadSub, "f", {[v] { return NewParameter(nullptr, NewName("p"), false, AsBuiltin(kTypeInteger), NewVariableNode(v, nullptr)); }});
       }, -129},
      {"two parameters of one name", [this] {
         Define(kHeadSub, "f", {Param("a", kTypeInteger), Param("a", kTypeLong)});
       }, -130},
  };
  for (const Case& c : cases) {
    EnterModuleLevel();
    EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
    // A refused step may have left the scope elsewhere, so the lookup below is made from the
    // module, where f would have been entered.
    EnterModuleLevel();
    // The next case declares "f" afresh.
    if (BiSymbol* f = LookupName("f", nullptr, 0, false, nullptr)) {
      // Without this, a later case could meet the f of an earlier one and report a clash with it
      // instead of its own error. The symbol only leaves the name table and is handed to
      // KeptSymbols, not freed here.
      UnlinkName(f);
      KeptSymbols().push_back(f);
    }
  }
}

TEST_F(ProcedureTest, HeadInsideAProcedureIsRefused) {
  Define(kHeadSub, "Outer");
  // The first Define left Outer as the scope, so Inner is a nested procedure.
  EXPECT_EQ(ErrorOf([this] { Define(kHeadSub, "Inner"); }), -152);
}

TEST_F(ProcedureTest, DefinedTwiceIsRefused) {
  BiSymbol* work = Define(kHeadSub, "Work");
  // A procedure with code counts as having a body. This test generates none, so the symbol's own
  // address serves as a pointer that is not null.
  work->kindWords.procedure.code = reinterpret_cast<CodeBlock*>(work);  // as EndProcedure leaves it
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([this] { Define(kHeadSub, "Work"); }), -275);
  // With no code the body no longer stands in the way, so the next definition is refused for
  // another reason: a Function cannot complete what began as a Sub. This also takes the borrowed
  // pointer out of the symbol.
  work->kindWords.procedure.code = nullptr;
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([this] { Define(kHeadFunction, "Work"); }), -137);
}

TEST_F(ProcedureTest, ConstructorAndDestructorOfAClass) {
  DefineClassHeader(nullptr, Keyword(kTokenClass), NewName("Shape"), nullptr);
  BiSymbol* shape = SymbolScopeState().currentScope;
  // The keyword New becomes the name _new, and a flag on the token marks the head as a
  // constructor.
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadSub, Keyword(kTokenNew), false, false, false, false);
  EXPECT_STREQ(head->payload.cString, "_new");
  EXPECT_TRUE(head->flags & kTokenFlagConstructor);
  DeclarationRecord* x = Pending(NewParameter(nullptr, NewName("x"), false, AsBuiltin(kTypeInteger), nullptr));
  BiSymbol* constructor = DefineProcedureHead(nullptr, head, x, nullptr, nullptr);
  EXPECT_EQ(shape->kindWords.type.constructor, constructor);
  // A constructor is written as a Sub, yet its symbol has the class as its result type.
  EXPECT_EQ(constructor->typeCode, kTypeObject);
  EXPECT_EQ(constructor->typeSymbol, shape);
  // The constructor's object is its local "Me", not a parameter.
  EXPECT_EQ(constructor->kindWords.procedure.parameterCount, 1);
  BiSymbol* me = constructor->kindWords.procedure.locals;
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(me->flags & kFlagMe);

  // The constructor is the open scope now. The class is put back by hand, since EnterModuleLevel
  // would leave the class and Delete would no longer be its destructor.
  SymbolScopeState().currentScope = shape;
  SymbolScopeState().declarationLevel = kScopeModule;
  TokenRecord* destructor = DeclareProcedureHead(nullptr, kHeadSub, NewName("Delete"), false, false, false, false);
  DeclarationRecord* y = Pending(NewParameter(nullptr, NewName("y"), false, AsBuiltin(kTypeInteger), nullptr));
  EXPECT_EQ(ErrorOf([&] { DefineProcedureHead(nullptr, destructor, y, nullptr, nullptr); }), -295);
}

TEST_F(ProcedureTest, ConstructorKeepsItsBaseInitializersForItsBody) {
  DefineClassHeader(nullptr, Keyword(kTokenClass), NewName("Shape"), nullptr);
  TokenRecord* head = DeclareProcedureHead(nullptr, kHeadSub, Keyword(kTokenNew), false, false, false, false);
  ParseNode* initializers = Chain({Integer(1), Integer(2)});
  BiSymbol* constructor = DefineProcedureHead(nullptr, head, nullptr, nullptr, initializers);
  // Asking for no procedure gives nothing and does not use up the stored list. The constructor
  // then gets the very chain it was defined with, and a second request gets null, so the list can
  // be taken once only.
  EXPECT_EQ(TakeConstructorInitializers(nullptr), nullptr);
  EXPECT_EQ(TakeConstructorInitializers(constructor), initializers);
  EXPECT_EQ(TakeConstructorInitializers(constructor), nullptr);
  EnterModuleLevel();
  TokenRecord* sub = DeclareProcedureHead(nullptr, kHeadSub, NewName("Plain"), false, false, false, false);
  // Base initializers on a Sub that is not a constructor give -265, the same number as on a
  // Declare.
  EXPECT_EQ(ErrorOf([&] { DefineProcedureHead(nullptr, sub, nullptr, nullptr, Integer(1)); }), -265);
}

TEST_F(ProcedureTest, MethodsOfAClassReceiveTheObjectFirst) {
  DefineClassHeader(nullptr, Keyword(kTokenClass), NewName("Shape"), nullptr);
  BiSymbol* shape = SymbolScopeState().currentScope;
  BiSymbol* grow = Define(kHeadSub, "Grow", {Param("by", kTypeDouble)});
  EXPECT_EQ(shape->kindWords.type.methods, grow);
  // One parameter was written and two are counted, because Me is put in front of it. Code that
  // walks the list of a method must allow for that first entry.
  EXPECT_EQ(grow->kindWords.procedure.parameterCount, 2);
  BiSymbol* me = grow->kindWords.procedure.parameters;
  EXPECT_STREQ(me->name, "Me");
  EXPECT_TRUE(me->flags & kFlagMe);
  EXPECT_TRUE(me->flags & kFlagHidden);
  // Me is passed by value although by reference is the default for parameters.
  EXPECT_FALSE(me->flags & kFlagByRef);
  EXPECT_EQ(me->typeSymbol, shape);
}

TEST_F(ProcedureTest, PublicInAFormModuleIsRefused) {
  BiSymbol* form = Class("Form1");
  form->classFlags |= kClassForm;
  // The module becomes a form module by having an object type whose class carries kClassForm. The
  // Sub is otherwise valid, so the refusal comes from Public alone.
  module_->typeCode = kTypeObject;
  module_->typeSymbol = form;
  EXPECT_EQ(ErrorOf([this] { Define(kHeadSub, "f", {}, nullptr, TokenList({Keyword(kTokenPublic)})); }), -263);
}

TEST_F(ProcedureTest, PropertyAccessors) {
  BiSymbol* let = Define(kHeadPropertyLet, "Size", {Param("v", kTypeInteger)});
  // The accessor's parent is the property symbol that the first accessor brought into being. The
  // later Get joins the same symbol.
  BiSymbol* property = let->parent;
  ASSERT_EQ(property->kind, kSymbolProperty);
  EXPECT_EQ(property->kindWords.property.letAccessor, let);
  // The value of a Let is passed by value even though v was written without ByVal.
  EXPECT_FALSE(let->kindWords.procedure.parameters->flags & kFlagByRef);
  EnterModuleLevel();
  BiSymbol* get = Define(kHeadPropertyGet, "Size", {}, AsBuiltin(kTypeInteger));
  EXPECT_EQ(property->kindWords.property.getAccessor, get);
  EXPECT_EQ(property->typeCode, kTypeInteger);
  // The value parameter of the Let is not counted for the property, so a Let with one parameter
  // and a Get with none agree on 0.
  EXPECT_EQ(property->kindWords.property.parameterCount, 0);
  EXPECT_TRUE(property->flags & kFlagDefined);
  EXPECT_EQ(SymbolScopeState().currentScope, get);
}

TEST_F(ProcedureTest, PropertyMessages) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int32_t error;
  } cases[] = {
      {"Set of an Integer", [this] { Define(kHeadPropertySet, "p", {Param("v", kTypeInteger)}); }, -292},
      {"Let without value", [this] { Define(kHeadPropertyLet, "q"); }, -290},
      {"Get of another type", [this] {
         // The Let fixes the property's type as Integer, so the Get that follows may not return a
         // String. Both run in one step, and the number expected is that of the second.
         Define(kHeadPropertyLet, "r", {Param("v", kTypeInteger)});
         EnterModuleLevel();
         Define(kHeadPropertyGet, "r", {}, AsBuiltin(kTypeString));
       }, -293},
      {"lists that differ", [this] {
         // Leaving out its value v, the Let has the list i As Integer. The Get also has one
         // parameter, so the lists differ only in the type of i.
         Define(kHeadPropertyLet, "t", {Param("i", kTypeInteger), Param("v", kTypeLong)});
         EnterModuleLevel();
         Define(kHeadPropertyGet, "t", {Param("i", kTypeString)}, AsBuiltin(kTypeLong));
       }, -291},
  };
  for (const Case& c : cases) {
    // The cases use different property names, so going back to the module is enough and no symbol
    // has to be unlinked between them.
    EnterModuleLevel();
    EXPECT_EQ(ErrorOf(c.step), c.error) << c.what;
  }
}

}  // namespace
