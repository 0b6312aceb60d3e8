#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// Procedure entry and return, thread states and their value stack:
// recursion depth, arguments and results, property accessors, expression
// procedures on a borrowed frame, and the native stack guard.

namespace {

constexpr int32_t kPush = 1;
constexpr int32_t kCheck = 2;
constexpr int32_t kNested = 3;

class EvalCall : public EvalLoopTest {};

TEST_F(EvalCall, RecursionReaches4096FramesAndThe4097thRaises28) {
  static int32_t deepest;
  static int32_t limit;
  OnBuiltIn(kPush, [](ValueCell*& top) {
    int32_t frames = CurrentThreadState()->frameCount;
    if (frames > deepest) deepest = frames;
    PushInteger(top, frames < limit ? -1 : 0);
  });
  BiSymbol* recurse = Procedure("Recurse");
  PcodeAssembler code(recurse->objectNumber);
  AsmLabel done = code.NewLabel();
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpJumpIfFalseInteger, {done});
  code.Emit(kOpCallProcedure, {0, recurse->objectNumber});
  code.Bind(done);
  code.Emit(kOpReturn);
  SetCode(recurse, code);

  deepest = 0;
  limit = kMaxFrames;
  EXPECT_EQ(Run(recurse), kRunFinished);
  EXPECT_EQ(deepest, kMaxFrames);

  deepest = 0;
  limit = kMaxFrames + 1;
  EXPECT_EQ(Run(recurse), 28);
  EXPECT_EQ(deepest, kMaxFrames);
}

// Recurse(a, b, c, d) calls itself with four arguments pushed each time:
// the value stack, not the frame count, runs out first, with 28.
TEST_F(EvalCall, ArgumentsOfDeepRecursionRunOutOfValueStackWith28) {
  BiSymbol* recurse = Procedure("Recurse");
  for (int i = 0; i < 4; ++i) Parameter(recurse, kTypeLong, false);
  OnBuiltIn(kPush, [](ValueCell*& top) {
    for (int i = 0; i < 4; ++i) PushLong(top, i);
  });
  PcodeAssembler code(recurse->objectNumber);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {4, recurse->objectNumber});
  code.Emit(kOpReturn);
  SetCode(recurse, code);
  int32_t arguments[4] = {};
  ThreadState* state = Start(recurse, {&arguments[0], &arguments[1], &arguments[2], &arguments[3]});
  EXPECT_EQ(ContinueThreadState(state, kModeRun), 28);
  EXPECT_LT(state->frameCount, kMaxFrames);
  EXPECT_LT(StackDepth(state, state->stackTop), kValueStackLimit);
  FreeThreadState(state);
}

// Callee(s As String) looks at its parameter: a String that is not a
// temporary arrives as a copy of its own, a temporary one is adopted.
TEST_F(EvalCall, ByValueStringArgumentBecomesTheCalleesOwn) {
  char variable[] = "caller's text";
  BiString pushed{};
  BiString seen{};
  BiSymbol* callee = Procedure("Callee");
  BiSymbol* parameter = Parameter(callee, kTypeString, false);
  OnBuiltIn(kCheck, [&seen, parameter](ValueCell*&) {
    std::memcpy(&seen, CurrentFrame()->locals + Offset(parameter), sizeof seen);
  });
  PcodeAssembler calleeCode(callee->objectNumber);
  calleeCode.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpReturn);
  SetCode(callee, calleeCode);

  for (bool temporary : {false, true}) {
    SCOPED_TRACE(temporary);
    OnBuiltIn(kPush, [&pushed, temporary, &variable](ValueCell*& top) {
      pushed = temporary ? TemporaryStringOf("a temporary")
                         : BiString{variable, static_cast<uint32_t>(std::strlen(variable)), 0};
      *top = {};
      (top++)->string = pushed;
    });
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {1, callee->objectNumber});
    code.Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), kRunFinished);
    EXPECT_EQ(seen.length & BiStringTemporary, 0u);
    EXPECT_EQ(seen.length, pushed.length & BiStringLengthMask);
    EXPECT_EQ(seen.text == pushed.text, temporary);
    EXPECT_STREQ(variable, "caller's text");
  }
}

