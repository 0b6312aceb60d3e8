// The adapter "Calc" of the test adapter library: its coded functions,
// classes and constant, built by the library through the broker's library
// services and called through call plans.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "broker/zyncodedclass.h"
#include "broker/zynargument.h"
#include "broker/zynconstant.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zynfundamental.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynpath.h"
#include "broker/zynproperty.h"
#include "broker/zyntyperegistry.h"
#include "tests/broker/broker_fixture.h"
#include "tests/broker/type_fixture.h"

namespace {

class CalcAdapterTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    WriteFile("pelland.ini", "adapter Calc zyntestadapter.dll\n");
    broker_.reset(ZynBroker::Acquire());
  }
  void TearDown() override {
    found_.Clear();
    BrokerTest::TearDown();
  }

  // The object of the qualified name; the test keeps it until its end.
  ZynToplevel* Resolve(const char16_t* name) {
    ZynPath path;
    if (!ZynParsePath(name, &path)) return nullptr;
    ZynPathCursor cursor{&path};
    ZynToplevel* found = broker_->ResolvePath(cursor, 0, -1, -1, 0, ZynFilterAll, nullptr);
    if (found) found_.Append(found), found->Release();
    return found;
  }
  ZynFunction* Function(const char16_t* name) {
    ZynToplevel* found = Resolve(name);
    return found && (found->Kind() & 0xF0) == ZynKindFunction ? static_cast<ZynFunction*>(found)
                                                               : nullptr;
  }
  ZynCodedClass* Class(const char16_t* name) {
    return static_cast<ZynCodedClass*>(ZynAsClass(Resolve(name)));
  }

  // Calls the function (on the bound instance, when given) with values of
  // the types; the exception code, 0 for none.
  static uint16_t Call(ZynFunction* function, const ZynObjectBinding* self,
                       std::vector<ZynType*> types, std::vector<void*> values,
                       ZynType* returnType, void* result,
                       std::vector<uint32_t> flags = {}) {
    ZynVector sources(false);
    for (ZynType* type : types) sources.Append(type);
    flags.resize(types.size() + 1, 0);
    ZynException* exception = ZynCallFunction(function, self, &sources, values.data(), returnType,
                                              result, flags.data(), 0, 0);
    const uint16_t code = exception ? exception->Query(nullptr, nullptr, nullptr) : 0;
    delete exception;
    return code;
  }
  int32_t LiveCounters() {
    int32_t live = -1;
    EXPECT_EQ(Call(Function(u"/Calc/LiveCounters"), nullptr, {}, {}, Int(), &live), 0);
    return live;
  }
  // A new instance of the class through its constructor.
  void* Construct(ZynClass* cls, int32_t value) {
    ZynFunction* constructor = cls->Constructor();
    void* instance = nullptr;
    EXPECT_EQ(Call(constructor, nullptr, {Int()}, {&value}, Object(), &instance), 0);
    ZynRelease(constructor);
    return instance;
  }
  // Reads (or writes) the property through its accessor.
  int32_t Property(ZynClass* cls, const ZynObjectBinding& self, const char* name,
                   const int32_t* set = nullptr) {
    auto* property = static_cast<ZynCodedProperty*>(
        cls->FindMember(ZuIntern(name), false, true, 0, ZynKindProperty | 0x0F));
    EXPECT_NE(property, nullptr) << name;
    if (!property) return -1;
    int32_t value = set ? *set : -1;
    ZynFunction* accessor = set ? property->Setter() : property->Getter();
    const uint16_t code = set ? Call(accessor, &self, {Int()}, {&value}, nullptr, nullptr)
                              : Call(accessor, &self, {}, {}, Int(), &value);
    EXPECT_EQ(code, 0) << name;
    ZynRelease(accessor);
    property->Release();
    return value;
  }

  static ZynType* Int() { return ZynBuiltInType(ZynSubSignedInt); }
  static ZynType* Object() { return ZynBuiltInType(ZynIndexObjectReference); }

  ZynVector found_{true};
};

TEST_F(CalcAdapterTest, AddOfTwoAndThreeIsFive) {
  ZynFunction* add = Function(u"/Calc/Add");
  ASSERT_NE(add, nullptr);
  int32_t two = 2, three = 3, sum = 0;
  EXPECT_EQ(Call(add, nullptr, {Int(), Int()}, {&two, &three}, Int(), &sum), 0);
  EXPECT_EQ(sum, 5);
}

