#include <gtest/gtest.h>

#include "broker/zynclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zyncodeword.h"
#include "foundation/zunativecallerror.h"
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

// A box that its class's destructor ends; a box marked failing makes the
// destructor report error 5 through the native error slot.
struct Box {
  int destroyed = 0;
  bool failing = false;
};

extern "C" void DestroyBox(Box* self) {
  ++self->destroyed;
  if (self->failing) ZuSetNativeCallError(5);
}

class BoxClass : public CountingClass {
public:
  BoxClass()
      : destructor_(new ZynCodedFunction(ZuIntern("Destroy"), nullptr, true, true, 0,
                                         reinterpret_cast<void*>(&DestroyBox),
                                         ZynCallInstanceFirst)) {
    destructor_->AddRef();
  }
  ~BoxClass() override { destructor_->Release(); }
  ZynFunction* Destructor() override {
    destructor_->AddRef();
    return destructor_;
  }

private:
  ZynFunction* destructor_;
};

// The destroy flag runs the class's destructor on the instance once, at
// the last release; the release flag alone gives the instance back to the
// class; an error the destructor reports goes with its exception.
TEST_F(TypedValueTest, TheLastReleaseDestroysAnOwnedInstance) {
  Held<BoxClass> cls(new BoxClass);
  Box box;
  {
    ZynTypedValue value(reinterpret_cast<intptr_t>(&box), cls.get(), true, false);
    ZynTypedValue copy(value);
    value.Release();
    EXPECT_EQ(box.destroyed, 0);
  }
  EXPECT_EQ(box.destroyed, 1);
  EXPECT_EQ(cls->releases, 0);

  { ZynTypedValue released(reinterpret_cast<intptr_t>(&box), cls.get(), false, true); }
  EXPECT_EQ(box.destroyed, 1);
  EXPECT_EQ(cls->releases, 1);

  box.failing = true;
  { ZynTypedValue failing(reinterpret_cast<intptr_t>(&box), cls.get(), true, true); }
  EXPECT_EQ(box.destroyed, 2);
  EXPECT_EQ(ZuTakeNativeCallError(), 0);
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