// Prop has three accessors: Get returns 7, Let and Set take the value.
TEST_F(EvalCall, PropertyCallsReachTheirAccessors) {
  std::vector<std::string> ran;
  BiSymbol* get = Procedure("GetProp", kTypeInteger);
  BiSymbol* let = Procedure("LetProp");
  BiSymbol* set = Procedure("SetProp");
  Parameter(let, kTypeInteger, false);
  Parameter(set, kTypeInteger, false);
  OnBuiltIn(10, [&ran, get](ValueCell*&) {
    ran.push_back("Get");
    int16_t seven = 7;
    std::memcpy(CurrentFrame()->locals + get->kindWords.procedure.resultOffset, &seven, 2);
  });
  OnBuiltIn(11, [&ran](ValueCell*&) { ran.push_back("Let"); });
  OnBuiltIn(12, [&ran](ValueCell*&) { ran.push_back("Set"); });
  int32_t slot = 10;
  for (BiSymbol* accessor : {get, let, set}) {
    PcodeAssembler code(accessor->objectNumber);
    code.Emit(kOpCallBuiltIn, {slot++}).Emit(kOpReturn);
    SetCode(accessor, code);
  }
  BiSymbol* property = Keep(NewSymbol("Prop", kSymbolProperty));
  property->typeCode = kTypeInteger;
  property->kindWords.property.getAccessor = get;
  property->kindWords.property.letAccessor = let;
  property->kindWords.property.setAccessor = set;
  SymbolObjectNumber(property);

  uint32_t depthAfterGet = 0;
  int16_t got = 0;
  uint32_t depthAfterLetSet = 1;
  OnBuiltIn(kCheck, [&](ValueCell*& top) {
    depthAfterGet = StackDepth(CurrentThreadState(), top);
    got = top[-1].integer;
    --top;
  });
  OnBuiltIn(kCheck + 1, [&](ValueCell*& top) {
    depthAfterLetSet = StackDepth(CurrentThreadState(), top);
  });
  OnBuiltIn(kPush, [](ValueCell*& top) { PushInteger(top, 3); });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, property->objectNumber, 0}).Emit(kOpCallBuiltIn, {kCheck});
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {1, property->objectNumber, 1});
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {1, property->objectNumber, 2});
  code.Emit(kOpCallBuiltIn, {kCheck + 1}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(ran, (std::vector<std::string>{"Get", "Let", "Set"}));
  EXPECT_EQ(got, 7);
  EXPECT_EQ(depthAfterGet, 1u);
  EXPECT_EQ(depthAfterLetSet, 0u);
}

// A.M called on an object of class B runs B's own M; an argument object
// whose class does not fit its parameter raises 13.
TEST_F(EvalCall, MethodsBindToTheObjectsClass) {
  std::vector<std::string> ran;
  BiSymbol* classA = Keep(NewSymbol("A", kSymbolType));
  BiSymbol* classB = Keep(NewSymbol("B", kSymbolType));
  for (BiSymbol* c : {classA, classB}) c->typeCode = kTypeObject;
  int32_t slot = 10;
  BiSymbol* methods[2];
  for (BiSymbol* owner : {classA, classB}) {
    BiSymbol* method = Procedure("M");
    method->parent = owner;
    Parameter(method, kTypeObject, false)->typeSymbol = owner;
    owner->kindWords.type.methods = method;
    std::string name = owner->name;
    OnBuiltIn(slot, [&ran, name](ValueCell*&) { ran.push_back(name); });
    PcodeAssembler code(method->objectNumber);
    code.Emit(kOpCallBuiltIn, {slot++}).Emit(kOpReturn);
    SetCode(method, code);
    methods[owner == classB] = method;
  }
  ObjectRef object{};
  object.handle = 1;
  OnBuiltIn(kPush, [&object](ValueCell*& top) { PushAddress(top, &object); });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {1, methods[0]->objectNumber});
  code.Emit(kOpReturn);
  SetCode(main, code);
  object.classDeclaration = classB;
  EXPECT_EQ(Run(main), kRunFinished);
  object.classDeclaration = classA;
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(ran, (std::vector<std::string>{"B", "A"}));

  // B's method called directly with an object of class A.
  BiSymbol* direct = Procedure("Direct");
  PcodeAssembler directCode(direct->objectNumber);
  directCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {1, methods[1]->objectNumber});
  directCode.Emit(kOpReturn);
  SetCode(direct, directCode);
  methods[1]->parent = module_;  // no late binding: a plain procedure
  EXPECT_EQ(Run(direct), 13);
}