// Doubles and floats, an out argument through a pointer, and a variadic
// native with its extra arguments.
TEST_F(CalcAdapterTest, FunctionsOfSeveralCallShapes) {
  ZynType* f64 = ZynBuiltInType(ZynSubDouble);
  ZynType* f32 = ZynBuiltInType(ZynSubFloat);
  double x = 1.5, scaled = 0;
  float factor = 3.0f;
  EXPECT_EQ(Call(Function(u"/Calc/Scale"), nullptr, {f64, f32}, {&x, &factor}, f64, &scaled), 0);
  EXPECT_EQ(scaled, 4.5);

  int32_t a = 17, b = 5, remainder = -1, quotient = 0;
  EXPECT_EQ(Call(Function(u"/Calc/Divide"), nullptr, {Int(), Int(), Int()},
                 {&a, &b, &remainder}, Int(), &quotient, {0, 0, ZynArgOut}),
            0);
  EXPECT_EQ(quotient, 3);
  EXPECT_EQ(remainder, 2);

  int32_t count = 4, one = 1, ten = 10, hundred = 100, thousand = 1000, sum = 0;
  EXPECT_EQ(Call(Function(u"/Calc/Sum"), nullptr, {Int(), Int(), Int(), Int(), Int()},
                 {&count, &one, &ten, &hundred, &thousand}, Int(), &sum),
            0);
  EXPECT_EQ(sum, 1111);
}

TEST_F(CalcAdapterTest, TheConstantLimit) {
  ZynToplevel* limit = Resolve(u"/Calc/Limit");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->Kind(), ZynKindConstant);
  EXPECT_EQ(limit->Type(), Int());
  EXPECT_EQ(ReadAs<int32_t>(static_cast<ZynConstant*>(limit)->Value().Value()), 100);
}

// A Counter is made by its constructor, read and written through its
// default property, changed by its method, copied by its duplicator and
// destroyed by its destructor through an owning object binding.
TEST_F(CalcAdapterTest, ACounterLivesThroughItsClassFunctions) {
  ZynCodedClass* counter = Class(u"/Calc/Counter");
  ASSERT_NE(counter, nullptr);
  void* instance = Construct(counter, 40);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(LiveCounters(), 1);
  {
    ZynObjectBinding self(instance, counter);
    EXPECT_EQ(Property(counter, self, "Value"), 40);
    ZynToplevel* add = counter->FindMember(ZuIntern("Add"), false, true, 0, ZynKindFunction | 0x0F);
    ASSERT_NE(add, nullptr);
    int32_t n = 2, now = 0;
    EXPECT_EQ(Call(static_cast<ZynFunction*>(add), &self, {Int()}, {&n}, Int(), &now), 0);
    EXPECT_EQ(now, 42);
    add->Release();
    ZynToplevel* byDefault = counter->DefaultMember(true, 0);
    EXPECT_STREQ(byDefault ? byDefault->Name()->Text() : "", "Value");
    ZynRelease(byDefault);

    ZynFunction* duplicator = counter->Duplicator();
    ASSERT_NE(duplicator, nullptr);
    void* copy = nullptr;
    EXPECT_EQ(Call(duplicator, &self, {}, {}, Object(), &copy), 0);
    duplicator->Release();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiveCounters(), 2);
    ZynObjectBinding copied(copy, counter);
    const int32_t seven = 7;
    Property(counter, copied, "Value", &seven);
    EXPECT_EQ(Property(counter, copied, "Value"), 7);
    EXPECT_EQ(Property(counter, self, "Value"), 42);

    copied.Set(copied.Binding(), copy, 0, ZynBindingDestroys);
    self.Set(self.Binding(), instance, 0, ZynBindingDestroys);
  }
  EXPECT_EQ(LiveCounters(), 0);

  // Without an instance a method is not called.
  ZynToplevel* add = counter->FindMember(ZuIntern("Add"), false, true, 0, ZynFilterAll);
  int32_t n = 1, now = 0;
  EXPECT_EQ(Call(static_cast<ZynFunction*>(add), nullptr, {Int()}, {&n}, Int(), &now),
            ZynExceptionInvalidObject);
  ZynRelease(add);
}

// A Tally derives from Counter: it has no duplicator of its own, inherits
// the property and the method, and converts into a Counter reference.
TEST_F(CalcAdapterTest, ATallyUsesWhatItInheritsFromCounter) {
  ZynCodedClass* counter = Class(u"/Calc/Counter");
  ZynCodedClass* tally = Class(u"/Calc/Tally");
  ASSERT_NE(tally, nullptr);
  EXPECT_EQ(tally->Duplicator(), nullptr);
  EXPECT_TRUE(tally->DerivesFrom(counter));
  ZynVector bases = tally->Bases();
  ASSERT_EQ(bases.Count(), 1);
  EXPECT_EQ(bases.At(0), counter);

  void* instance = Construct(tally, 5);
  ZynObjectBinding self(instance, tally);
  const int32_t eight = 8;
  Property(tally, self, "Value", &eight);
  EXPECT_EQ(Property(tally, self, "Value"), 8);
  EXPECT_EQ(LiveCounters(), 1);

  void* asCounter = nullptr;
  EXPECT_EQ(counter->Type()->ConvertFrom(tally->Type(), &instance, &asCounter, 0, 0, 0), 0);
  EXPECT_EQ(asCounter, instance);

  self.Set(self.Binding(), instance, 0, ZynBindingDestroys);
  self.Release(false);
  EXPECT_EQ(LiveCounters(), 0);
}

}  // namespace
