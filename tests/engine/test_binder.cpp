// The built-in call binder: the nodes each kind of built-in becomes, the
// arguments it supplies, and the number of arguments every built-in takes.
#include <climits>
#include <string>
#include <vector>

#include "compiler/bigen.h"
#include "compiler/bipbif.h"
#include "compiler/biscan.h"
#include "interpreter/bievsupport.h"
#include "runtime/bichoice_builtins.h"
#include "runtime/biclock_builtins.h"
#include "runtime/bidate_builtins.h"
#include "runtime/bierror_builtins.h"
#include "runtime/binumtext_builtins.h"
#include "runtime/bitypetest.h"
#include "symbols/builtin_slots.h"
#include "tests/compiler/decl_fixture.h"
#include "values/bicheckedarith.h"
#include "values/bistringvalue.h"

namespace {

// The run-time routines that exist are declared by the slot list with the
// signature they are defined with: another signature would be a second
// overload, whose address could not be taken here.
template <auto routine>
constexpr bool kOneSignature = true;
// The asserted value is true for whatever is passed, so the check lies in `&name` itself: with two
// overloads the `auto` parameter cannot be deduced and the file stops compiling. Include the
// header that defines a routine before adding it here, or there is no second declaration to
// compare with.
static_assert(kOneSignature<&ZbiBuiltIn_Choose> && kOneSignature<&ZbiBuiltIn_Switch> &&
              kOneSignature<&ZbiBuiltIn_IIf> && kOneSignature<&ZbiBuiltIn_Partition> &&
              kOneSignature<&ZbiBuiltIn_CVErr> && kOneSignature<&ZbiBuiltIn_Error_> &&
              kOneSignature<&ZbiBuiltIn_Val> && kOneSignature<&ZbiBuiltIn_VarText> &&
              kOneSignature<&ZbiBuiltIn_TypeName> && kOneSignature<&ZbiBuiltIn_RoundToSingle>);
static_assert(kOneSignature<&ZbiBuiltIn_Now> && kOneSignature<&ZbiBuiltIn_Date> &&
              kOneSignature<&ZbiBuiltIn_Time> && kOneSignature<&ZbiBuiltIn_Timer> &&
              kOneSignature<&ZbiBuiltIn_Date_> && kOneSignature<&ZbiBuiltIn_Time_> &&
              kOneSignature<&ZbiBuiltIn_DateStmt> && kOneSignature<&ZbiBuiltIn_TimeStmt> &&
              kOneSignature<&ZbiBuiltIn_DateStmt_> && kOneSignature<&ZbiBuiltIn_TimeStmt_>);
static_assert(kOneSignature<&ZbiBuiltIn_DateSerial> && kOneSignature<&ZbiBuiltIn_TimeSerial> &&
              kOneSignature<&ZbiBuiltIn_Day> && kOneSignature<&ZbiBuiltIn_Month> &&
              kOneSignature<&ZbiBuiltIn_Year> && kOneSignature<&ZbiBuiltIn_WeekDay> &&
              kOneSignature<&ZbiBuiltIn_Hour> && kOneSignature<&ZbiBuiltIn_Minute> &&
              kOneSignature<&ZbiBuiltIn_Second>);
static_assert(kOneSignature<&ZbiBuiltIn_IsNumeric> && kOneSignature<&ZbiBuiltIn_IsDate> &&
              kOneSignature<&ZbiBuiltIn_IsEmpty> && kOneSignature<&ZbiBuiltIn_IsNull> &&
              kOneSignature<&ZbiBuiltIn_IsError>);

// The tests hand BindBuiltInCall a made-up name token and a chain of argument nodes, then inspect
// the tree it returns, so no source text has to be parsed. Built-ins are named by number.
class BinderTest : public DeclTest {
protected:
  void TearDown() override {
    // ScannerShared is global, and some tests set its printStatement. Left set, it would let Spc
    // and Tab bind in a later test of the same process that expects them to be refused with -219.
    ScannerShared = {};
    DeclTest::TearDown();
  }