TEST_F(EvalCall, SubCalledForAValueRaises13) {
  BiSymbol* sub = Procedure("Sub");
  PcodeAssembler subCode(sub->objectNumber);
  subCode.Emit(kOpReturn);
  SetCode(sub, subCode);
  BiSymbol* property = Keep(NewSymbol("Prop", kSymbolProperty));
  property->typeCode = kTypeLong;
  property->kindWords.property.getAccessor = sub;  // a Get that is a Sub
  SymbolObjectNumber(property);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, property->objectNumber, 0}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 13);
}

TEST_F(EvalCall, CallOfAProcedureWithoutCodeRaises35AndForeignHeader51) {
  BiSymbol* empty = Procedure("Empty");
  BiSymbol* other = Procedure("Other");
  BiSymbol* wrongHeader = Procedure("Wrong");
  PcodeAssembler foreign(other->objectNumber);  // code that names another procedure
  foreign.Emit(kOpReturn);
  SetCode(wrongHeader, foreign);
  for (auto [callee, error] : {std::pair{empty, 35}, std::pair{wrongHeader, 51}}) {
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpCallProcedure, {0, callee->objectNumber}).Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), error);
  }
}

// A call instruction keeps the procedure its number named at its first
// run; once the number is emptied the call raises as for any number that
// names nothing, and placed again, it reaches the procedure again.
TEST_F(EvalCall, ACallFollowsTheObjectTableWhenItsNumberChanges) {
  static int32_t calls;
  calls = 0;
  OnBuiltIn(kPush, [](ValueCell*&) { ++calls; });
  BiSymbol* callee = Procedure("Callee");
  PcodeAssembler calleeCode(callee->objectNumber);
  calleeCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpReturn);
  SetCode(callee, calleeCode);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, callee->objectNumber}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(calls, 1);

  const int32_t number = callee->objectNumber;
  ClearObject(number);
  EXPECT_EQ(Run(main), 51);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(PlaceObject(number, kObjectSymbol, callee));
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(calls, 2);
}

// A call with fewer arguments than its procedure's parameters raises 51;
// one with more is taken and gives back every cell it pushed, as one with
// the count, the first time and again (when the call knows its target).
TEST_F(EvalCall, ACallWithAnotherArgumentCountThanTheParametersIsTakenWhenItHasMore) {
  constexpr int32_t kAfter = 4;
  static int32_t pushed;
  static std::vector<std::pair<int32_t, int32_t>> seen;  // the callee's argument count, depth after
  OnBuiltIn(kPush, [](ValueCell*& top) {
    for (int32_t i = 0; i < pushed; ++i) PushLong(top, 7);
  });
  OnBuiltIn(kCheck, [](ValueCell*&) { seen.push_back({CurrentFrame()->argumentCount, -1}); });
  OnBuiltIn(kAfter, [](ValueCell*& top) {
    if (!seen.empty()) seen.back().second = static_cast<int32_t>(top - CurrentThreadState()->stackBase);
  });
  BiSymbol* callee = Procedure("Callee");
  Parameter(callee, kTypeLong, false);
  PcodeAssembler calleeCode(callee->objectNumber);
  calleeCode.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpReturn);
  SetCode(callee, calleeCode);
  struct Case {
    int32_t arguments;
    int32_t outcome;
    std::vector<std::pair<int32_t, int32_t>> seen;
  };
  for (const Case& c : {Case{0, 51, {}}, Case{1, kRunFinished, {{1, 0}, {1, 0}}},
                        Case{2, kRunFinished, {{2, 0}, {2, 0}}}}) {
    SCOPED_TRACE(c.arguments);
    pushed = c.arguments;
    seen.clear();
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallProcedure, {c.arguments, callee->objectNumber});
    code.Emit(kOpCallBuiltIn, {kAfter}).Emit(kOpReturn);
    SetCode(main, code);
    EXPECT_EQ(Run(main), c.outcome);
    EXPECT_EQ(Run(main), c.outcome);
    EXPECT_EQ(seen, c.seen);
  }
}

