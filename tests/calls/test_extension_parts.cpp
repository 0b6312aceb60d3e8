#include <gtest/gtest.h>

#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynextensionmixin.h"
#include "broker/zynmixinids.h"
#include "broker/zynobjectbinding.h"
#include "calls/bicallbinding.h"
#include "calls/biextensionpart.h"
#include "calls/zbiclassobject.h"
#include "calls/zbimember.h"
#include "calls/zbiobjectservices.h"
#include "calls/zbiregistry.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "tests/calls/calls_fixture.h"

namespace {

// A native instance with the part that the extension hands out for it.
struct Instance {
  int32_t value;
  int32_t part;
};

// An extension that takes every instance over for its extension class,
// as the instance's part.
class TakingExtension : public ZynExtensionMixin {
public:
  explicit TakingExtension(ZynClass* extension) : classes_{extension, nullptr} {}
  ZynClass* const* ExtensionClasses() override { return classes_; }
  ZynObjectBinding* Rebind(ZynClass*, ZynObjectBinding* binding, ZynClass* extension) override {
    ++Rebinds();
    auto* instance = static_cast<Instance*>(binding->Instance());
    return new ZynObjectBinding(&instance->part, extension);
  }
  void* InstanceOf(ZynObjectBinding* binding) override { return binding->Instance(); }
  int32_t Released(void*) override { return 0; }
  static int& Rebinds() {
    static int count = 0;
    return count;
  }

private:
  ZynClass* classes_[2];
};

class ExtendedClass : public ZynCodedClass {
public:
  ExtendedClass(const char* name, ZynClass* extension)
      : ZynCodedClass(ZuIntern(name), nullptr, nullptr, nullptr, nullptr, 0, 1, 0),
        extension_(extension) {}
  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner, intptr_t, int32_t* owned) override {
    *owned = 1;
    return &id == &ZynExtensionMixinId ? new TakingExtension(extension_) : nullptr;
  }

private:
  ZynClass* extension_;
};

class ExtensionPartTest : public CallsTest {
protected:
  void SetUp() override {
    CallsTest::SetUp();
    previous_ = GetObjectRefServices();
    ZbiInstallObjectServices();
    ZynSimpleAdapter* calc = NewAdapter("Calc");
    List()->Add(calc, 0, 1);
    auto* helper = new ZynCodedClass(ZuIntern("Helper"), nullptr, nullptr, nullptr, nullptr, 0,
                                     1, 0);
    helper->AddMember(new ZynCodedFunction(ZuIntern("Shout"), nullptr, true, true, 0, nullptr,
                                           0x41));
    Publish(calc, helper);
    Publish(calc, new ExtendedClass("Plain", helper));
    plain_ = GetClassByName("Plain", true, true);
    // Finding the member marks the extension class.
    ZynClass* cls = ZbiRegistryClassOf(plain_);
    ZynFunction* shout = ZbiFindMethod(&cls, "Shout", nullptr);
    if (shout) shout->Release();
    helper_ = GetClassByName("Helper", false, false);
    TakingExtension::Rebinds() = 0;
  }
  void TearDown() override {
    GetObjectRefServices() = previous_;
    CallsTest::TearDown();
  }
  static void Publish(ZynSimpleAdapter* adapter, ZynToplevel* member) {
    adapter->AddMember(member);
    member->Release();
  }
  // A reference to the instance with its own connection.
  ObjectRef* Object(Instance* instance) {
    ObjectRef* ref = FindOrCreateObjectRef(reinterpret_cast<uintptr_t>(instance), plain_);
    ref->connection = new ZynObjectBinding(instance, ZbiRegistryClassOf(plain_));
    return ref;
  }
  static ZynObjectBinding* Connection(ObjectRef* ref) {
    return static_cast<ZynObjectBinding*>(ref->connection);
  }
  static uint64_t PartCount(const ObjectRef* ref) {
    return ref->partReferences ? ref->partReferences->count : 0;
  }

  BiSymbol* plain_ = nullptr;
  BiSymbol* helper_ = nullptr;
  ObjectRefServices previous_{};
};

// An extension's binding made while a member is bound becomes the
// object's part of the extension class; the object keeps its own
// connection for its own members, a later call of the extension's member
// uses the part, another object gets a part of its own, and the parts go
// with their objects.
TEST_F(ExtensionPartTest, AnExtensionsBindingIsKeptAsAPartBesideTheObjectsConnection) {
  ASSERT_NE(plain_, nullptr);
  ASSERT_NE(helper_, nullptr);
  ASSERT_TRUE(helper_->registryBinding && helper_->registryBinding->extensionClass);
  CallCacheEntry extensionMember{};
  extensionMember.owningClass = helper_;
  CallCacheEntry ownMember{};
  ownMember.owningClass = plain_;

  Instance first{1, 0}, second{2, 0};
  ObjectRef* a = Object(&first);
  ZynObjectBinding* connection = Connection(a);
  ZynObjectBinding* rebound =
      ZbiRebindForExtension(connection, ZbiRegistryClassOf(helper_));
  ASSERT_NE(rebound, nullptr);
  EXPECT_EQ(MemberConnection(a, &extensionMember, connection, rebound), rebound);
  EXPECT_EQ(a->connection, connection) << "the object keeps its own connection";
  ASSERT_EQ(PartCount(a), 1u);
  const PartReferenceEntry& part = a->partReferences->Entries()[0];
  EXPECT_EQ(part.connection, rebound);
  EXPECT_EQ(part.partClass, helper_);
  EXPECT_EQ(part.partHandle, reinterpret_cast<uintptr_t>(&first.part));
  EXPECT_EQ(part.flags & PartReferenceMark, PartReferenceMark);

  EXPECT_EQ(MemberConnection(a, &extensionMember, connection, connection), rebound)
      << "called again, the member uses the part";
  EXPECT_EQ(MemberConnection(a, &ownMember, connection, connection), connection);
  EXPECT_EQ(PartCount(a), 1u);
  EXPECT_EQ(TakingExtension::Rebinds(), 1);

  // The binding bound for the first object: the extension binds the second.
  ObjectRef* b = Object(&second);
  ZynObjectBinding* made = MemberConnection(b, &extensionMember, Connection(b), Connection(b));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Instance(), &second.part);
  EXPECT_EQ(TakingExtension::Rebinds(), 2);
  BiSymbol* partClass = nullptr;
  EXPECT_EQ(FindObjectRef(reinterpret_cast<uintptr_t>(&second.part), &partClass), b);
  EXPECT_EQ(partClass, helper_);

  // Nothing bound: a binding the extension made goes, the call keeps the
  // object's connection.
  ZynObjectBinding* unused = ZbiRebindForExtension(connection, ZbiRegistryClassOf(helper_));
  EXPECT_EQ(MemberConnection(a, nullptr, connection, unused), connection);
  EXPECT_EQ(PartCount(a), 1u);

  ReleaseObjectRef(a, false);
  ReleaseObjectRef(b, false);
}

}  // namespace