  // The name token of built-in number, written with "$" or without.
  static TokenRecord* BuiltIn(int32_t number, bool dollar = false) {
    // The "$" is carried by declaredType: kTypeString with it, 0 without. The position is fixed so
    // that a test can recognise it; the 7 comes back as the line number passed to the Assert
    // routine.
    TokenRecord* token = NewToken();
    token->code = number;
    token->declaredType = dollar ? kTypeString : 0;
    token->position = {7, 3, 4};
    return token;
  }

  static ParseNode* Read(BiSymbol* variable) { return NewVariableNode(variable, nullptr); }

  static ParseNode* Bind(int32_t number, std::initializer_list<ParseNode*> arguments,
                         bool dollar = false) {
    // A call without arguments is a null list, so the empty case must not go through Chain.
    return BindBuiltInCall(BuiltIn(number, dollar), arguments.size() ? Chain(arguments) : nullptr);
  }

  static int32_t SlotOf(const ParseNode* call) {
    // The kind is checked with EXPECT, so a wrong node records a failure and the slot is still
    // returned; the caller's own comparison then runs too.
    const CallRoutine routine = GetCallRoutine(call);
    EXPECT_EQ(routine.kind, CallRoutineKind::BuiltIn);
    return routine.slot;
  }

  // The call's arguments in source order (its children are the last first).
  static std::vector<ParseNode*> Arguments(const ParseNode* call) {
    std::vector<ParseNode*> arguments;
    // The unsigned index counts from childCount down to 1 and is reduced inside the brackets, so
    // it cannot wrap below zero. Three children are pushed as children[2], children[1],
    // children[0]; none gives an empty vector.
    for (uint32_t i = call->childCount; i > 0; --i) arguments.push_back(call->children[i - 1]);
    return arguments;
  }

  // Both the node kind and the type must match, so a variable or a conversion of the right type
  // does not pass for a constant.
  static bool IsConstant(const ParseNode* node, int32_t type) {
    return node->kind == ConstantKind(type) && node->type == type;
  }
  static int32_t IntegerOf(const ParseNode* node) {
    EXPECT_TRUE(IsConstant(node, kTypeInteger) || IsConstant(node, kTypeLong) ||
                IsConstant(node, kTypeInt32));
    // An Integer constant keeps its number in a different member from the other two types, so the
    // type must be looked at before the value is read.
    return node->type == kTypeInteger ? node->value.integer : node->value.longValue;
  }
  static std::string TextOf(const ParseNode* node) {
    EXPECT_TRUE(IsConstant(node, kTypeString));
    // The length word is masked before use, so bits outside the mask cannot stretch the string.
    // Text and length together also make the copy independent of a terminator.
    return std::string(node->value.string.text, node->value.string.length & BiStringLengthMask);
  }
};

// The "$" on the name picks the routine here, not the type of the argument: the same String
// variable goes to Left_ with it and to Left without it.
TEST_F(BinderTest, LeftAgainstLeftDollar) {
  BiSymbol* text = Dim("t", AsBuiltin(kTypeString));
  ParseNode* dollar = Bind(84, {Read(text), Integer(2)}, true);
  EXPECT_EQ(dollar->kind, kOpCallBuiltIn);
  EXPECT_EQ(SlotOf(dollar), static_cast<int32_t>(BuiltInSlot::Left_));
  EXPECT_EQ(dollar->type, kTypeString);
  std::vector<ParseNode*> arguments = Arguments(dollar);
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0]->symbol, text);
  // The count was written as an Integer constant, and the binder has turned it into the Long the
  // routine takes.
  EXPECT_EQ(arguments[1]->type, kTypeLong);

  // Without "$" the Variant form, whatever the code page.
  ParseNode* plain = Bind(84, {Read(text), Integer(2)});
  EXPECT_EQ(SlotOf(plain), static_cast<int32_t>(BuiltInSlot::Left));
  EXPECT_EQ(plain->type, kTypeVariant);
  // The variable is a String, yet the argument arrives as a Variant: choosing the Variant form
  // also converts what is passed to it.
  EXPECT_EQ(Arguments(plain)[0]->type, kTypeVariant);
  EXPECT_EQ(SlotOf(Bind(131, {Read(text), Integer(1)}, true)), static_cast<int32_t>(BuiltInSlot::Right_));
  EXPECT_EQ(SlotOf(Bind(99, {Read(text), Integer(1)}, true)), static_cast<int32_t>(BuiltInSlot::Mid_));
  EXPECT_EQ(SlotOf(Bind(67, {Integer(1), Integer(2)}, true)), static_cast<int32_t>(BuiltInSlot::Input_));
}

