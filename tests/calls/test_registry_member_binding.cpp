/*
 * Checks how a name used in BASIC is bound to a function that a registry adapter or class
 * provides, and what the binding leaves in the CallCacheEntry. The fixture puts the adapter "Calc"
 * on the search list; a test publishes functions or classes there, makes a member symbol by hand
 * and passes it to ZbiBindMemberCall through Bind. The two tests about extensions work on class
 * lookup and instance release instead, with a coded class whose mixin lists an extension class.
 * Records and hand-made symbols are collected in the fixture and given up in TearDown before the
 * base fixture goes down.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "broker/zynargument.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynextensionmixin.h"
#include "broker/zynfundamental.h"
#include "broker/zynmixinids.h"
#include "broker/zynproperty.h"
#include "calls/bicallbinding.h"
#include "calls/zbimember.h"
#include "calls/zbiobjectservices.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "tests/calls/calls_fixture.h"

namespace {

// Serves as an address: the tests compare it with the entry of a bound record and do not call it
// themselves.
int32_t Native() { return 0; }
void* Entry() { return reinterpret_cast<void*>(&Native); }

// The extension mixin of a class: it lists one extension class.
class TestExtension : public ZynExtensionMixin {
public:
  // ExtensionClasses returns a bare pointer without a count, so the null after the one class marks
  // the end of the list.
  explicit TestExtension(ZynClass* extension) : classes_{extension, nullptr} {}
  ZynClass* const* ExtensionClasses() override { return classes_; }
  ZynObjectBinding* Rebind(ZynClass*, ZynObjectBinding*, ZynClass*) override { return nullptr; }
  void* InstanceOf(ZynObjectBinding*) override { return nullptr; }
  // The return value 7 is a marker: a caller that gets 7 back knows the notification reached this
  // method.
  int32_t Released(void* instance) override {
    ReleasedInstances().push_back(instance);
    return 7;
  }
  // The list is static, so it is shared by every TestExtension and outlives a single test. A test
  // that compares its contents has to clear it first.
  static std::vector<void*>& ReleasedInstances() {
    static std::vector<void*> released;
    return released;
  }

private:
  ZynClass* classes_[2];
};

// A coded class that hands out the test extension.
class ExtendedClass : public ZynCodedClass {
public:
  ExtendedClass(const char* name, ZynClass* extension)
      : ZynCodedClass(ZuIntern(name), nullptr, nullptr, nullptr, nullptr, 0, 1, 0),
        extension_(extension) {}
  // The id is matched by address, so a request for another mixin gets null. *owned is set to 1 in
  // either case, and the class keeps no pointer to the mixin it creates.
  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner, intptr_t, int32_t* owned) override {
    *owned = 1;
    return &id == &ZynExtensionMixinId ? new TestExtension(extension_) : nullptr;
  }

private:
  ZynClass* extension_;
};

class RegistryMemberBindingTest : public CallsTest {
protected:
  void SetUp() override {
    CallsTest::SetUp();
    calc_ = NewAdapter("Calc");
    // Members published after this point are found too, since the tests fill calc_ when it is
    // already on the list.
    List()->Add(calc_, 0, 1);
  }
  // Records are unbound first, while the symbols and the adapter they were bound from still exist.
  // A record whose binding failed is also in records_ and is unbound here as well.
  void TearDown() override {
    for (CallCacheEntry& record : records_) ZbiUnbindMemberCall(&record);
    for (BiSymbol* symbol : procedures_) {
      // The name is an allocation of its own and has to go before the symbol that points to it.
      ZuFree(symbol->name);
      ZuFree(symbol);
    }
    CallsTest::TearDown();
  }

  // The reference taken here spans AddMember and is given back afterwards, so the test holds none
  // of its own. Later use of the pointer relies on the adapter keeping the member.
  static void Publish(ZynSimpleAdapter* adapter, ZynToplevel* member) {
    member->AddRef();
    adapter->AddMember(member);
    member->Release();
  }
  // A null result type makes a method that returns nothing, as for "Shout" and the setters.
  ZynCodedFunction* Method(const char* name, ZynType* result) {
    return new ZynCodedFunction(ZuIntern(name), result, true, true, 0, Entry(), 0x41);
  }
  // The accessors are named "Get" and "Set" rather than after the property, so a test can read
  // from the bound function's name which of them was chosen. The setter's one argument is why a
  // Let binding has one parameter.
  ZynCodedProperty* Property(const char* name) {
    ZynCodedFunction* getter = Method("Get", Builtin(ZynSubSignedLong));
    ZynCodedFunction* setter = Method("Set", nullptr);
    setter->AddArgument(new ZynArgument(ZuIntern("v"), Builtin(ZynSubSignedLong), 0));
    return new ZynCodedProperty(ZuIntern(name), Builtin(ZynSubSignedLong), getter, setter, 0);
  }
  // A free function of the adapter.
  void Function(const char* name, ZynType* result, uint32_t flags) {
    auto* function =
        new ZynCodedFunction(ZuIntern(name), result, false, false, flags, Entry(), 0x41);
    function->AddArgument(new ZynArgument(ZuIntern("a"), Builtin(ZynSubSignedLong), 0));
    Publish(calc_, function);
  }
  // A registry procedure symbol of that name, declared in the module.
  BiSymbol* Procedure(const char* name) {
    // The symbol carries little more than its name, and binding has to find the function by that
    // name. It goes into procedures_ so that TearDown frees it.
    BiSymbol* symbol = NewSymbol(name, kSymbolNative);
    symbol->module = module_;
    symbol->flags |= kFlagExternal;
    procedures_.push_back(symbol);
    return symbol;
  }
  // Returns the filled record, or null when ZbiBindMemberCall reports anything but 0. The record
  // belongs to records_, so callers do not free it.
  CallCacheEntry* Bind(BiSymbol* member, BiSymbol** classSymbol, int32_t wanted) {
    records_.push_back({});
    CallCacheEntry* record = &records_.back();
    return ZbiBindMemberCall(member, module_, wanted, nullptr, classSymbol, record) == 0 ? record
                                                                                        : nullptr;
  }

  ZynSimpleAdapter* calc_ = nullptr;
  // A deque, because Bind hands out pointers to its elements: push_back on a deque leaves existing
  // elements in place, where a vector could move them when it grows.
  std::deque<CallCacheEntry> records_;
  std::vector<BiSymbol*> procedures_;
};

TEST_F(RegistryMemberBindingTest, AMemberOnlyAnExtensionClassProvidesIsFoundThere) {
  auto* extension = new ZynCodedClass(ZuIntern("Helper"), nullptr, nullptr, nullptr, nullptr, 0,
                                      1, 0);
  // "Shout" goes to the extension alone; the class "Plain" gets no member, so a search that
  // ignored extensions would find nothing.
  extension->AddMember(Method("Shout", nullptr));
  Publish(calc_, extension);
  auto* base = new ExtendedClass("Plain", extension);
  Publish(calc_, base);

  // cls is both input and output: the search starts at this class and writes back the class that
  // provides the method. That is why it is set to base again before the property search below.
  ZynClass* cls = base;
  ZynFunction* found = ZbiFindMethod(&cls, "shout", nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(cls, extension) << "the class handed back is the extension class";
  // The method comes back with a reference that the caller has to give up.
  found->Release();
  BiSymbol* helper = GetClassByName("Helper", false, false);
  ASSERT_NE(helper, nullptr);
  ASSERT_NE(helper->registryBinding, nullptr);
  EXPECT_EQ(helper->registryBinding->extensionClass, 1u);

  cls = base;
  EXPECT_EQ(ZbiFindProperty(&cls, "Shout", nullptr, true), nullptr) << "no property of that name";
  // The 7 comes from TestExtension::Released, so the call got through to the mixin and its result
  // was passed back. This also records a null instance in the shared list.
  EXPECT_EQ(ZbiNotifyExtensionRelease(nullptr, GetClassByName("Plain", true, true)), 7);
}

// Letting go of the interpreter's reference to an instance tells the
// extension of the instance's registry class, once, with the instance.
TEST_F(RegistryMemberBindingTest, ReleasingAReferenceTellsTheExtensionOfItsClass) {
  auto* extension = new ZynCodedClass(ZuIntern("Helper"), nullptr, nullptr, nullptr, nullptr, 0,
                                      1, 0);
  Publish(calc_, extension);
  Publish(calc_, new ExtendedClass("Plain", extension));
  BiSymbol* plain = GetClassByName("Plain", true, true);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->registryBinding, nullptr);
  ASSERT_TRUE(plain->flags & kFlagExternal);

  // A copy of the shared services table, taken before ZbiInstallObjectServices changes it and
  // written back below so that later tests see the former services.
  const ObjectRefServices previous = GetObjectRefServices();
  ZbiInstallObjectServices();
  // Drops what earlier tests recorded, such as the null instance of the test above.
  TestExtension::ReleasedInstances().clear();
  int32_t instance = 0;
  // The address of a local stands for the instance; the test needs just a distinct value to
  // recognise in the list.
  ObjectRef* ref = FindOrCreateObjectRef(reinterpret_cast<uintptr_t>(&instance), plain);
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(TestExtension::ReleasedInstances().empty());
  ReleaseObjectRef(ref, false);
  GetObjectRefServices() = previous;
  // Comparing the whole list checks the count too: a second notification would give two entries
  // and fail.
  EXPECT_EQ(TestExtension::ReleasedInstances(), std::vector<void*>{&instance});
}

// Without a result a property's name calls the method of that name when
// the class has one, else the property's setter; with one, the getter.
TEST_F(RegistryMemberBindingTest, APropertyCalledWithoutResultPrefersAMethodThenTheSetter) {
  auto* withMethod = new ZynCodedClass(ZuIntern("Both"), nullptr, nullptr, nullptr, nullptr, 0,
                                       1, 0);
  withMethod->AddMember(Property("Value"));
  withMethod->AddMember(Method("Value", nullptr));
  Publish(calc_, withMethod);
  auto* onlyProperty = new ZynCodedClass(ZuIntern("Single"), nullptr, nullptr, nullptr, nullptr,
                                         0, 1, 0);
  onlyProperty->AddMember(Property("Value"));
  Publish(calc_, onlyProperty);

  struct Case {
    const char* className;
    int32_t wanted;
    int32_t mode;
    const char* function;
  };
  // "Both" has a property and a method "Value", and the method wins with no accessor mode.
  // "Single" has the property alone, so the wanted type decides: none selects the setter, a Long
  // the getter.
  const Case cases[] = {
      {"Both", kTypeNone, kAccessorNone, "Value"},
      {"Single", kTypeNone, kAccessorLet, "Set"},
      {"Single", kTypeLong, kAccessorGet, "Get"},
  };
  for (const Case& c : cases) {
    BiSymbol* classSymbol = GetClassByName(c.className, true, true);
    ASSERT_NE(classSymbol, nullptr) << c.className;
    BiSymbol* member = NewSymbol("Value", kSymbolNative);
    // The parent ties the bare member symbol to the class in which it is to be looked up.
    member->parent = classSymbol;
    procedures_.push_back(member);
    CallCacheEntry* record = Bind(member, &classSymbol, c.wanted);
    ASSERT_NE(record, nullptr) << c.className;
    EXPECT_EQ(record->accessorMode, c.mode) << c.className;
    EXPECT_STREQ(record->function->Name()->Text(), c.function) << c.className;
    // Just the setter takes an argument, its "v"; the getter and the plain method take none.
    EXPECT_EQ(record->parameterCount, c.mode == kAccessorLet ? 1 : 0) << c.className;
  }
}

TEST_F(RegistryMemberBindingTest, AVariadicFunctionBindsWithCountMinusOne) {
  Function("Total", Builtin(ZynSubSignedLong), ZynFunctionVariadic);
  Function("Twice", Builtin(ZynSubSignedLong), 0);
  // Free functions have no class, so Bind gets the address of a null class symbol.
  BiSymbol* none = nullptr;
  CallCacheEntry* variadic = Bind(Procedure("Total"), &none, kTypeLong);
  ASSERT_NE(variadic, nullptr);
  // "Total" declares one argument, yet its count is -1 and it has no parameter array; "Twice"
  // differs in the flag alone and gets a count of 1 with one entry.
  EXPECT_EQ(variadic->parameterCount, -1);
  EXPECT_EQ(variadic->parameters, nullptr);
  // The lower-case name finds "Twice": the lookup ignores case.
  CallCacheEntry* fixed = Bind(Procedure("twice"), &none, kTypeLong);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->parameterCount, 1);
  EXPECT_EQ(fixed->parameters[0].typeCode, kTypeLong);
  EXPECT_EQ(fixed->resultType, kTypeLong);
  EXPECT_EQ(fixed->callingState, kCallingBuiltIn);
  EXPECT_EQ(fixed->entry, Entry());
  EXPECT_EQ(Bind(Procedure("Missing"), &none, kTypeLong), nullptr);
}

// A SignedByte result comes back as an Integer through its SignedShort
// replacement.
TEST_F(RegistryMemberBindingTest, ASignedByteResultBindsThroughSignedShort) {
  Function("Tiny", Builtin(ZynSubSignedByte), 0);
  BiSymbol* none = nullptr;
  CallCacheEntry* record = Bind(Procedure("Tiny"), &none, kTypeInteger);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->resultType, kTypeInteger);
  ASSERT_NE(record->registry.resultReplacement, nullptr);
  EXPECT_STREQ(record->registry.resultReplacement->Name()->Text(), "SignedShort");
  // The record keeps both widths: 2 bytes for the SignedShort that takes the result's place and 1
  // byte for the SignedByte the function declares.
  EXPECT_EQ(record->registry.replacementSize, 2);
  EXPECT_EQ(record->registry.declaredSize, 1);
  EXPECT_EQ(record->registry.reserved, 0);
  EXPECT_EQ(record->registry.resultConversion, 2);
}

}  // namespace
