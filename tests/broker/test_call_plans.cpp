/*
 * Checks how a function described at run time is called through a plan: source types and flags go
 * in, arguments are converted, the native is called and its results come back. Some tests build a
 * plan with Build and read its steps, codes and signature. The others make whole calls with
 * ZynCallFunction, often through CallThrough, which reduces the outcome to a code. Types, flags
 * and values are parallel lists, one entry per source, and the values are addresses, not the data
 * itself. A failure comes back as a ZynException that the caller must delete; null means success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "broker/zynadapter.h"
#include "broker/zynarray.h"
#include "broker/zynargument.h"
#include "broker/zynclass.h"
#include "broker/zyncallplan.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynfundamental.h"
#include "broker/zynpath.h"
#include "broker/zynstruct.h"
#include "foundation/zunativecallerror.h"
#include "tests/broker/foreign_fixture.h"
#include "tests/broker/type_fixture.h"

namespace {

using CallPlanTest = TypeTest;

// The tests do not release what this returns, unlike the types they create with new and put in a
// Held.
ZynType* B(int32_t index) { return ZynBuiltInType(index); }

// A function of the given arguments (type, flags) and result over a
// native of the test library (none: no entry).
ZynCodedFunction* NewFunction(const char* native, ZynType* result,
                              std::vector<std::pair<ZynType*, uint32_t>> arguments,
                              uint32_t flags = 0) {
  // A null entry is allowed here: the function can still be created, and the missing
  // implementation shows only when a plan is built for it.
  void* entry = native ? ForeignTestSymbol(native) : nullptr;
  // Every function made here is named F, whatever native it calls, so a lookup by name must ask
  // for F.
  auto* function = new ZynCodedFunction(ZuIntern("F"), result, false, false, flags, entry, 0);
  int n = 0;
  // Arguments are added in list order and named a0, a1 and so on, so the position in the list is
  // the index that an exception reports.
  for (auto& [type, argumentFlags] : arguments)
    function->AddArgument(
        new ZynArgument(ZuIntern(("a" + std::to_string(n++)).c_str()), type, argumentFlags));
  return function;
}

// Keeps the order of the list: entry i describes the source whose flags and value stand at index i
// of their own lists.
ZynVector Types(std::vector<ZynType*> types) {
  ZynVector vector(false);
  for (ZynType* type : types) vector.Append(type);
  return vector;
}

// Owns the outcome of one plan build, so an ASSERT that leaves the test early still cleans up.
// Declare it after the function and types it was built from: locals are destroyed in reverse
// order, and the plan then goes before them.
struct Built {
  ZynCallPlan* plan = nullptr;
  ZynException* exception = nullptr;
  ~Built() {
    // A plan is freed only when the build succeeded; after a failure only the exception is
    // deleted.
    if (plan && !exception) ZynFreeCallPlan(plan, 0);
    delete exception;
  }
  // Gives 0 when there is no exception. Query takes null for the details that are not wanted.
  uint16_t Code() const { return exception ? exception->Query(nullptr, nullptr, nullptr) : 0; }
  // The index counts from 0. The result is also 0 when there is no exception, so an expected 0
  // means something only together with a check of Code().
  int32_t Argument() const {
    int32_t argument = 0;
    if (exception) exception->Query(nullptr, nullptr, &argument);
    return argument;
  }
};

void Build(Built& built, ZynFunction* function, const ZynVector& sources,
           std::vector<uint32_t> flags, ZynType* returnType = nullptr) {
  // Builds without an object binding. The flags, and a source list passed as a temporary, are gone
  // by the time the test reads the plan, so a plan must not depend on them afterwards.
  built.exception = ZynBuildCallPlan(&built.plan, function, nullptr, &sources, returnType,
                                     flags.data(), 0, nullptr, 0);
}

// Compares all four fields of a step at once, so a test also notices an unexpected follow-up
// action after success or failure.
bool SameStep(const ZynCallStep& step, uint8_t source, uint8_t action, uint8_t success,
              uint8_t failure) {
  return step.source == source && step.action == action && step.afterSuccess == success &&
         step.afterFailure == failure;
}

TEST_F(CallPlanTest, StepsForTheShapesOfArguments) {
  ZynType* int32 = B(ZynSubSignedInt);
  {
    SCOPED_TRACE("a value source cannot feed an out target");
    Held<ZynCodedFunction> f(NewFunction("ft_add", int32, {{int32, ZynArgOut}}));
    Built built;
    Build(built, f.get(), Types({int32}), {0});
    EXPECT_EQ(built.Code(), ZynExceptionInvalidParameter);
    EXPECT_EQ(built.Argument(), 0);
  }
  {
    SCOPED_TRACE("same types by value pass the caller's value");
    Held<ZynCodedFunction> f(NewFunction("ft_add", int32, {{int32, 0}, {int32, 0}}));
    Built built;
    Build(built, f.get(), Types({int32, int32}), {0, 0});
    ASSERT_EQ(built.exception, nullptr);
    EXPECT_TRUE(SameStep(built.plan->steps[0], 0, 0x04, 0, 0));
    EXPECT_TRUE(SameStep(built.plan->steps[1], 1, 0x04, 0, 0));
    // Nothing was converted, so no step has to run after the call.
    EXPECT_EQ(built.plan->firstPostAction, ZynNoIndex);
    EXPECT_EQ(built.plan->codes[0], static_cast<uint32_t>(int32->CodeWord()));
    EXPECT_NE(built.plan->signature, nullptr);
  }
  {
    SCOPED_TRACE("a converted value goes through a buffer");
    Held<ZynCodedFunction> f(NewFunction("ft_add", int32, {{int32, 0}}));
    Built built;
    Build(built, f.get(), Types({B(ZynSubDouble)}), {0});
    ASSERT_EQ(built.exception, nullptr);
    EXPECT_EQ(built.plan->steps[0].action, 0x23);
  }
  {
    SCOPED_TRACE("a variadic function takes three more sources as they are");
    Held<ZynCodedFunction> f(
        NewFunction("ft_sum_ints", int32, {{int32, 0}}, ZynFunctionVariadic));
    Built built;
    Build(built, f.get(), Types({int32, int32, B(ZynSubDouble), int32}), {0, 0, 0, 0});
    ASSERT_EQ(built.exception, nullptr);
    // One declared argument and three extra sources make four targets. The loop below starts at 1
    // because step 0 belongs to the declared argument.
    ASSERT_EQ(built.plan->targetCount, 4);
    for (uint8_t i = 1; i < 4; ++i) EXPECT_TRUE(SameStep(built.plan->steps[i], i, 0x04, 0, 0));
    // Index 2 is the double among the sources; it keeps its own type, since no declared argument
    // asks for another.
    EXPECT_EQ(built.plan->codes[2], static_cast<uint32_t>(ZynCodeDouble));
    EXPECT_EQ(built.plan->extraSourceTypes.Count(), 3);
  }
  {
    SCOPED_TRACE("a Void function has no return type");
    Held<ZynCodedFunction> f(NewFunction("ft_add", B(ZynSubVoid), {}));
    Built built;
    // The caller asks for an int32 although the function yields nothing. The build still succeeds
    // and the plan drops the requested type.
    Build(built, f.get(), Types({}), {}, int32);
    ASSERT_EQ(built.exception, nullptr);
    EXPECT_EQ(built.plan->returnType, nullptr);
    EXPECT_TRUE(SameStep(built.plan->returnStep, 255, 0, 0, 0));
  }
  {
    SCOPED_TRACE("too many sources for a function that is not variadic");
    Held<ZynCodedFunction> f(NewFunction("ft_add", int32, {{int32, 0}}));
    Built built;
    Build(built, f.get(), Types({int32, int32}), {0, 0});
    // A surplus source is reported as a wrong count, while the missing one in the next block is
    // reported as an invalid parameter with its index.
    EXPECT_EQ(built.Code(), ZynExceptionParameterCount);
  }
  {
    SCOPED_TRACE("a missing argument without a value of its own");
    Held<ZynCodedFunction> f(NewFunction("ft_add", int32, {{int32, 0}, {int32, 0}}));
    Built built;
    Build(built, f.get(), Types({int32}), {0});
    EXPECT_EQ(built.Code(), ZynExceptionInvalidParameter);
    // Source 0 was given, so the first argument left without a value is the one at index 1.
    EXPECT_EQ(built.Argument(), 1);
  }
  {
    SCOPED_TRACE("a function without an implementation");
    Held<ZynCodedFunction> f(NewFunction(nullptr, int32, {}));
    Built built;
    Build(built, f.get(), Types({}), {});
    EXPECT_EQ(built.Code(), ZynExceptionNoMethod);
  }
}

// A method with a hidden self argument lists it first; equal signatures
// compare equal, and one argument flag tells them apart.
TEST_F(CallPlanTest, CodedFunctionsAndTheirArguments) {
  Held<ZynCodedFunction> method(
      new ZynCodedFunction(ZuIntern("M"), nullptr, true, true, 0, nullptr, 0));
  // Only x is added by hand, yet the list below has two entries: the self argument comes from the
  // function being a method.
  method->AddArgument(new ZynArgument(ZuIntern("x"), B(ZynSubSignedInt), 0));
  ZynVector arguments = method->Arguments();
  ASSERT_EQ(arguments.Count(), 2);
  EXPECT_EQ(arguments.At(0)->Flags(), ZynArgHidden | ZynArgSelf);
  EXPECT_STREQ(arguments.At(0)->Name()->Text(), "");
  EXPECT_EQ(arguments.At(0)->Type()->RegistryIndex(), ZynIndexObjectReference);

  Held<ZynCodedFunction> a(NewFunction("ft_add", B(ZynSubSignedInt), {{B(ZynSubSignedInt), 0}}));
  Held<ZynCodedFunction> b(NewFunction("ft_add", B(ZynSubSignedInt), {{B(ZynSubSignedInt), 0}}));
  Held<ZynCodedFunction> c(
      NewFunction("ft_add", B(ZynSubSignedInt), {{B(ZynSubSignedInt), ZynArgByReference}}));
  // The two functions are separate objects, so this compares their contents and not their
  // addresses.
  EXPECT_TRUE(ZynFunctionEquals(a.get(), b.get()));
  EXPECT_FALSE(ZynFunctionEquals(a.get(), c.get()));
}

// Runs a function over the sources; the exception code (0 none).
uint16_t CallThrough(ZynFunction* function, std::vector<ZynType*> types, std::vector<void*> values,
             ZynType* returnType, void* result) {
  ZynVector sources = Types(types);
  // One element more than there are sources, so that data() points at real storage even when the
  // list is empty.
  std::vector<uint32_t> flags(types.size() + 1, 0);
  ZynException* exception = ZynCallFunction(function, nullptr, &sources, values.data(), returnType,
                                            result, flags.data(), 0, 0);
  // Only the code outlives the exception. Tests that also need the argument index or the system
  // code call ZynCallFunction themselves.
  const uint16_t code = exception ? exception->Query(nullptr, nullptr, nullptr) : 0;
  delete exception;
  return code;
}

TEST_F(CallPlanTest, SmallIntegersAreExtendedByTheirOwnSign) {
  struct Case {
    const char* native;
    int32_t index;
    int32_t value;
    int32_t expected;
  };
  // The signed and unsigned rows of a width differ in how the top bit is widened. The byte 200
  // must arrive as 200 and give 1200; read as signed it would be -56 and give 944. Likewise 60000
  // gives 160000, where a signed reading, -5536, would give 94464.
  const Case cases[] = {
      {"ft_arg_i8", ZynSubSignedByte, -3, 997},
      {"ft_arg_u8", ZynSubUnsignedByte, 200, 1200},
      {"ft_arg_i16", ZynSubSignedShort, -30000, 70000},
      {"ft_arg_u16", ZynSubUnsignedShort, 60000, 160000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.native);
    Held<ZynCodedFunction> f(NewFunction(c.native, B(ZynSubSignedInt), {{B(c.index), 0}}));
    int32_t value = c.value;  // converted from a 32-bit source
    double result = 0;        // converted back to the caller's double
    ASSERT_EQ(CallThrough(f.get(), {B(ZynSubSignedInt)}, {&value}, B(ZynSubDouble), &result), 0);
    EXPECT_EQ(result, c.expected);
  }
}

// A structure of two doubles by value and as a result: the members'
// types place it in floating-point registers.
TEST_F(CallPlanTest, StructuresByValueAndAsResults) {
  ZynType* dbl = B(ZynSubDouble);
  Held<ZynStruct> point(new ZynStruct(
      ZuIntern("Point"), {ZynStructMember::Create("x", dbl), ZynStructMember::Create("y", dbl)}));
  // The layout is computed before the structure serves as an argument or result type, because its
  // size and member offsets come from it.
  point->Layout(true, 0, 0, true);

  Held<ZynCodedFunction> dot(
      NewFunction("ft_point_dot", dbl, {{point.get(), 0}, {B(ZynSubSignedInt), 0}}));
  double p[2] = {1.5, 0.25};
  int32_t scale = 2;
  double result = 0;
  // The array p decays to the address of its first double, which is what a values entry must be:
  // the address of the whole structure.
  ASSERT_EQ(CallThrough(dot.get(), {point.get(), B(ZynSubSignedInt)}, {p, &scale}, dbl, &result), 0);
  EXPECT_EQ(result, 30.5);

  Held<ZynCodedFunction> make(NewFunction("ft_make_point", point.get(), {{dbl, 0}, {dbl, 0}}));
  double x = 4.0, y = -2.5;
  double made[2] = {0, 0};
  ASSERT_EQ(CallThrough(make.get(), {dbl, dbl}, {&x, &y}, point.get(), made), 0);
  // The expected members are in the opposite order to the arguments, 4.0 and -2.5, so handing the
  // arguments straight back would not pass.
  EXPECT_EQ(made[0], -2.5);
  EXPECT_EQ(made[1], 4.0);

  // An array member is placed by its element type: {float[2], int}.
  Held<ZynArray> floats(new ZynArray(ZuIntern("v"), B(ZynSubFloat), 0, 2));
  Held<ZynStruct> mixed(new ZynStruct(
      ZuIntern("Mixed"),
      {ZynStructMember::Create("v", floats.get()), ZynStructMember::Create("n", B(ZynSubSignedInt))}));
  mixed->Layout(true, 0, 0, true);
  // Two floats of 4 bytes and an int of 4 make 12 with no padding, matching the C++ struct below
  // whose bytes are passed.
  ASSERT_EQ(mixed->Size(), 12);
  Held<ZynCodedFunction> weigh(NewFunction("ft_floats_and_int", dbl, {{mixed.get(), 0}}));
  struct {
    float v[2];
    int32_t n;
  } value{{1.5f, 0.25f}, 2};
  ASSERT_EQ(CallThrough(weigh.get(), {mixed.get()}, {&value}, dbl, &result), 0);
  EXPECT_EQ(result, 30.5);
}

TEST_F(CallPlanTest, VariadicValuesReachTheNative) {
  ZynType* int32 = B(ZynSubSignedInt);
  Held<ZynCodedFunction> f(NewFunction("ft_sum_ints", int32, {{int32, 0}}, ZynFunctionVariadic));
  int32_t count = 3, a = 10, b = 20, c = 12;
  int32_t result = 0;
  // The first source is the declared count, 3; the other three are the variadic values, and 10 +
  // 20 + 12 gives 42.
  ASSERT_EQ(CallThrough(f.get(), {int32, int32, int32, int32}, {&count, &a, &b, &c}, int32, &result), 0);
  EXPECT_EQ(result, 42);
}

// A value that does not fit argument 2 ends the call before it is made.
TEST_F(CallPlanTest, AFailedConversionMakesNoCall) {
  // The symbol is a variable in the library, not a function. The test compares it with its value
  // at the start, because other calls may already have raised it.
  auto* calls = static_cast<int32_t*>(ForeignTestSymbol("ft_call_count"));
  ZynType* i8 = B(ZynSubSignedByte);
  Held<ZynCodedFunction> f(NewFunction("ft_counted_sum", B(ZynSubSignedInt), {{i8, 0}, {i8, 0}}));
  const int32_t before = *calls;
  // 5 fits a signed byte, but 1000 is beyond its maximum of 127, so the first conversion succeeds
  // and the second fails.
  int32_t a = 5, b = 1000;
  // A marker that the native's sum would overwrite; finding it unchanged shows that a failed call
  // writes no result.
  int32_t result = -1;
  ZynVector sources = Types({B(ZynSubSignedInt), B(ZynSubSignedInt)});
  uint32_t flags[] = {0, 0};
  void* values[] = {&a, &b};
  ZynException* exception = ZynCallFunction(f.get(), nullptr, &sources, values, B(ZynSubSignedInt),
                                            &result, flags, 0, 0);
  ASSERT_NE(exception, nullptr);
  int32_t argument = -1;
  EXPECT_EQ(exception->Query(nullptr, nullptr, &argument), 502);
  // Indexes count from 0, so 1 is the second argument.
  EXPECT_EQ(argument, 1);
  delete exception;
  EXPECT_EQ(*calls, before);
  EXPECT_EQ(result, -1);

  // The same function with a value that fits: 5 + 7 gives 12 and the counter rises by exactly one,
  // so the earlier failure left nothing behind that blocks a call.
  b = 7;
  ASSERT_EQ(CallThrough(f.get(), {B(ZynSubSignedInt), B(ZynSubSignedInt)}, {&a, &b}, B(ZynSubSignedInt),
                &result),
            0);
  EXPECT_EQ(result, 12);
  EXPECT_EQ(*calls, before + 1);
}

}  // namespace

// A native of our own that raises at its boundary and keeps the number.
extern "C" int32_t ZynTestPlanRaisingNative(int32_t number) {
  // The throw is caught inside the native, so no C++ exception unwinds through the foreign call.
  // The number is stored instead, and the function returns normally.
  ZuSetNativeCallError(ZuCatchRunTimeError([number] {
    if (number != 0) throw ZuRunTimeErrorThrow{number};
  }));
  return number + 1;
}

namespace {

// The error a native kept comes back as the call's exception, with its
// number as the system code, for the caller to raise.
TEST_F(CallPlanTest, ANativeThatRaisesIsReportedAfterTheCall) {
  ZynType* int32 = B(ZynSubSignedInt);
  // Built by hand because NewFunction looks its entry up in the test library, while this native is
  // defined in this program.
  Held<ZynCodedFunction> f(new ZynCodedFunction(
      ZuIntern("Raise"), int32, false, false, 0,
      reinterpret_cast<void*>(&ZynTestPlanRaisingNative), 0));
  f->AddArgument(new ZynArgument(ZuIntern("n"), int32, 0));
  int32_t number = 52;
  int32_t result = 0;
  ZynVector sources = Types({int32});
  uint32_t flags[] = {0};
  void* values[] = {&number};
  ZynException* exception =
      ZynCallFunction(f.get(), nullptr, &sources, values, int32, &result, flags, 0, 0);
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->Query(nullptr, nullptr, nullptr), ZynExceptionNativeError);
  EXPECT_EQ(exception->SystemCode(), 52u);
  delete exception;
  // The failed call must already have taken the stored error; if it stayed, a later call could be
  // blamed for it.
  EXPECT_EQ(ZuTakeNativeCallError(), 0);

  // With 0 the native does not throw, so the call succeeds and returns 0 + 1.
  number = 0;
  ASSERT_EQ(CallThrough(f.get(), {int32}, {&number}, int32, &result), 0);
  EXPECT_EQ(result, 1);
}

// A value by reference is converted into the native's type and the
// native's change converted back into the caller's value.
TEST_F(CallPlanTest, AValueByReferenceComesBackConverted) {
  ZynType* i16 = B(ZynSubSignedShort);
  Held<ZynCodedFunction> f(
      NewFunction("ft_double_short", nullptr, {{i16, ZynArgByReference | ZynArgViaPointer}}));
  int32_t value = 1200;
  ZynVector sources = Types({B(ZynSubSignedInt)});
  // The source is marked by reference too, not just the argument, as a plain value source cannot
  // take anything back.
  uint32_t flags[] = {ZynArgByReference};
  void* values[] = {&value};
  ZynException* exception =
      ZynCallFunction(f.get(), nullptr, &sources, values, nullptr, nullptr, flags, 0, 0);
  EXPECT_EQ(exception, nullptr);
  delete exception;
  // 1200 is narrowed to a short, doubled in place by the native to 2400, and widened back into the
  // caller's int32.
  EXPECT_EQ(value, 2400);
}

// A hidden computed argument that refers to the next one is all ones when
// the caller gave that argument and zero when not.
TEST_F(CallPlanTest, AComputedArgumentSeesWhetherTheNextWasGiven) {
  ZynType* int32 = B(ZynSubSignedInt);
  Held<ZynCodedFunction> f(NewFunction(
      "ft_add", int32,
      {{int32, ZynArgHidden | ZynArgComputed | ZynArgStaticValue}, {int32, ZynArgWithoutValue}}));
  // The list is a temporary, but the argument belongs to the function, so the pointer stays usable
  // after this statement.
  auto* computed = static_cast<ZynArgument*>(f->Arguments().At(0));
  // The static value is -1, all bits set, typed as a short and converted to the int32 the argument
  // declares.
  computed->StaticValue().Set(-1, B(ZynSubSignedShort), false, false);

  int32_t x = 10;
  int32_t result = 0;
  // The only source goes to the second argument, since the hidden one takes none from the caller.
  // The native adds -1 + 10 and gives 9.
  ASSERT_EQ(CallThrough(f.get(), {int32}, {&x}, int32, &result), 0);
  EXPECT_EQ(result, 9);
  // With no source the computed argument becomes 0 and the omitted one is passed as 0, so the sum
  // is 0.
  ASSERT_EQ(CallThrough(f.get(), {}, {}, int32, &result), 0);
  EXPECT_EQ(result, 0);
}

// The method Add(n) of the test library's counter, which takes its instance
// first.
ZynCodedFunction* NewCounterAdd() {
  // ZynCallInstanceFirst is a call flag of the implementation. It is what the plan's callFlags are
  // compared with further down.
  auto* add = new ZynCodedFunction(ZuIntern("Add"), B(ZynSubSignedInt), true, true, 0,
                                   ForeignTestSymbol("ft_counter_add"), ZynCallInstanceFirst);
  add->AddArgument(new ZynArgument(ZuIntern("n"), B(ZynSubSignedInt), 0));
  return add;
}

// A method takes its instance from the binding and passes it first; without
// an instance no call is made.
TEST_F(CallPlanTest, AMethodIsCalledOnItsInstance) {
  ZynType* int32 = B(ZynSubSignedInt);
  Held<ZynCodedFunction> add(NewCounterAdd());
  Held<ZynClass> counterClass(new ZynClass(ZuIntern("Counter"), 0));
  int32_t counter = 40;
  // The instance is just the address of a local integer. A new binding keeps its instance rather
  // than releasing it, so a local is fine here.
  ZynObjectBinding bound(&counter, counterClass.get());

  int32_t n = 2;
  int32_t result = 0;
  ZynVector sources = Types({int32});
  uint32_t flags[] = {0};
  void* values[] = {&n};
  ZynException* exception =
      ZynCallFunction(add.get(), &bound, &sources, values, int32, &result, flags, 0, 0);
  EXPECT_EQ(exception, nullptr);
  delete exception;
  EXPECT_EQ(result, 42);
  // The native changed the instance itself, 40 + 2, and did not work on a copy.
  EXPECT_EQ(counter, 42);

  exception = ZynCallFunction(add.get(), nullptr, &sources, values, int32, &result, flags, 0, 0);
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->Query(nullptr, nullptr, nullptr), ZynExceptionInvalidObject);
  delete exception;
  // Still 42: a call that went ahead would have added 2 more.
  EXPECT_EQ(counter, 42);
}

// A method whose implementation is resolved per call (its class does not
// resolve once) has its C signature prepared with the plan, for the call
// flags of its implementation; the one plan serves instance after instance.
TEST_F(CallPlanTest, AMethodResolvedPerCallIsPreparedOnceWithItsPlan) {
  ZynType* int32 = B(ZynSubSignedInt);
  Held<ZynCodedFunction> add(NewCounterAdd());
  Held<ZynClass> counterClass(new ZynClass(ZuIntern("Counter"), 0));
  int32_t first = 40, second = 7;
  ZynObjectBinding a(&first, counterClass.get());
  ZynObjectBinding b(&second, counterClass.get());
  ZynVector sources = Types({int32});
  Built built;
  Build(built, add.get(), sources, {0}, int32);
  ASSERT_EQ(built.exception, nullptr);
  // Built without the binding, and with it: resolved per call either way.
  ASSERT_EQ(built.plan->entry, nullptr);
  ASSERT_NE(built.plan->signature, nullptr);
  EXPECT_EQ(built.plan->callFlags, ZynCallInstanceFirst);
  const ZynForeignSignature* prepared = built.plan->signature.get();
  int32_t n = 2, result = 0;
  void* values[] = {&n};
  // The instance a is used again after b, so its second result must build on its first: 40 + 2 =
  // 42, then 42 + 2 = 44. A plan that held on to an instance would give other numbers.
  const std::pair<ZynObjectBinding*, int32_t> calls[] = {{&a, 42}, {&b, 9}, {&a, 44}};
  for (const auto& [binding, expected] : calls) {
    ZynException* exception = ZynExecuteCallPlan(built.plan, binding, values, &result, 0);
    EXPECT_EQ(exception, nullptr);
    delete exception;
    EXPECT_EQ(result, expected);
  }
  // The same address as before the calls, so the signature was reused and not prepared again for
  // each instance.
  EXPECT_EQ(built.plan->signature.get(), prepared);

  Built bound;
  // Calls ZynBuildCallPlan directly because Build passes no binding. The temporary flags vector
  // lives until the end of this statement, long enough for the build.
  bound.exception = ZynBuildCallPlan(&bound.plan, add.get(), &a, &sources, int32,
                                     std::vector<uint32_t>{0}.data(), 0, nullptr, 0);
  ASSERT_EQ(bound.exception, nullptr);
  EXPECT_EQ(bound.plan->entry, nullptr);
  EXPECT_NE(bound.plan->signature, nullptr);
}

// /Calc/Add of an adapter, found by its path and called with 2 and 3.
TEST_F(CallPlanTest, AnAdapterFunctionByItsPath) {
  ZynType* int32 = B(ZynSubSignedInt);
  auto* calc = new ZynSimpleAdapter(broker_.get(), ZuIntern("Calc"), 0, 0);
  // The test takes its own reference before handing the adapter to the broker, and drops it once
  // the broker has it; the function is treated the same way.
  calc->AddRef();
  ZynCodedFunction* add = NewFunction("ft_add", int32, {{int32, 0}, {int32, 0}});
  add->AddRef();
  calc->AddMember(add);
  add->Release();
  broker_->AddAdapter(calc);
  calc->Release();

  ZynPath path;
  ASSERT_TRUE(ZynParsePath(u"/Calc/F", &path));
  // The cursor holds only a pointer to the path, so the path must outlive it.
  ZynPathCursor cursor{&path};
  ZynToplevel* found = broker_->ResolvePath(cursor, 0, -1, -1, 1, ZynFilterAll, nullptr);
  // Resolving must yield the very object that was added, not a copy or a wrapper.
  ASSERT_EQ(found, add);
  int32_t two = 2, three = 3;
  int32_t sum = 0;
  EXPECT_EQ(CallThrough(static_cast<ZynFunction*>(found), {int32, int32}, {&two, &three}, int32, &sum), 0);
  EXPECT_EQ(sum, 5);
  // ResolvePath hands its result over with a reference that the caller has to release.
  found->Release();
}

}  // namespace