// Unlike Left, Mid without "$" looks at its first argument. A String variable selects Mid_ and a
// Variant selects Mid; with "$" a Variant is converted to String and Mid_ is used.
TEST_F(BinderTest, MidTakesTheFormOfItsText) {
  BiSymbol* text = Dim("t", AsBuiltin(kTypeString));
  BiSymbol* any = Dim("v");
  ParseNode* onString = Bind(99, {Read(text), Integer(2)});
  EXPECT_EQ(SlotOf(onString), static_cast<int32_t>(BuiltInSlot::Mid_));
  EXPECT_EQ(onString->type, kTypeString);
  EXPECT_TRUE(onString->flags & kNodeMidAssignment);
  // The length was left out of the call, so the binder supplies INT32_MAX as the third argument, a
  // limit no shorter than any text an int32_t length can describe.
  EXPECT_EQ(IntegerOf(Arguments(onString)[2]), INT32_MAX);
  ParseNode* onVariant = Bind(99, {Read(any), Integer(2)});
  EXPECT_EQ(SlotOf(onVariant), static_cast<int32_t>(BuiltInSlot::Mid));
  ParseNode* checked = Bind(99, {Read(any), Integer(2), Integer(3)}, true);
  EXPECT_EQ(SlotOf(checked), static_cast<int32_t>(BuiltInSlot::Mid_));
  EXPECT_EQ(Arguments(checked)[0]->type, kTypeString);
}

// Where the declared type settles the size, the call disappears and a Long constant takes its
// place. For a String or a Variant the length depends on the value, so a node has to remain that
// computes it.
TEST_F(BinderTest, LenOfFixedSizesIsAConstant) {
  BiSymbol* point = UserType("Point", {{"x", kTypeLong}, {"y", kTypeDouble}});
  struct Case {
    const char* what;
    BiSymbol* variable;
    // Because 0 selects the run-time branch below, a row cannot describe a constant length of
    // zero.
    int32_t size;  // 0: computed at run time
    int32_t type;
  } cases[] = {
      {"Integer", Dim("i", AsBuiltin(kTypeInteger)), 2, kTypeLong},
      {"Long", Dim("l", AsBuiltin(kTypeLong)), 4, kTypeLong},
      {"Double", Dim("d", AsBuiltin(kTypeDouble)), 8, kTypeLong},
      {"Currency", Dim("c", AsBuiltin(kTypeCurrency)), 8, kTypeLong},
      {"String * 10", Dim("f", AsBuiltin(kTypeString, 10)), 10, kTypeLong},
      {"user Type", Dim("p", AsType(point)), point->size, kTypeLong},
      {"String", Dim("s", AsBuiltin(kTypeString)), 0, kTypeLong},
      {"Variant", Dim("v"), 0, kTypeVariant},
  };
  // The expected size of the user Type is read from its symbol, so the table does not depend on
  // how a Long followed by a Double is laid out.
  for (const Case& c : cases) {
    ParseNode* length = Bind(85, {Read(c.variable)});
    EXPECT_EQ(length->type, c.type) << c.what;
    if (c.size) {
      EXPECT_TRUE(IsConstant(length, kTypeLong)) << c.what;
      EXPECT_EQ(length->value.longValue, c.size) << c.what;
    } else {
      EXPECT_FALSE(IsConstant(length, length->type)) << c.what;
      // Even when the length is computed at run time the result is some other node, not a call to
      // a built-in routine.
      EXPECT_NE(length->kind, kOpCallBuiltIn) << c.what;
    }
  }
  BiSymbol* object = Dim("o", AsBuiltin(kTypeObject));
  // An Object variable has no length and gives 13, and a literal in place of a variable gives
  // -163. The last line shows the precedence: the Object with an extra argument gives -111, so the
  // count is judged before the type.
  EXPECT_EQ(ErrorOf([&] { Bind(85, {Read(object)}); }), 13);
  EXPECT_EQ(ErrorOf([] { Bind(85, {Integer(5)}); }), -163);
  EXPECT_EQ(ErrorOf([] { Bind(85, {}); }), -162);
  EXPECT_EQ(ErrorOf([&] { Bind(85, {Read(object), Integer(1)}); }), -111);
}

