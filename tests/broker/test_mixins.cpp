#include <gtest/gtest.h>

#include "broker/zynmixinids.h"
#include "broker/zynobjectref.h"
#include "broker/zynreference.h"
#include "tests/broker/broker_fixture.h"
#include "tests/broker/mixin_fixture.h"

namespace {

ZuMixinId TestMixinId("ZU:Test.Mixin.Tagged");
ZuMixinId OtherMixinId("ZU:Test.Mixin.Other");

// An adapter "Own" with a class Base, a class Derived of it, a class Plain
// and an alias type "Alias" of a type "Aliased"; factories are registered
// per test.
class DefaultMixinTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    broker = Configure("");
    own = AddTestAdapter(broker, "Own", 1);
    base = Add(new TestClass("Base", 1));
    derived = Add(new TestClass("Derived", 1));
    derived->AddBase(base);
    plain = Add(new TestClass("Plain", 1));
    aliased = new ZynObjectRef(ZuIntern("Aliased"), nullptr);
    own->AddMember(aliased);
    alias = new ZynAlias(ZuIntern("Alias"), aliased);
    own->AddMember(alias);
  }

  template <class T>
  T* Add(T* member) {
    own->AddMember(member);
    return member;
  }
  // Registers a factory of tagged mixins; the count of ended factories
  // goes to `ended`.
  int32_t Register(ZuMixinId& id, const char* owner, const char* tag) {
    auto* factory = new TestFactory(
        [tag](ZuExtensible* principal) { return new TaggedMixin(principal, tag); }, &ended);
    const int32_t done = DefaultMixinOf(broker)->Register(id, ZuIntern(owner), factory);
    if (!done) delete factory;
    return done;
  }
  static std::string TagOf(ZuMixin* mixin) {
    return mixin ? static_cast<TaggedMixin*>(mixin)->tag : "<none>";
  }

  ZynBroker* broker = nullptr;
  ZynSimpleAdapter* own = nullptr;
  TestClass *base = nullptr, *derived = nullptr, *plain = nullptr;
  ZynObjectRef* aliased = nullptr;
  ZynAlias* alias = nullptr;
  int ended = 0;
};

// The owner's own factory wins; a class without one takes its nearest
// base's; anything else the factory for every owner; a mixin without a
// table is none.
TEST_F(DefaultMixinTest, FactoriesAreFoundByOwnerThenBasesThenDefault) {
  ASSERT_EQ(Register(TestMixinId, "/Own/Base", "base"), 1);
  ASSERT_EQ(Register(TestMixinId, "DefaultMixin", "default"), 1);

  EXPECT_EQ(TagOf(base->Mixin(TestMixinId, ZuMixinOwner())), "base");
  EXPECT_EQ(TagOf(derived->Mixin(TestMixinId, ZuMixinOwner())), "base");
  EXPECT_EQ(TagOf(plain->Mixin(TestMixinId, ZuMixinOwner())), "default");
  EXPECT_EQ(TagOf(plain->Mixin(OtherMixinId, ZuMixinOwner())), "<none>");
  // The mixin belongs to its principal and is made once.
  ZuMixin* first = derived->Mixin(TestMixinId, ZuMixinOwner());
  EXPECT_EQ(first->Principal(), derived);
  EXPECT_EQ(derived->Mixin(TestMixinId, ZuMixinOwner()), first);
}

// A type's owner name leads along its alias chain to a factory of an
// aliased type.
TEST_F(DefaultMixinTest, AnAliasTakesTheFactoryOfTheTypeItAliases) {
  ASSERT_EQ(Register(TestMixinId, "/Own/Aliased", "aliased"), 1);
  EXPECT_EQ(TagOf(alias->Mixin(TestMixinId, ZuMixinOwner())), "aliased");
  EXPECT_EQ(TagOf(DefaultMixinOf(broker)->Create(TestMixinId, ZuIntern("/Own/Alias"), nullptr, 0,
                                                 1)),
            "<none>");  // without class search only the owner counts
}

// An object that belongs to no adapter has no mixin context.
TEST_F(DefaultMixinTest, AnObjectOutsideEveryAdapterGetsNoMixin) {
  ASSERT_EQ(Register(TestMixinId, "DefaultMixin", "default"), 1);
  auto* loose = new TestClass("Loose", 1);
  loose->AddRef();
  EXPECT_EQ(loose->Mixin(TestMixinId, ZuMixinOwner()), nullptr);
  loose->Release();
}

// A second factory for one owner is refused and stays the caller's; every
// registered factory ends with the broker, once even when it serves two
// owners.
TEST_F(DefaultMixinTest, FactoriesEndWithTheBrokerOnceEach) {
  EXPECT_EQ(Register(TestMixinId, "/Own/Plain", "first"), 1);
  EXPECT_EQ(Register(TestMixinId, "/Own/Plain", "second"), 0);
  EXPECT_EQ(ended, 1);  // the refused one
  EXPECT_EQ(TagOf(plain->Mixin(TestMixinId, ZuMixinOwner())), "first");

  auto* shared = new TestFactory([](ZuExtensible*) { return nullptr; }, &ended);
  ASSERT_EQ(DefaultMixinOf(broker)->Register(OtherMixinId, ZuIntern("/Own/Base"), shared), 1);
  ASSERT_EQ(DefaultMixinOf(broker)->Register(OtherMixinId, ZuIntern("/Own/Derived"), shared), 1);
  broker_.reset();
  EXPECT_EQ(ended, 3);
}

}  // namespace