// A procedure of another module runs with its module current, and its
// caller's is current again once it returns.
TEST_F(EvalCall, ACallIntoAnotherModuleMakesItCurrentUntilItReturns) {
  static std::vector<BiSymbol*> seen;
  seen.clear();
  OnBuiltIn(kCheck, [](ValueCell*&) { seen.push_back(SymbolScopeState().currentScope); });
  BiSymbol* other = NewSymbol("other", kSymbolModule);
  other->program = program_;
  other->parent = program_;
  BiSymbol* callee = Procedure("Callee");
  callee->module = other;
  callee->parent = other;
  PcodeAssembler calleeCode(callee->objectNumber);
  calleeCode.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpReturn);
  SetCode(callee, calleeCode);
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpCallProcedure, {0, callee->objectNumber});
  code.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpReturn);
  SetCode(main, code);
  Keep(other);  // freed after the procedures that name it
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(seen, (std::vector<BiSymbol*>{module_, other, module_}));
}

// A function's String result comes back as a temporary the caller owns; a
// Long function read as a Double is converted.
TEST_F(EvalCall, FunctionResultsComeBackConvertedToTheExpectedType) {
  BiSymbol* text = Procedure("Text", kTypeString);
  OnBuiltIn(10, [text](ValueCell*&) {
    BiString value = CopyString("result", 6);
    std::memcpy(CurrentFrame()->locals + text->kindWords.procedure.resultOffset, &value,
                sizeof value);
  });
  PcodeAssembler textCode(text->objectNumber);
  textCode.Emit(kOpCallBuiltIn, {10}).Emit(kOpReturn);
  SetCode(text, textCode);
  std::string got;
  OnBuiltIn(kCheck, [&got](ValueCell*& top) {
    BiString value = (--top)->string;
    EXPECT_TRUE(value.length & BiStringTemporary);
    got.assign(value.text, value.length & BiStringLengthMask);
    FreeTemporaryString(value.text, value.length);
  });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, text->objectNumber}).Emit(kOpCallBuiltIn, {kCheck});
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(got, "result");

  // The bottom procedure's value goes to the result location, converted to
  // the type its frame expects.
  BiSymbol* number = Procedure("Number", kTypeLong);
  OnBuiltIn(11, [number](ValueCell*&) {
    int32_t value = 41;
    std::memcpy(CurrentFrame()->locals + number->kindWords.procedure.resultOffset, &value, 4);
  });
  PcodeAssembler numberCode(number->objectNumber);
  numberCode.Emit(kOpCallBuiltIn, {11}).Emit(kOpReturn);
  SetCode(number, numberCode);
  int32_t result = 0;
  EXPECT_EQ(Run(number, {}, &result), kRunFinished);
  EXPECT_EQ(result, 41);

  // A general call that names Number and expects a Double gets 41.0.
  static BiSymbol* target;
  target = number;
  GetEvalServices().generalCall = [](ThreadState*, int32_t* pc, ValueCell**,
                                     GeneralCallEntry* entry) {
    entry->procedure = target;
    entry->resultType = kTypeDouble;
    entry->temporaries = 0;
    return pc + 5;
  };
  double converted = 0;
  OnBuiltIn(kCheck + 1, [&converted](ValueCell*& top) { converted = (--top)->doubleValue; });
  BiSymbol* caller = Procedure("Caller");
  PcodeAssembler callerCode(caller->objectNumber);
  callerCode.Emit(kOpGeneralCall, {0, 5, 0, kTypeDouble, 0}).Emit(kOpCallBuiltIn, {kCheck + 1});
  callerCode.Emit(kOpReturn);
  SetCode(caller, callerCode);
  EXPECT_EQ(Run(caller), kRunFinished);
  EXPECT_EQ(converted, 41.0);
}