// The base travels in the conversion node's longValue, 16 for Hex and 8 for Oct. With "$" the
// String conversion is the top node; without it a Variant node stands above that conversion, which
// is why the second half looks one child deeper.
TEST_F(BinderTest, HexAndOctAreConversionsNotCalls) {
  ParseNode* hex = Bind(57, {Integer(255)}, true);
  EXPECT_EQ(hex->kind, kNodeConversion);
  EXPECT_EQ(hex->type, kTypeString);
  EXPECT_EQ(hex->value.longValue, 16);
  // An Integer operand is left as it is, so its own width decides the digits. The Double 8.0
  // further down is first converted to Long.
  EXPECT_TRUE(IsConstant(hex->children[0], kTypeInteger));

  ParseNode* octal = Bind(112, {Double(8.0)});
  EXPECT_EQ(octal->type, kTypeVariant);
  ParseNode* text = octal->children[0];
  EXPECT_EQ(text->kind, kNodeConversion);
  EXPECT_EQ(text->value.longValue, 8);
  EXPECT_EQ(text->children[0]->type, kTypeLong);
}

// One written argument becomes three, because the routine is given a style and a title every time:
// style 0 and, with no App variable declared here, an empty constant title.
TEST_F(BinderTest, MsgBoxSuppliesStyleAndTitle) {
  BiSymbol* text = Dim("t", AsBuiltin(kTypeString));
  ParseNode* box = Bind(106, {Read(text)});
  EXPECT_EQ(SlotOf(box), static_cast<int32_t>(BuiltInSlot::MsgBox));
  EXPECT_EQ(box->type, kTypeInteger);
  std::vector<ParseNode*> arguments = Arguments(box);
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(IntegerOf(arguments[1]), 0);
  EXPECT_EQ(TextOf(arguments[2]), "");
  // A missing style in a three-argument call is 0 as well.
  ParseNode* titled = Bind(106, {Read(text), Missing(), NewStringConstant("T")});
  EXPECT_EQ(IntegerOf(Arguments(titled)[1]), 0);
  // The prompt has no default. Leaving it out gives -258, not the -107 that most built-ins give
  // for an empty list.
  EXPECT_EQ(ErrorOf([] { Bind(106, {}); }), -258);
}

// Once a variable App exists whose class has a String property Title, the supplied title is an
// expression that reads it, no longer a constant. Its type must still be String, as the routine
// expects.
TEST_F(BinderTest, MsgBoxTitleIsTheApplicationsTitle) {
  BiSymbol* application = Class("Application");
  Property(application, "Title", kTypeString);
  Dim("App", AsType(application));
  ParseNode* box = Bind(106, {NewStringConstant("hello")});
  ParseNode* title = Arguments(box)[2];
  EXPECT_FALSE(IsConstant(title, kTypeString));
  EXPECT_EQ(title->type, kTypeString);
}

