/*
 * Checks how a call tree is built from a callee and a chain of arguments: which gaps are filled,
 * which values are converted or passed by address, which calls are refused, and which object a
 * method is called on. Each test declares its symbols through the fixture, builds a tree and
 * compares its Shape text, or compares the number that ErrorOf gives back. In the shape text the
 * arguments of a call stand last first, and the instance, where there is one, follows them. A test
 * that needs another scope than Caller opens it before declaring its variables.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "builder_fixture.h"
#include "compiler/biexpr.h"
#include "compiler/binodekinds.h"
#include "expr_shape.h"
#include "symbols/bibaseclass.h"
#include "symbols/zwbi_options.h"

namespace {

class ExprCallsTest : public BuilderTest {
protected:
  void SetUp() override {
    BuilderTest::SetUp();
    caller_ = Procedure("Caller");
    OpenProcedure(caller_);
  }

  // Calls the procedure with the arguments, as an expression.
  static ParseNode* Call(BiSymbol* procedure, ParseNode* arguments, bool noValue = false) {
    // With noValue set, no result is wanted, as in a call statement; a Sub needs it, since it has
    // no value to give. The fourth argument, which lets a Sub stand as a constructor in a value
    // position, stays off here, and the last one, the instance, stays null. Tests that need either
    // of them use BuildCall directly.
    return BuildCall(NewVariableNode(procedure, nullptr), arguments, noValue, false, nullptr);
  }

  static ParseNode* Read(BiSymbol* variable) { return NewVariableNode(variable, nullptr); }

  static ParseNode* Parenthesised(ParseNode* node) {
    // The flag is set on the node itself and no node is wrapped around it, so pass a fresh node if
    // the bare one is still needed.
    node->flags |= kNodeParenthesised;
    return node;
  }

  // f(a As Integer, Optional b As Integer = 7, c As Integer), all by value.
  BiSymbol* ThreeParameters(bool secondHasDefault) {
    BiSymbol* f = Procedure("F", kTypeInteger);
    Parameter(f, "a", kTypeInteger, false);
    int16_t seven = 7;
    // With a null default a gap at b ends in error -107; with a default the gap is filled with the
    // constant 7.
    Parameter(f, "b", kTypeInteger, false, secondHasDefault ? &seven : nullptr);
    Parameter(f, "c", kTypeInteger, false);
    return f;
  }

  // A Declare'd routine of a library with one parameter.
  BiSymbol* LibraryRoutine(const char* name, int32_t type, bool byReference) {
    // The symbol starts as an ordinary procedure and becomes a routine by changing its kind, and
    // only then is the routine part of kindWords filled. Calls to it show as "gcall" and not
    // "call".
    BiSymbol* routine = Procedure(name, kTypeNone);
    routine->kind = kSymbolRoutine;
    routine->flags |= kFlagExternal;
    // The name is held by the fixture, so it lasts as long as the test that uses the routine.
    routine->kindWords.routine.libraryName = library_;
    if (type != kTypeAny) {
      Parameter(routine, "p", type, byReference);
      return routine;
    }
    // An untyped ("As Any") parameter has no size of its own.
    BiSymbol* parameter = NewSymbol("p", kSymbolVariable);
    // byReference plays no part on this path: an untyped parameter is flagged by reference
    // whatever the caller passed. It is linked in by hand, so the parent, the parameter list and
    // the count must agree.
    parameter->typeCode = kTypeAny;
    parameter->flags |= kFlagByRef;
    parameter->parent = routine;
    routine->kindWords.routine.parameters = parameter;
    routine->kindWords.routine.parameterCount = 1;
    return routine;
  }

  BiSymbol* caller_ = nullptr;

private:
  char library_[8] = "libc.so";
};

TEST_F(ExprCallsTest, ArgumentsLeftOutTakeTheirDefaults) {
  BiSymbol* f = ThreeParameters(true);
  ParseNode* call =
      Call(f, Chain({NewIntegerConstant(1, nullptr), Missing(), NewIntegerConstant(3, nullptr)}));
  // The gap at b has become a constant like its neighbours. This is an ASSERT because the lines
  // below index three children.
  ASSERT_EQ(Shape(call), "callI(constI,constI,constI)");
  // The last argument is the first child.
  EXPECT_EQ(call->children[0]->value.integer, 3);
  EXPECT_EQ(call->children[1]->value.integer, 7);
  EXPECT_EQ(call->children[2]->value.integer, 1);
}

TEST_F(ExprCallsTest, AGapWithoutADefaultIsAnError) {
  BiSymbol* f = ThreeParameters(false);
  ParseNode* gap = Missing();
  // The gap gets a column of its own, so that the check can tell a report at the gap from one at a
  // neighbouring argument.
  gap->position = {4, 9, 0};
  EXPECT_EQ(ErrorOf([&] {
              Call(f, Chain({NewIntegerConstant(1, nullptr), gap, NewIntegerConstant(3, nullptr)}));
            }),
            -107);
  EXPECT_EQ(messages().back().position.column, 9);
  // A parameter left out at the end is reported at the last argument.
  ParseNode* last = NewIntegerConstant(2, nullptr);
  // Two arguments fill a and b, so c is the one left out. No node stands for it, and the position
  // of b's argument is used instead.
  last->position = {4, 12, 1};
  EXPECT_EQ(ErrorOf([&] { Call(f, Chain({NewIntegerConstant(1, nullptr), last})); }), -107);
  EXPECT_EQ(messages().back().position.column, 12);
}

TEST_F(ExprCallsTest, ExtraArgumentsAreRefusedAtTheFirstExtraOne) {
  BiSymbol* f = ThreeParameters(true);
  ParseNode* extra = NewIntegerConstant(4, nullptr);
  // This is the fourth argument for three parameters, with a fifth behind it; column 20 shows that
  // the report is not made at the last one.
  extra->position = {2, 20, 1};
  EXPECT_EQ(ErrorOf([&] {
              Call(f,
                   Chain({NewIntegerConstant(1, nullptr), NewIntegerConstant(2, nullptr),
                          NewIntegerConstant(3, nullptr), extra, NewIntegerConstant(5, nullptr)}));
            }),
            -111);
  EXPECT_EQ(messages().back().position.column, 20);
  // A callee that takes any number of arguments passes them on.
  f->flags |= kFlagVariadic;
  ParseNode* call =
      Call(f, Chain({NewIntegerConstant(1, nullptr), NewIntegerConstant(2, nullptr),
                     NewIntegerConstant(3, nullptr), NewIntegerConstant(4, nullptr)}));
  EXPECT_EQ(call->childCount, 4u);
}

TEST_F(ExprCallsTest, AByReferenceArgumentMustHaveTheParametersType) {
  BiSymbol* f = Procedure("Bump", kTypeNone);
  Parameter(f, "n", kTypeInteger, true);
  BiSymbol* count = Variable("count", kTypeLong);
  BiSymbol* small = Variable("small", kTypeInteger);
  // The address of a Long can't stand for a reference to an Integer, so a plain variable of the
  // wrong type is refused and not converted.
  EXPECT_EQ(ErrorOf([&] { Call(f, Chain({Read(count)}), true); }), 13);
  // Parenthesised, the converted value goes through a temporary.
  EXPECT_EQ(Shape(Call(f, Chain({Parenthesised(Read(count))}), true)), "call-(tempA(toI(varL)))");
  // The type matches, so the variable's own address is passed, with no temporary in between.
  EXPECT_EQ(Shape(Call(f, Chain({Read(small)}), true)), "call-(addrA)");
  // A constant is converted at once, so no toI node is left; having no address, it is then put in
  // a temporary.
  EXPECT_EQ(Shape(Call(f, Chain({NewLongConstant(5, nullptr)}), true)), "call-(tempA(constI))");
}

// An external routine writes through its parameter's type: a text
// variable goes through a converted temporary that is written back; a
// number variable of another type is refused, since the routine would
// write a value of another size and the write-back converts only text.
TEST_F(ExprCallsTest, AnExternalRoutineGetsAConvertedTemporaryForText) {
  BiSymbol* routine = LibraryRoutine("FillLong", kTypeLong, true);
  EXPECT_EQ(ErrorOf([&] { Call(routine, Chain({Read(Variable("small", kTypeInteger))}), true); }),
            13);

  BiSymbol* text = LibraryRoutine("FillText", kTypeString, true);
  ParseNode* call = Call(text, Chain({Read(Variable("name", kTypeString))}), true);
  EXPECT_EQ(Shape(call), "gcall-(byref$&(addrA))");
}

// ByVal hands a by-reference or untyped parameter the value as an address.
TEST_F(ExprCallsTest, ByValBeforeAReferenceParameterPassesAnAddress) {
  BiSymbol* any = LibraryRoutine("TakeAny", kTypeAny, true);
  ParseNode* handle = Read(Variable("handle", kTypeInteger));
  handle->flags |= kNodeByValArgument;
  // The value of the Integer is widened to Long and then taken as an address. The address of the
  // variable itself, which would show as addrA, is not what is passed.
  EXPECT_EQ(Shape(Call(any, Chain({handle}), true)), "gcall-(toA(toL(varI)))");
  ParseNode* text = Read(Variable("text", kTypeString));
  text->flags |= kNodeByValArgument;
  // Text needs no widening first, and its value is taken as the address directly. An object,
  // below, has no such form and ends in error 13.
  EXPECT_EQ(Shape(Call(any, Chain({text}), true)), "gcall-(toA(var$))");
  ParseNode* record = Read(Variable("o", kTypeObject));
  record->flags |= kNodeByValArgument;
  EXPECT_EQ(ErrorOf([&] { Call(any, Chain({record}), true); }), 13);
}

TEST_F(ExprCallsTest, ByValUnderStrictCompatibilityIsAWarningForALibraryRoutine) {
  BiSymbol* routine = LibraryRoutine("TakeLong", kTypeLong, false);
  // The directive changes the module's options, so it has to be parsed before the call is built.
  ParseOptionDirective(module_, "Option Compatibility Strict");
  ParseNode* value = NewLongConstant(1, nullptr);
  value->flags |= kNodeByValArgument;
  ParseNode* call = nullptr;
  // A warning is recorded as a message but does not stop the build: ErrorOf gives 0 and call is
  // set. The ASSERT below keeps back() from being used on an empty list.
  EXPECT_EQ(ErrorOf([&] { call = Call(routine, Chain({value}), true); }), 0);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().number, -257);
  EXPECT_EQ(Shape(call), "gcall-(constL)");
}

TEST_F(ExprCallsTest, SubsAndFunctionsStandWhereTheyBelong) {
  BiSymbol* sub = Procedure("DoIt", kTypeNone);
  BiSymbol* maker = Procedure("Make", kTypeObject);
  // A Sub where a value is wanted gives -110, and a function whose object result would be dropped
  // gives -109.
  EXPECT_EQ(ErrorOf([&] { Call(sub, nullptr); }), -110);
  EXPECT_EQ(ErrorOf([&] { Call(maker, nullptr, true); }), -109);
  EXPECT_EQ(Shape(Call(sub, nullptr, true)), "call-");
  // A constructor may be a Sub in a value position.
  EXPECT_EQ(Shape(BuildCall(Read(sub), nullptr, false, true, nullptr)), "call-");
  // An ordinary variable is no callee at all, which is a different error from a procedure in the
  // wrong place.
  Variable("plain", kTypeInteger);
  EXPECT_EQ(ErrorOf([&] { Call(Name("plain")->symbol, nullptr); }), -108);
}

TEST_F(ExprCallsTest, AMethodOfTheClassCalledAloneIsCalledOnMe) {
  BiSymbol* shape = Class("Shape");
  BiSymbol* draw = Method(shape, "Draw", kTypeNone);
  BiSymbol* area = Method(shape, "Area", kTypeNone);
  // Area becomes the open procedure before Me is declared, so that the call to Draw is built
  // inside another method of the same class.
  OpenProcedure(area);
  BiSymbol* me = Variable("Me", kTypeObject, shape);
  me->flags |= kFlagMe;
  ParseNode* call = Call(draw, nullptr, true);
  EXPECT_EQ(Shape(call), "call-(instO(varO))");
  // The shape only says that some object variable is the instance; this makes sure that it is Me.
  EXPECT_EQ(call->children[0]->children[0]->symbol, me);
  EXPECT_TRUE(call->flags & kNodeLateBound);
}

TEST_F(ExprCallsTest, ARoutineKnownByNameOnlyTakesEveryArgumentByReference) {
  BiSymbol* widget = Class("Widget");
  BiSymbol* late = DeclareLateBoundMethod(widget, "Poke");
  ASSERT_NE(late, nullptr);
  BiSymbol* object = Variable("w", kTypeObject, widget);
  ParseNode* call =
      BuildCall(Read(late), Chain({NewIntegerConstant(1, nullptr), NewStringConstant("x")}), true,
                false, Read(object));
  // The arguments are reversed, so the text comes first. It stays a string, while the Integer 1
  // becomes a Variant constant, and each goes into a temporary of its own.
  EXPECT_EQ(Shape(call), "gcall-(tempA(const$),tempA(constV),instO(varO))");
  EXPECT_TRUE(call->flags & kNodeNulTerminated);
  EXPECT_EQ(late->typeCode, kTypeNone);
}

// obj.Run 1: the Sub keeps its object on its node until the call statement
// builds the call.
TEST_F(ExprCallsTest, ASubReachedAsAMemberIsCalledOnItsObject) {
  BiSymbol* runner = Class("Runner");
  BiSymbol* run = Method(runner, "Run", kTypeNone);
  Parameter(run, "times", kTypeInteger, false);
  BiSymbol* object = Variable("r", kTypeObject, runner);
  ParseNode* member =
      BuildMemberAccess(Read(object), MemberName("Run", run), nullptr, nullptr, true);
  // The object does not show in the shape yet. BuildCall below gets a null instance and still ends
  // up with r, which can only have come from the member node.
  EXPECT_EQ(Shape(member), "var-");
  ParseNode* call =
      BuildCall(member, Chain({NewIntegerConstant(3, nullptr)}), true, false, nullptr);
  EXPECT_EQ(Shape(call), "call-(constI,instO(varO))");
}

TEST_F(ExprCallsTest, ACallStatementMustNotDropAnObjectResult) {
  BiSymbol* maker = Procedure("Make", kTypeObject);
  // The call statement refuses this with the same number as a direct call that has noValue set.
  EXPECT_EQ(ErrorOf([&] { BuildCallStatement(Read(maker), nullptr); }), -109);
}

// An object of a derived class passed for its base class is its base part.
TEST_F(ExprCallsTest, AnObjectIsPassedForItsBaseClassAsItsBasePart) {
  BiSymbol* base = Class("Animal");
  BiSymbol* derived = Class("Dog");
  BaseClassEntry* created = nullptr;
  // The base part of a Dog starts at offset 24, and the toA node in the resulting tree must carry
  // that number.
  AddBaseClass(derived, base, true, &created)->offset = 24;
  BiSymbol* feed = Procedure("Feed", kTypeNone);
  DeclareParameter("pet", kTypeObject, nullptr, 0, 0, 0, 1, nullptr, feed)->typeSymbol = base;
  ParseNode* call = Call(feed, Chain({Read(Variable("dog", kTypeObject, derived))}), true);
  EXPECT_EQ(Shape(call), "call-(atO(toA(varO)))");
  EXPECT_EQ(call->children[0]->children[0]->value.longValue, 24);
}

TEST_F(ExprCallsTest, ALateBoundMembersValueIsTypedAsWanted) {
  BiSymbol* widget = Class("Gadget");
  BiSymbol* late = DeclareLateBoundMethod(widget, "Size");
  ParseNode* call =
      BuildCall(Read(late), nullptr, false, false, Read(Variable("g", kTypeObject, widget)));
  ParseNode* typed = TypeLateBoundValue(call, kTypeVariant);
  EXPECT_EQ(typed->type, kTypeVariant);
  EXPECT_TRUE(typed->flags & kNodeLateBound);
  // Any other value is left as it is.
  ParseNode* plain = Read(Variable("n", kTypeInteger));
  // The very same node has to come back, not an equal copy, and its type must be untouched.
  EXPECT_EQ(TypeLateBoundValue(plain, kTypeVariant), plain);
  EXPECT_EQ(plain->type, kTypeInteger);
}

TEST_F(ExprCallsTest, SupplyingADefaultTakesTheGapsPlaceInTheChain) {
  BiSymbol* f = ThreeParameters(true);
  BiSymbol* b = f->kindWords.procedure.parameters->sibling;
  ParseNode* gap = Missing();
  ParseNode* chain = Chain({NewIntegerConstant(1, nullptr), gap, NewIntegerConstant(3, nullptr)});
  // The chain goes in by address, together with the gap to be replaced. Afterwards it reads 1, 7,
  // 3.
  ParseNode* constant = SupplyDefaultArgument(b, &chain, gap, Read(f));
  EXPECT_EQ(chain->next, constant);
  EXPECT_EQ(constant->value.integer, 7);
  // A null gap means that the argument was left out at the end, so the constant is appended and
  // the chain reads 1, 7, 3, 7. The first node's previousStatement refers to the last node and
  // must move along with it.
  ParseNode* appended = SupplyDefaultArgument(b, &chain, nullptr, Read(f));
  EXPECT_EQ(chain->previousStatement, appended);
  EXPECT_EQ(chain->next->next->next, appended);
}

}  // namespace