// Point(): a user-Type function. Its value comes back in the block the
// call pushed, which the caller's statement end frees.
TEST_F(EvalCall, UserTypeFunctionReturnsThroughTheCallersBlock) {
  BiSymbol* member = Keep(NewSymbol("x", kSymbolTypeMember));
  member->typeCode = kTypeLong;
  member->size = 4;
  BiSymbol* type = Keep(NewSymbol("Point", kSymbolType));
  type->typeCode = kTypeUserType;
  type->size = 8;
  type->kindWords.type.typeMembers = member;
  BiSymbol* point = Procedure("Point", kTypeUserType);
  point->typeSymbol = type;
  point->kindWords.procedure.frameSize = 8;
  OnBuiltIn(10, [](ValueCell*&) {
    int32_t x = 77;
    std::memcpy(CurrentFrame()->locals, &x, 4);
  });
  PcodeAssembler pointCode(point->objectNumber);
  pointCode.Emit(kOpCallBuiltIn, {10}).Emit(kOpReturn);
  SetCode(point, pointCode);
  int32_t x = 0;
  BiSymbol* cellType = nullptr;
  OnBuiltIn(kCheck, [&](ValueCell*& top) {
    UserTypeCell cell;
    std::memcpy(&cell, --top, sizeof cell);
    std::memcpy(&x, cell.block, 4);
    cellType = cell.type;
    EXPECT_EQ(StackDepth(CurrentThreadState(), top), 0u);
  });
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, point->objectNumber}).Emit(kOpCallBuiltIn, {kCheck});
  code.Emit(kOpStatementEnd).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(cellType, type);
}

// Arguments of a new state: the first on top; a by-value Variant is the
// callee's own copy; a by-reference argument is the variable itself.
TEST_F(EvalCall, ThreadStateArgumentsLandFirstOnTop) {
  BiSymbol* procedure = Procedure("Proc");
  Parameter(procedure, kTypeLong, false);
  Parameter(procedure, kTypeVariant, false);
  Parameter(procedure, kTypeLong, true);
  PcodeAssembler code(procedure->objectNumber);
  code.Emit(kOpReturn);
  SetCode(procedure, code);
  int32_t first = 1;
  VARIANT second;
  VariantInit(&second);
  second.vt = VT_BSTR;
  second.bstrVal = SysAllocString(u"kept");
  int32_t third = 3;
  ThreadState* state = Start(procedure, {&first, &second, &third});
  ASSERT_NE(state, nullptr);
  ValueCell* top = state->stackTop;
  EXPECT_EQ(top - state->stackBase, 3);
  EXPECT_EQ(top[-1].longValue, 1);
  EXPECT_EQ(top[-2].variant.vt, VT_BSTR);
  EXPECT_NE(top[-2].variant.bstrVal, second.bstrVal);
  EXPECT_EQ(top[-3].address, &third);
  EXPECT_EQ(ContinueThreadState(state, kModeRun), kRunFinished);
  FreeThreadState(state);
  EXPECT_EQ(std::u16string(second.bstrVal), u"kept");
  VariantClear(&second);
}

TEST_F(EvalCall, ThreadStateRefusesAParameterListOfAnotherCount) {
  BiSymbol* procedure = Procedure("Proc");
  Parameter(procedure, kTypeLong, false);
  procedure->kindWords.procedure.parameterCount = 2;
  ThreadState* state = reinterpret_cast<ThreadState*>(1);
  int32_t value = 0;
  void* arguments[] = {&value, &value};
  EXPECT_EQ(CreateThreadState(procedure, arguments, nullptr, nullptr, &state), 13);
  EXPECT_EQ(state, nullptr);
}

TEST_F(EvalCall, ValueStackTakes16383CellsAnd16384Raise28) {
  ThreadState state{};
  EXPECT_EQ(GrowValueStack(&state, 10), 1);
  EXPECT_EQ(GrowValueStack(&state, kValueStackLimit - 1), 0);
  EXPECT_EQ(GrowValueStack(&state, kValueStackLimit), -1);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].number, 28);
  state.stackTop += 100;
  EXPECT_EQ(GrowValueStack(&state, kValueStackLimit - 101), 0);
  EXPECT_EQ(GrowValueStack(&state, kValueStackLimit - 100), -1);
  FreeValueStack(&state);
}