// Two written arguments become four: start 1, the two texts, and the compare mode as an Int32. The
// mode is taken when the call is bound, so changing the option between the two rounds changes the
// constant from 0 to 1.
TEST_F(BinderTest, InStrStartsAtOneWithTheModulesCompareMode) {
  BiSymbol* a = Dim("a");
  BiSymbol* b = Dim("b");
  for (bool text : {false, true}) {
    SetOptionCompareText(text ? 1 : 0);
    ParseNode* call = Bind(62, {Read(a), Read(b)});
    EXPECT_EQ(SlotOf(call), static_cast<int32_t>(BuiltInSlot::InStr));
    std::vector<ParseNode*> arguments = Arguments(call);
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(IntegerOf(arguments[0]), 1);
    EXPECT_EQ(arguments[1]->symbol, a);
    EXPECT_EQ(arguments[2]->symbol, b);
    EXPECT_EQ(arguments[3]->type, kTypeInt32);
    EXPECT_EQ(IntegerOf(arguments[3]), text ? 1 : 0);
  }
  // With three arguments the first is the start position, and the texts move up by one. The loop
  // has left text comparison on, which does not matter to the slot and the start checked here.
  ParseNode* started = Bind(63, {Integer(3), Read(a), Read(b)});
  EXPECT_EQ(SlotOf(started), static_cast<int32_t>(BuiltInSlot::InStrB));
  EXPECT_EQ(IntegerOf(Arguments(started)[0]), 3);
}

// The third argument tells the routine which kind of call it is: 1 when no pattern was written, 0
// when there was one. The empty pattern supplied in the first case could not tell the two apart
// from a pattern that happens to be empty.
TEST_F(BinderTest, DirKnowsItsFirstCall) {
  ParseNode* next = Bind(37, {}, true);
  std::vector<ParseNode*> arguments = Arguments(next);
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(TextOf(arguments[0]), "");
  EXPECT_EQ(IntegerOf(arguments[1]), 0);
  EXPECT_EQ(IntegerOf(arguments[2]), 1);
  BiSymbol* pattern = Dim("p");
  ParseNode* first = Bind(37, {Read(pattern)});
  EXPECT_EQ(first->type, kTypeVariant);
  // Without "$" the result is a Variant, and the call may be the node itself or the child of a
  // node that converts its result; either shape is accepted.
  arguments = Arguments(first->kind == kOpCallBuiltIn ? first : first->children[0]);
  EXPECT_EQ(arguments[0]->type, kTypeString);
  EXPECT_EQ(IntegerOf(arguments[2]), 0);
}

// Whether these two may be used depends on ScannerShared.printStatement at the moment of binding.
// Without it both give -219.
TEST_F(BinderTest, SpcAndTabBelongToPrintLists) {
  EXPECT_EQ(ErrorOf([] { Bind(145, {Integer(3)}); }), -219);
  EXPECT_EQ(messages().back().text, "Spc() builtin must be used in Print # or Print method context only");
  EXPECT_EQ(ErrorOf([] { Bind(151, {Integer(3)}); }), -219);
  ScannerShared.printStatement = true;
  ParseNode* space = Bind(145, {Integer(3)});
  // Inside a print list no call is made. An Integer constant comes back, and its flag is what
  // tells Spc and Tab apart from an ordinary number in the list.
  EXPECT_TRUE(IsConstant(space, kTypeInteger));
  EXPECT_TRUE(space->flags & kNodePrintSpc);
  EXPECT_TRUE(Bind(151, {Integer(9)})->flags & kNodePrintTab);
}

// One array in the source becomes two arguments, its data address and its element count, so the
// two arguments of IRR arrive as three.
TEST_F(BinderTest, FinancialArraysPassTheirAddressAndCount) {
  BiSymbol* flows = Dim("flows", AsBuiltin(kTypeDouble), Bounds(1, 5));
  ParseNode* irr = Bind(60, {Read(flows), Double(0.1)});
  EXPECT_EQ(SlotOf(irr), static_cast<int32_t>(BuiltInSlot::IRR));
  std::vector<ParseNode*> arguments = Arguments(irr);
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[0]->kind, kOpArrayValue);
  EXPECT_EQ(arguments[0]->type, kTypeAddress);
  EXPECT_EQ(arguments[0]->symbol, flows);
  EXPECT_EQ(arguments[1]->type, kTypeInteger);
  EXPECT_EQ(arguments[1]->symbol, flows);  // counted at run time: the array has a descriptor
  EXPECT_EQ(arguments[2]->type, kTypeDouble);

  BiSymbol* counts = Dim("counts", AsBuiltin(kTypeInteger), Bounds(1, 5));
  // The routine reads the elements directly as Doubles, so an Integer array cannot be converted on
  // the way and is refused with 13.
  EXPECT_EQ(ErrorOf([&] { Bind(60, {Read(counts), Double(0.1)}); }), 13);
  ParseNode* npv = Bind(108, {Double(0.05), Read(flows)});
  EXPECT_EQ(Arguments(npv)[1]->kind, kOpArrayValue);
}

