#include <gtest/gtest.h>

#include "broker/zynclass.h"
#include "broker/zynstring.h"
#include "broker/zyntypedvalue.h"
#include "platform/oleauto.h"
#include "tests/broker/type_fixture.h"

namespace {

using TypedValueTest = TypeTest;

class CountingClass : public ZynClass {
public:
  CountingClass() : ZynClass(ZuIntern("Counted"), 0) {}
  int32_t ReleaseInstance(void*) override { return ++releases; }
  int releases = 0;
};

TEST_F(TypedValueTest, CopiesShareOneValueReleasedOnceAtTheLast) {
  Held<CountingClass> cls(new CountingClass);
  int instance = 0;
  {
    ZynTypedValue first(reinterpret_cast<intptr_t>(&instance), cls.get(), false, true);
    EXPECT_EQ(first.Type(), cls->Type());
    ZynTypedValue second(first);
    ZynTypedValue third;
    third = second;
    EXPECT_EQ(*static_cast<void**>(third.Value()), &instance);
    first.Release();
    EXPECT_TRUE(first.IsEmpty());
    second.Release();
    EXPECT_EQ(cls->releases, 0);
  }
  EXPECT_EQ(cls->releases, 1);
  // Without a flag the value is left alone.
  {
    ZynTypedValue kept(reinterpret_cast<intptr_t>(&instance), cls.get(), false, false);
  }
  EXPECT_EQ(cls->releases, 1);
}

TEST_F(TypedValueTest, AnOwnedValueIsFreedByItsType) {
  const int64_t before = SysLiveStringCount();
  BSTR text = SysAllocString(u"owned");
  {
    ZynTypedValue value(reinterpret_cast<intptr_t>(text), ZynBuiltInType(ZynIndexBString), false, false);
    ZynTypedValue copy = value;
    value.SetFlags(false, true);
  }
  EXPECT_EQ(SysLiveStringCount(), before);
  // Set lets go of the old value first.
  ZynTypedValue reused(reinterpret_cast<intptr_t>(SysAllocString(u"a")), ZynBuiltInType(ZynIndexBString), true, false);
  reused.Set(0, ZynBuiltInType(ZynIndexBString), true, false);
  EXPECT_EQ(SysLiveStringCount(), before);
}

}  // namespace
