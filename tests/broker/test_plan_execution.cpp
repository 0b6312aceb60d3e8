// Paths of plan execution besides the plain foreign call: the generic
// dispatcher, functions that make their own call, the after-call hook and
// sources given as broker objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broker/zynargument.h"
#include "broker/zyncallplan.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfundamental.h"
#include "tests/broker/foreign_fixture.h"
#include "tests/broker/type_fixture.h"

namespace {

using PlanExecutionTest = TypeTest;

ZynType* B(int32_t index) { return ZynBuiltInType(index); }
ZynType* Int() { return B(ZynSubSignedInt); }

uint16_t CodeOf(ZynException* exception) {
  const uint16_t code = exception ? exception->Query(nullptr, nullptr, nullptr) : 0;
  delete exception;
  return code;
}

ZynVector Types(std::vector<ZynType*> types) {
  ZynVector vector(false);
  for (ZynType* type : types) vector.Append(type);
  return vector;
}

// What the generic dispatcher saw of its last call.
struct Dispatched {
  ZynBase* function = nullptr;
  std::vector<ZynType*> extraTypes;
  std::vector<int32_t> values;
} dispatched;

// Sums the 32-bit values of its slots (the argument, then the extra
// sources) into the return storage.
ZynException* SummingDispatcher(ZynBase* function, ZynVector* extraSourceTypes,
                                void* const* slots, void* returnStorage) {
  dispatched = Dispatched{function, {}, {}};
  const int32_t extras = extraSourceTypes ? extraSourceTypes->Count() : 0;
  for (int32_t i = 0; i < extras; ++i)
    dispatched.extraTypes.push_back(static_cast<ZynType*>(extraSourceTypes->At(i)));
  int32_t sum = 0;
  for (int32_t i = 0; i <= extras; ++i) {
    dispatched.values.push_back(*static_cast<const int32_t*>(slots[i]));
    sum += dispatched.values.back();
  }
  *static_cast<int32_t*>(returnStorage) = sum;
  return sum < 0 ? ZynException::Create(ZynExceptionInvalidParameter, -1, 0, 0) : nullptr;
}

// Call flags -2: the plan calls the entry with the function, the types of
// the variadic extra sources, the slots and the return storage; the
// dispatcher's exception is the call's.
TEST_F(PlanExecutionTest, TheGenericDispatcherGetsTheFunctionTheExtraTypesAndTheSlots) {
  Held<ZynCodedFunction> f(new ZynCodedFunction(ZuIntern("Dispatched"), Int(), false, false,
                                                ZynFunctionVariadic,
                                                reinterpret_cast<void*>(&SummingDispatcher),
                                                ZynCallGenericDispatcher));
  f->AddArgument(new ZynArgument(ZuIntern("first"), Int(), 0));
  ZynVector sources = Types({Int(), B(ZynSubSignedLong), Int()});
  uint32_t flags[] = {0, 0, 0};
  ZynCallPlan* plan = nullptr;
  ASSERT_EQ(ZynBuildCallPlan(&plan, f.get(), nullptr, &sources, Int(), flags, 0, nullptr, 0),
            nullptr);
  int32_t a = 1, b = 20, c = 300, result = 0;
  void* values[] = {&a, &b, &c};
  EXPECT_EQ(CodeOf(ZynExecuteCallPlan(plan, nullptr, values, &result, 0)), 0);
  EXPECT_EQ(result, 321);
  EXPECT_EQ(dispatched.function, f.get());
  EXPECT_EQ(dispatched.extraTypes, (std::vector<ZynType*>{B(ZynSubSignedLong), Int()}));

  c = -400;  // the same plan again; this time the dispatcher fails
  EXPECT_EQ(CodeOf(ZynExecuteCallPlan(plan, nullptr, values, &result, 0)),
            ZynExceptionInvalidParameter);
  EXPECT_EQ(dispatched.values, (std::vector<int32_t>{1, 20, -400}));
  ZynFreeCallPlan(plan, 0);
}

// A coded function whose hook after a native call counts and fails.
class HookedFunction : public ZynCodedFunction {
public:
  explicit HookedFunction(uint32_t flags)
      : ZynCodedFunction(ZuIntern("Hooked"), Int(), false, false, flags,
                         ForeignTestSymbol("ft_add"), 0) {
    AddArgument(new ZynArgument(ZuIntern("a"), Int(), 0));
    AddArgument(new ZynArgument(ZuIntern("b"), Int(), 0));
  }
  ZynException* AfterCall(void* const*, uint32_t count, void* returnStorage) override {
    ++afterCalls;
    seenCount = count;
    seenResult = returnStorage ? *static_cast<int32_t*>(returnStorage) : -1;
    return ZynException::Create(ZynExceptionInvalidParameter, -1, 0, 0);
  }
  int afterCalls = 0;
  uint32_t seenCount = 0;
  int32_t seenResult = 0;
};

// The hook runs after the native with the slots and the result, and its
// exception is the call's; function flag 0x100 skips it.
TEST_F(PlanExecutionTest, TheAfterCallHookRunsUnlessTheFunctionSkipsIt) {
  ZynVector sources = Types({Int(), Int()});
  uint32_t flags[] = {0, 0, 0};
  int32_t a = 4, b = 5, result = 0;
  void* values[] = {&a, &b};

  Held<HookedFunction> hooked(new HookedFunction(0));
  EXPECT_EQ(CodeOf(ZynCallFunction(hooked.get(), nullptr, &sources, values, Int(), &result, flags,
                                   0, 0)),
            ZynExceptionInvalidParameter);
  EXPECT_EQ(hooked->afterCalls, 1);
  EXPECT_EQ(hooked->seenCount, 2u);
  EXPECT_EQ(hooked->seenResult, 9);

  Held<HookedFunction> skipping(new HookedFunction(ZynFunctionNoAfterCall));
  result = 0;
  EXPECT_EQ(CodeOf(ZynCallFunction(skipping.get(), nullptr, &sources, values, Int(), &result,
                                   flags, 0, 0)),
            0);
  EXPECT_EQ(skipping->afterCalls, 0);
  EXPECT_EQ(result, 9);
}

// A function that makes its own call (flag 0x400): it gets the entry, the
// code words, the prepared slots, the call flags and the return storage;
// no native is called and no after-call hook runs.
class SelfCallingFunction : public ZynCodedFunction {
public:
  SelfCallingFunction()
      : ZynCodedFunction(ZuIntern("SelfCalling"), Int(), false, false, ZynFunctionInvokesItself,
                         &marker, 0x8000) {
    AddArgument(new ZynArgument(ZuIntern("x"), Int(), 0));
    AddArgument(new ZynArgument(ZuIntern("y"), B(ZynSubDouble), 0));
  }
  ZynException* Invoke(void* entry, const uint32_t* codes, void* const* slots, uint32_t count,
                       uint16_t callFlags, uint32_t returnCode, void* returnStorage) override {
    seenEntry = entry;
    seenCodes.assign(codes, codes + count);
    seenCallFlags = callFlags;
    seenReturnCode = returnCode;
    const int32_t x = *static_cast<const int32_t*>(slots[0]);
    const double y = *static_cast<const double*>(slots[1]);
    *static_cast<int32_t*>(returnStorage) = x * 10 + static_cast<int32_t>(y);
    return fail ? ZynException::Create(ZynExceptionInvalidParameter, 1, 0, 0) : nullptr;
  }
  ZynException* AfterCall(void* const*, uint32_t, void*) override {
    ++afterCalls;
    return nullptr;
  }
  static inline char marker = 0;
  void* seenEntry = nullptr;
  std::vector<uint32_t> seenCodes;
  uint16_t seenCallFlags = 0;
  uint32_t seenReturnCode = 0;
  int afterCalls = 0;
  bool fail = false;
};

TEST_F(PlanExecutionTest, AFunctionThatMakesItsOwnCallGetsThePreparedSlots) {
  Held<SelfCallingFunction> f(new SelfCallingFunction);
  // The short is converted into the function's Long, the Long into its
  // Double, before the call.
  ZynVector sources = Types({B(ZynSubSignedShort), Int()});
  uint32_t flags[] = {0, 0, 0};
  int16_t x = 4;
  int32_t y = 2, result = 0;
  void* values[] = {&x, &y};
  EXPECT_EQ(CodeOf(ZynCallFunction(f.get(), nullptr, &sources, values, Int(), &result, flags, 0,
                                   0)),
            0);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(f->seenEntry, &SelfCallingFunction::marker);
  EXPECT_EQ(f->seenCodes, (std::vector<uint32_t>{Int()->CodeWord(), B(ZynSubDouble)->CodeWord()}));
  EXPECT_EQ(f->seenCallFlags, 0x8000);
  EXPECT_EQ(f->seenReturnCode, Int()->CodeWord());
  EXPECT_EQ(f->afterCalls, 0);

  f->fail = true;
  EXPECT_EQ(CodeOf(ZynCallFunction(f.get(), nullptr, &sources, values, Int(), &result, flags, 0,
                                   0)),
            ZynExceptionInvalidParameter);
}

// Sources given as broker objects: each object's type and passing flags
// decide, a leading hidden source is skipped, and a by-reference source
// gets the native's change back converted into its own type.
TEST_F(PlanExecutionTest, SourcesGivenAsBrokerObjects) {
  Held<ZynCodedFunction> add(
      new ZynCodedFunction(ZuIntern("Add"), Int(), false, false, 0, ForeignTestSymbol("ft_add"), 0));
  add->AddArgument(new ZynArgument(ZuIntern("a"), Int(), 0));
  add->AddArgument(new ZynArgument(ZuIntern("b"), Int(), 0));
  ZynVector objects(true);
  objects.Append(new ZynArgument(ZuIntern("skipped"), Int(), ZynArgHidden));
  objects.Append(new ZynArgument(ZuIntern("x"), B(ZynSubSignedShort), 0));
  objects.Append(new ZynArgument(ZuIntern("y"), Int(), 0));
  ZynCallPlan* plan = nullptr;
  ASSERT_EQ(ZynBuildCallPlan(&plan, add.get(), nullptr, nullptr, Int(), nullptr, 0, &objects, 0),
            nullptr);
  int32_t garbage = 1000000;
  int16_t x = 40;
  int32_t y = 2, result = 0;
  void* values[] = {&garbage, &x, &y};
  EXPECT_EQ(CodeOf(ZynExecuteCallPlan(plan, nullptr, values, &result, 0)), 0);
  EXPECT_EQ(result, 42);
  ZynFreeCallPlan(plan, 0);

  Held<ZynCodedFunction> twice(new ZynCodedFunction(ZuIntern("Twice"), nullptr, false, false, 0,
                                                    ForeignTestSymbol("ft_double_short"), 0));
  twice->AddArgument(new ZynArgument(ZuIntern("x"), B(ZynSubSignedShort),
                                     ZynArgByReference | ZynArgViaPointer));
  ZynVector byReference(true);
  byReference.Append(new ZynArgument(ZuIntern("v"), Int(), ZynArgByReference));
  ASSERT_EQ(ZynBuildCallPlan(&plan, twice.get(), nullptr, nullptr, nullptr, nullptr, 0,
                             &byReference, 0),
            nullptr);
  int32_t value = 1200;
  void* reference[] = {&value};
  EXPECT_EQ(CodeOf(ZynExecuteCallPlan(plan, nullptr, reference, nullptr, 0)), 0);
  EXPECT_EQ(value, 2400);
  ZynFreeCallPlan(plan, 0);
}

}  // namespace