// The routine is a C variadic function: the statement's text, the file,
// the line and the count of conditions come before the conditions.
TEST_F(BinderTest, AssertPassesTextFileLineAndCountFirst) {
  BiSymbol* a = Dim("a", AsBuiltin(kTypeInteger));
  BiSymbol* b = Dim("b", AsBuiltin(kTypeInteger));
  ParseNode* assertion = Bind(369, {Read(a), Read(b)});
  EXPECT_EQ(SlotOf(assertion), static_cast<int32_t>(BuiltInSlot::Assert));
  EXPECT_EQ(assertion->type, kTypeNone);
  std::vector<ParseNode*> arguments = Arguments(assertion);
  // Four supplied arguments and the two conditions make six. A C variadic function cannot find out
  // how many values follow, which is why the count has to be passed.
  ASSERT_EQ(arguments.size(), 6u);
  EXPECT_TRUE(IsConstant(arguments[0], kTypeString));
  EXPECT_TRUE(IsConstant(arguments[1], kTypeString));
  EXPECT_TRUE(IsConstant(arguments[2], kTypeLong));
  // This is the line from the token that BuiltIn makes, so the position comes from the name of the
  // call and not from its arguments.
  EXPECT_EQ(arguments[2]->value.longValue, 7);
  EXPECT_EQ(IntegerOf(arguments[3]), 2);
  EXPECT_EQ(arguments[4]->symbol, a);
  EXPECT_EQ(arguments[5]->symbol, b);
  EXPECT_EQ(ErrorOf([&] { Bind(369, {Read(a), Missing()}); }), -258);
}

// Choose passes its index, then the count, then the values, so the first value is at place 2.
// Switch has no index and starts with the count, which is of expressions and not of pairs: one
// condition with its value gives 2.
TEST_F(BinderTest, ChooseAndSwitchCountTheirValues) {
  BiSymbol* x = Dim("x");
  BiSymbol* y = Dim("y");
  std::vector<ParseNode*> choose = Arguments(Bind(8, {Integer(2), Read(x), Read(y)}));
  ASSERT_EQ(choose.size(), 4u);
  EXPECT_EQ(IntegerOf(choose[0]), 2);
  EXPECT_EQ(IntegerOf(choose[1]), 2);
  EXPECT_EQ(choose[2]->symbol, x);
  std::vector<ParseNode*> sw = Arguments(Bind(150, {Read(x), Read(y)}));
  EXPECT_EQ(IntegerOf(sw[0]), 2);
}

TEST_F(BinderTest, StrictCompatibilityNarrowsMathAndWarnsOfByVal) {
  BiSymbol* i = Dim("i", AsBuiltin(kTypeInteger));
  EXPECT_EQ(Bind(146, {Read(i)})->type, kTypeDouble);
  // The directive changes how later calls in this module are bound; the call bound above keeps its
  // Double result.
  ParseOptionDirective(module_, "Option Compatibility Strict");
  ParseNode* root = Bind(146, {Read(i)});
  EXPECT_EQ(root->type, kTypeSingle);
  // The routine itself is unchanged. A Single node is put above the call to narrow its result, and
  // this happens for an Integer operand but not for the Double one below.
  EXPECT_EQ(root->children[0]->kind, kOpCallBuiltIn);
  BiSymbol* d = Dim("d", AsBuiltin(kTypeDouble));
  EXPECT_EQ(Bind(146, {Read(d)})->type, kTypeDouble);

  // Messages from the earlier steps are cleared so that the count of one belongs to the ByVal
  // argument. That message is a warning: Bind returns normally and needs no ErrorOf round it.
  messages().clear();
  ParseNode* byVal = Read(d);
  byVal->flags |= kNodeByValArgument;
  Bind(21, {byVal});
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].number, -257);
}