// Main calls the expression procedure Expr (kind 8), whose value lands in a
// new top cell. Expr runs on Main's frame, which it gives back untouched.
TEST_F(EvalCall, ExpressionProcedureBorrowsTheCallersFrame) {
  BiSymbol* main = Procedure("Main");
  BiSymbol* expression = Keep(NewSymbol("Expr", kSymbolCodeBlock));
  expression->module = module_;
  expression->parent = main;
  expression->typeCode = kTypeLong;
  SymbolObjectNumber(expression);

  CallFrame* mainFrame = nullptr;
  CallFrame* seenFrame = nullptr;
  bool boundaryWhileBorrowed = false;
  OnBuiltIn(kPush, [&](ValueCell*& top) {
    seenFrame = CurrentFrame();
    boundaryWhileBorrowed = seenFrame->boundary;
    PushLong(top, 42);
  });
  // Expr jumps over an instruction: its labels count in its own code.
  PcodeAssembler expressionCode(expression->objectNumber);
  AsmLabel over = expressionCode.NewLabel();
  expressionCode.Emit(kOpJump, {over}).Emit(kOpError);
  expressionCode.Bind(over);
  expressionCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEndExpression, {4, kTypeLong});
  SetCode(expression, expressionCode);

  int32_t got = 0;
  OnBuiltIn(10, [&](ValueCell*&) { mainFrame = CurrentFrame(); });
  OnBuiltIn(kCheck, [&](ValueCell*& top) {
    got = (--top)->longValue;
    EXPECT_FALSE(mainFrame->boundary);
    EXPECT_EQ(mainFrame->codeBase, main->kindWords.procedure.code->code);
    EXPECT_EQ(StackDepth(CurrentThreadState(), top), 0u);
  });
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {10}).Emit(kOpCallProcedure, {0, expression->objectNumber});
  code.Emit(kOpCallBuiltIn, {kCheck}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(got, 42);
  EXPECT_EQ(seenFrame, mainFrame);
  EXPECT_TRUE(boundaryWhileBorrowed);
}

// An error in an expression procedure is reported and not handled; the
// caller goes on with the value left in the result cell.
TEST_F(EvalCall, ErrorInAnExpressionProcedureLeavesAnEmptyValue) {
  BiSymbol* main = Procedure("Main");
  BiSymbol* expression = Keep(NewSymbol("Expr", kSymbolCodeBlock));
  expression->module = module_;
  expression->parent = main;
  SymbolObjectNumber(expression);
  OnBuiltIn(kPush, [](ValueCell*& top) { PushInteger(top, 9); });
  PcodeAssembler expressionCode(expression->objectNumber);
  expressionCode.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpError).Emit(kOpEndExpression, {4, kTypeLong});
  SetCode(expression, expressionCode);
  int32_t got = -1;
  OnBuiltIn(kCheck, [&got](ValueCell*& top) { got = (--top)->longValue; });
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, expression->objectNumber}).Emit(kOpCallBuiltIn, {kCheck});
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(got, 0);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].number, 9);
}

// An expression whose depth the shared stack cannot take fails with 28,
// reported at once; the caller's frame is given back as it was.
TEST_F(EvalCall, ExpressionWithoutStackRoomLeavesTheCallersFrameIntact) {
  BiSymbol* main = Procedure("Main");
  BiSymbol* expression = Keep(NewSymbol("Expr", kSymbolCodeBlock));
  expression->module = module_;
  SymbolObjectNumber(expression);
  PcodeAssembler expressionCode(expression->objectNumber);
  expressionCode.Emit(kOpEndExpression, {0, kTypeNone});
  SetCode(expression, expressionCode, kValueStackLimit - 1);
  bool boundary = true;
  OnBuiltIn(kCheck, [&boundary](ValueCell*& top) {
    boundary = CurrentFrame()->boundary;
    --top;
  });
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallProcedure, {0, expression->objectNumber}).Emit(kOpCallBuiltIn, {kCheck});
  code.Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_FALSE(boundary);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].number, 28);
}

// Nested runs through a built-in call, each one level deeper on the native
// stack, on a thread with a small stack: the guard stops them with 28
// before the stack runs out.
TEST_F(EvalCall, NativeStackGuardStopsDeepNestedRuns) {
  static BiSymbol* nested;
  static int deepest;
  static int level;
  nested = Procedure("Nested");
  deepest = 0;
  level = 0;
  OnBuiltIn(kNested, [](ValueCell*&) {
    ++level;
    if (level > deepest) deepest = level;
    ExecuteProcedure(nested, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    --level;
  });
  PcodeAssembler code(nested->objectNumber);
  code.Emit(kOpCallBuiltIn, {kNested}).Emit(kOpReturn);
  SetCode(nested, code);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes,
                           [](void*) -> void* {
                             Run(nested);
                             return nullptr;
                           },
                           this),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_GT(deepest, 2);
  ASSERT_FALSE(reported_.empty());
  EXPECT_EQ(reported_[0].number, 28);
}

}  // namespace