TEST_F(BinderTest, ArgumentKindsAreChecked) {
  BiSymbol* text = Dim("t", AsBuiltin(kTypeString));
  BiSymbol* object = Dim("o", AsBuiltin(kTypeObject));
  EXPECT_EQ(ErrorOf([&] { Bind(4, {Read(text)}); }), -118);
  EXPECT_EQ(ErrorOf([] { Bind(1, {Integer(3)}); }), -121);
  EXPECT_EQ(ErrorOf([&] { Bind(69, {Read(Dim("arr", nullptr, Bounds(0, 1)))}); }), 13);
  EXPECT_EQ(ErrorOf([&] { Bind(40, {Read(object)}); }), -161);
  EXPECT_EQ(ErrorOf([] { Bind(27, {NewStringConstant("d"), Missing(), Integer(1)}); }), -258);
  // An Object passed for a Variant is wrapped.
  EXPECT_EQ(Arguments(Bind(73, {Read(object)}))[0]->kind, kOpWrapObject);
  // A number that belongs to no built-in gives error 51; 200 has no row in the arity table below
  // either.
  EXPECT_EQ(ErrorOf([] { Bind(200, {}); }), 51);
}

// Every built-in with too few and too many arguments. Arguments are
// Variants, which every kind accepts, and a Double array where an array is
// wanted.
TEST_F(BinderTest, ArityOfEveryBuiltIn) {
  struct Arity {
    int32_t number;
    size_t least;
    size_t most;  // SIZE_MAX: any number
    // Rows that need arrayAt must write this value out as well, since the members are filled in
    // order. It is not used when least is 0.
    int32_t none = -107;  // the message for no arguments when least > 0
    // Zero-based place of the argument that must be an array; -1 means there is none.
    int32_t arrayAt = -1;
  };
  // Row {62, 2, 4} is traced as follows: 2 and 4 arguments bind, 0 give -107, 1 gives -162 and 5
  // give -111. Row {85, 1, 1, -162} differs in the empty call, which gives -162.
  const Arity table[] = {
      {0, 1, 1},    {1, 1, 1},    {2, 1, 1},    {4, 1, 1},   {5, 0, 0},    {8, 2, SIZE_MAX},
      {10, 1, 1},   {11, 1, 1},   {12, 1, 1},   {13, 1, 1},  {14, 1, 1},   {15, 1, 1},
      {16, 1, 1},   {17, 1, 1},   {18, 1, 1},   {19, 1, 1},  {20, 0, 0},   {21, 1, 1},
      {22, 0, 1},   {26, 4, 4},   {27, 3, 3},   {28, 3, 3},  {29, 2, 2},   {30, 3, 3},
      {31, 1, 1},   {34, 0, 0},   {36, 1, 1},   {37, 0, 2},  {38, 1, 1},   {40, 1, 1},
      {42, 0, 0},   {43, 0, 0},   {45, 0, 1},   {46, 1, 1},  {47, 5, 5},   {48, 2, 2},
      {49, 2, 2},   {50, 1, 1},   {51, 1, 1},   {52, 1, 1},  {53, 1, 2},   {54, 0, 0},
      {56, 1, 1},   {57, 1, 1},   {58, 1, 1},   {59, 6, 6},  {60, 2, 2, -107, 0},
      {61, 3, 3},   {62, 2, 4},   {63, 2, 4},   {65, 1, 5},  {66, 2, 2},   {67, 2, 2},
      {68, 1, 1},   {69, 1, 1},   {70, 1, 1},   {71, 1, 1},  {72, 1, 1},   {73, 1, 1},
      {74, 1, 1},   {76, 1, 2, -107, 0},      {78, 1, 1},  {80, 1, 1},   {83, 2, 2},
      {84, 2, 2},   {85, 1, 1, -162},         {86, 1, 1, -162},           {87, 1, 1},
      {89, 1, 1},   {90, 1, 1},   {95, 3, 3, -107, 0},      {98, 2, 3},   {99, 2, 3},
      {104, 1, 1},  {105, 1, 1},  {106, 1, 3, -258},        {108, 2, 2, -107, 1},
      {109, 5, 5},  {111, 0, 0},  {112, 1, 1},  {114, 4, 4}, {115, 5, 5},  {116, 6, 6},
      {117, 5, 5},  {123, 1, 1},  {124, 0, 1},  {125, 6, 6}, {127, 0, 0},  {130, 2, 2},
      {131, 2, 2},  {133, 0, 1},  {134, 3, 3},  {135, 4, 4}, {136, 1, 1},  {137, 1, 1},
      {139, 1, 2},  {140, 2, 2},  {141, 1, 1},  {142, 1, 2}, {143, 1, 1},  {144, 1, 1},
      {145, 1, 1},  {146, 1, 1},  {147, 2, 3},  {148, 1, 1}, {149, 2, 2},  {150, 2, SIZE_MAX},
      {151, 1, 1},  {152, 1, 1},  {153, 3, 3},  {154, 1, 1}, {157, 0, 0},  {159, 0, 0},
      {160, 1, 1},  {162, 1, 1},  {163, 1, 2, -107, 0},     {165, 1, 1},  {167, 1, 1},
      {168, 1, 1},  {169, 1, 1},  {172, 1, 1},  {360, 1, 1}, {361, 1, 1},  {362, 1, 1},
      {363, 1, 1},  {364, 1, 1},  {369, 1, SIZE_MAX},
  };
  // Numbers 145 and 151 are refused outside a print list, so without this their rows would fail
  // with -219 whatever the count.
  ScannerShared.printStatement = true;
  BiSymbol* variant = Dim("v");
  BiSymbol* array = Dim("a", AsBuiltin(kTypeDouble), Bounds(1, 3));
  auto arguments = [&](const Arity& entry, size_t count) {
    ParseNode* list = nullptr;
    ParseNode* last = nullptr;
    for (size_t k = 0; k < count; ++k) {
      // The cast makes the comparison signed, so an arrayAt of -1 matches no place and the Variant
      // is used throughout.
      ParseNode* node = Read(static_cast<int32_t>(k) == entry.arrayAt ? array : variant);
      if (!list) list = node;
      else last->next = node;
      last = node;
    }
    // The head of an argument list points at its tail through previousStatement; a single argument
    // points at itself. No arguments leave the list null, as Bind does.
    if (list) list->previousStatement = last;
    return list;
  };
  auto bind = [&](const Arity& entry, size_t count) {
    return ErrorOf([&] { BindBuiltInCall(BuiltIn(entry.number), arguments(entry, count)); });
  };
  for (const Arity& entry : table) {
    EXPECT_EQ(bind(entry, entry.least), 0) << entry.number << " with " << entry.least;
    if (entry.least > 0) {
      EXPECT_EQ(bind(entry, 0), entry.none) << entry.number << " with none";
    }
    // For a least of 1 the call one short is the empty call tested just above, which has its own
    // message.
    if (entry.least > 1) {
      EXPECT_EQ(bind(entry, entry.least - 1), -162) << entry.number;
    }
    // An open-ended row has no upper call to make: SIZE_MAX arguments could not be built, and
    // adding 1 would wrap round to 0.
    if (entry.most != SIZE_MAX) {
      EXPECT_EQ(bind(entry, entry.most), 0) << entry.number << " with " << entry.most;
      EXPECT_EQ(bind(entry, entry.most + 1), -111) << entry.number << " with too many";
    }
  }
}

}  // namespace
