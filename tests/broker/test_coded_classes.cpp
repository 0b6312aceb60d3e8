#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynconstant.h"
#include "broker/zynfundamental.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynobjectref.h"
#include "broker/zynproperty.h"
#include "tests/broker/type_fixture.h"

namespace {

using CodedClassTest = TypeTest;

ZynType* Int() { return ZynBuiltInType(ZynSubSignedInt); }

ZynCodedFunction* NewFunction(const char* name, uint32_t flags = 0, bool method = false) {
  return new ZynCodedFunction(ZuIntern(name), nullptr, method, method, flags, nullptr, 0);
}

std::vector<ZynBase*> Elements(const ZynVector& vector) {
  std::vector<ZynBase*> elements;
  for (int32_t i = 0; i < vector.Count(); ++i) elements.push_back(vector.At(i));
  return elements;
}

// Releases a found member and says which it was.
ZynBase* Found(ZynToplevel* member) {
  ZynRelease(member);
  return member;
}

// A base class (functions Run and Stop, the default property Size, the
// constant Max) and a class derived from it whose Run replaces the base's,
// whose Stop is hidden, and which adds the property Color.
class Hierarchy {
public:
  Hierarchy() {
    const int32_t max = 9;
    base_ = new ZynCodedClass(ZuIntern("Shape"), nullptr, nullptr, nullptr, nullptr, 0, 1, 0);
    base_->AddRef();
    baseRun = Add(base_, NewFunction("Run"));
    baseStop = Add(base_, NewFunction("Stop"));
    size = Add(base_, new ZynCodedProperty(ZuIntern("Size"), Int(), nullptr, nullptr,
                                           ZynPropertyDefault));
    maxConstant = Add(base_, new ZynConstant(ZuIntern("Max"), Int(), &max));

    derived_ = new ZynCodedClass(ZuIntern("Square"), base_, nullptr, nullptr, nullptr, 0, 1, 0);
    derived_->AddRef();
    auto* run = NewFunction("Run", ZynMemberReplaces);
    run->SetOverridden(static_cast<ZynToplevel*>(baseRun));
    derivedRun = Add(derived_, run);
    derivedStop = Add(derived_, NewFunction("Stop", ZynMemberHidden));
    color = Add(derived_, new ZynCodedProperty(ZuIntern("Color"), Int(), nullptr, nullptr, 0));
  }
  ~Hierarchy() {
    derived_->Release();
    base_->Release();
  }
  Hierarchy(const Hierarchy&) = delete;
  Hierarchy& operator=(const Hierarchy&) = delete;

  ZynCodedClass* Base() const { return base_; }
  ZynCodedClass* Derived() const { return derived_; }

  ZynBase *baseRun, *baseStop, *size, *maxConstant, *derivedRun, *derivedStop, *color;

private:
  static ZynBase* Add(ZynCodedClass* cls, ZynToplevel* member) {
    cls->AddMember(member);
    return member;
  }
  ZynCodedClass* base_;
  ZynCodedClass* derived_;
};

// Members lists the class's own visible members that pass the filter, then
// the bases' members that none of them replaces.
TEST_F(CodedClassTest, MembersListTheOwnThenTheInheritedOnes) {
  Hierarchy h;
  const uint8_t functions = ZynKindFunction | 0x0F;
  EXPECT_EQ(Elements(h.Derived()->Members(true, functions)),
            (std::vector<ZynBase*>{h.derivedRun, h.baseStop}));
  EXPECT_EQ(Elements(h.Derived()->Members(false, functions)), std::vector<ZynBase*>{h.derivedRun});
  EXPECT_EQ(Elements(h.Derived()->Members(true, ZynFilterAll)),
            (std::vector<ZynBase*>{h.derivedRun, h.color, h.baseStop, h.size, h.maxConstant}));
  EXPECT_EQ(Elements(h.Derived()->Members(true, ZynKindConstant | 0x0F)),
            std::vector<ZynBase*>{h.maxConstant});
  EXPECT_EQ(Elements(h.Derived()->MembersNamed(ZuIntern("run"), true, true, 0, functions)),
            std::vector<ZynBase*>{h.derivedRun});
  EXPECT_TRUE(Elements(h.Derived()->MembersNamed(ZuIntern("run"), false, true, 0, functions)).empty());
}

TEST_F(CodedClassTest, FindMemberSearchesTheListsOfTheFilterThenTheBases) {
  Hierarchy h;
  struct Case {
    const char* name;
    bool ignoreCase;
    bool inherit;
    uint8_t filter;
    ZynBase* expected;
  } cases[] = {
      {"Run", false, true, ZynFilterAll, h.derivedRun},
      {"RUN", true, true, ZynKindFunction | 0x0F, h.derivedRun},
      {"RUN", false, true, ZynKindFunction | 0x0F, nullptr},
      // A hidden member hides the base's member of its name.
      {"Stop", false, true, ZynKindFunction | 0x0F, nullptr},
      {"Size", false, true, ZynKindProperty | 0x0F, h.size},
      {"Size", false, false, ZynKindProperty | 0x0F, nullptr},
      {"Max", false, true, ZynKindConstant | 0x0F, h.maxConstant},
      // An exact function kind searches the other members.
      {"Run", false, true, ZynKindFunction, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " filter " + std::to_string(c.filter));
    EXPECT_EQ(Found(h.Derived()->FindMember(ZuIntern(c.name), c.ignoreCase, c.inherit, 0, c.filter)),
              c.expected);
  }
  EXPECT_EQ(Found(h.Base()->FindMember(ZuIntern("Stop"), false, true, 0, ZynFilterAll)), h.baseStop);
}

TEST_F(CodedClassTest, TheDefaultMemberIsTheFirstDefaultPropertyOrTheBases) {
  Hierarchy h;
  EXPECT_EQ(Found(h.Derived()->DefaultMember(true, 0)), h.size);
  EXPECT_EQ(Found(h.Derived()->DefaultMember(false, 0)), nullptr);

  // A hidden default property leaves the class without one.
  Held<ZynCodedClass> sealed(
      new ZynCodedClass(ZuIntern("Sealed"), h.Base(), nullptr, nullptr, nullptr, 0, 1, 0));
  sealed->AddMember(new ZynCodedProperty(ZuIntern("Size"), Int(), nullptr, nullptr,
                                         ZynPropertyDefault | ZynMemberHidden));
  EXPECT_EQ(Found(sealed->DefaultMember(true, 0)), nullptr);
}

// The life-cycle functions come with a new reference each; the class is
// the parent of what it adopts, so a method's class is found through a
// property too.
TEST_F(CodedClassTest, TheClassAdoptsItsFunctionsAndProperties) {
  ZynCodedFunction* make = NewFunction("New");
  ZynCodedFunction* destroy = NewFunction("Free", 0, true);
  Held<ZynCodedClass> cls(
      new ZynCodedClass(ZuIntern("Thing"), nullptr, make, nullptr, destroy, 0, 2, 3));
  EXPECT_EQ(cls->MajorVersion(), 2);
  EXPECT_EQ(cls->MinorVersion(), 3);
  EXPECT_EQ(Found(cls->Constructor()),
            static_cast<ZynBase*>(make));
  EXPECT_EQ(cls->Duplicator(), nullptr);
  EXPECT_EQ(destroy->OwningClass(), cls.get());

  ZynCodedFunction* getter = NewFunction("Get", 0, true);
  cls->AddMember(new ZynCodedProperty(ZuIntern("Value"), Int(), getter, nullptr, 0));
  EXPECT_EQ(getter->OwningClass(), cls.get());
}

// A class whose part of its base lies 8 bytes into the instance, as with
// a second base of a C++ class.
class OffsetClass : public ZynCodedClass {
public:
  OffsetClass(const char* name, ZynClass* base)
      : ZynCodedClass(ZuIntern(name), base, nullptr, nullptr, nullptr, 0, 1, 0) {}
  void* BasePart(ZynClass* base, void* instance, bool acquire) override {
    void* part = ZynCodedClass::BasePart(base, instance, acquire);
    return part ? static_cast<char*>(part) + 8 : nullptr;
  }
  void* FromBasePart(ZynClass* base, void* part, bool skip, bool acquire) override {
    void* instance = ZynCodedClass::FromBasePart(base, part, skip, acquire);
    return instance ? static_cast<char*>(instance) - 8 : nullptr;
  }
};

// Casts walk the bases: up through each base part, down through the
// instance each base part belongs to; unrelated classes give null.
TEST_F(CodedClassTest, CastsGoThroughTheBaseParts) {
  Held<ZynCodedClass> root(
      new ZynCodedClass(ZuIntern("Root"), nullptr, nullptr, nullptr, nullptr, 0, 1, 0));
  Held<ZynCodedClass> middle(
      new ZynCodedClass(ZuIntern("Middle"), root.get(), nullptr, nullptr, nullptr, 0, 1, 0));
  Held<OffsetClass> leaf(new OffsetClass("Leaf", middle.get()));
  Held<ZynCodedClass> other(
      new ZynCodedClass(ZuIntern("Other"), nullptr, nullptr, nullptr, nullptr, 0, 1, 0));
  char object[32];
  char* const p = object;

  EXPECT_EQ(leaf->CastTo(middle.get(), p, 0), p + 8);
  EXPECT_EQ(leaf->CastTo(root.get(), p, 0), p + 8);
  EXPECT_EQ(leaf->CastTo(other.get(), p, 0), nullptr);
  EXPECT_EQ(leaf->CastFrom(root.get(), p + 8, 0, 0), p);
  EXPECT_EQ(leaf->Cast(middle.get(), p + 8, 1, 0), p);   // down
  EXPECT_EQ(root->Cast(leaf.get(), p, 1, 0), p + 8);     // up
  EXPECT_EQ(other->Cast(leaf.get(), p, 1, 0), nullptr);
  EXPECT_TRUE(leaf->DerivesFrom(root.get()));
  EXPECT_FALSE(root->DerivesFrom(leaf.get()));

  // A method of the middle class called on a leaf gets the middle part.
  ZynCodedFunction* method = NewFunction("Touch", 0, true);
  middle->AddMember(method);
  void* self = nullptr;
  method->GetImplementation(leaf.get(), p, &self, nullptr);
  EXPECT_EQ(self, p + 8);

  // An object reference of the leaf converts into one of the root.
  void* source = p;
  void* target = nullptr;
  EXPECT_EQ(root->Type()->ConvertFrom(leaf->Type(), &source, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, p + 8);
}

TEST_F(CodedClassTest, AConstantKeepsItsTypedValue) {
  const double pi = 3.25;
  Held<ZynConstant> constant(new ZynConstant(ZuIntern("Pi"), ZynBuiltInType(ZynSubDouble), &pi));
  EXPECT_EQ(constant->Kind(), ZynKindConstant);
  EXPECT_EQ(constant->Type(), ZynBuiltInType(ZynSubDouble));
  EXPECT_EQ(ReadAs<double>(constant->Value().Value()), 3.25);
  EXPECT_TRUE(ZynConstant::Fits(Int()));
  EXPECT_FALSE(ZynConstant::Fits(ZynBuiltInType(ZynIndexVariant)));
}

// A destructor that records the self it was called with; it performs its
// own call.
class RecordingDestructor : public ZynCodedFunction {
public:
  RecordingDestructor()
      : ZynCodedFunction(ZuIntern("Free"), nullptr, true, true, ZynFunctionInvokesItself, nullptr,
                         0) {}
  void* GetImplementation(ZynClass* cls, void* instance, void** self, uint16_t* flags) override {
    ZynCodedFunction::GetImplementation(cls, instance, self, flags);
    return reinterpret_cast<void*>(&calls);  // any entry: Invoke makes the call
  }
  ZynException* Invoke(void*, const uint32_t*, void* const* slots, uint32_t count, uint16_t,
                       uint32_t, void*) override {
    ++calls;
    if (count == 1) selves.push_back(*static_cast<void* const*>(slots[0]));
    return nullptr;
  }
  int calls = 0;
  std::vector<void*> selves;
};

class CountingClass : public ZynCodedClass {
public:
  explicit CountingClass(ZynFunction* destructor)
      : ZynCodedClass(ZuIntern("Counted"), nullptr, nullptr, nullptr, destructor, 0, 1, 0) {}
  int32_t ReleaseInstance(void* instance) override {
    released.push_back(instance);
    return 0;
  }
  std::vector<void*> released;
};

// Releasing an object binding gives the instance back as its mode says:
// mode 1 to the class, mode 2 to the class's destructor, called on it;
// kept instances and mode 0 go nowhere.
TEST_F(CodedClassTest, AnObjectBindingReleasesItsInstanceByItsMode) {
  auto* destructor = new RecordingDestructor;
  Held<CountingClass> cls(new CountingClass(destructor));
  int a = 0, b = 0, c = 0;
  {
    ZynObjectBinding binding(&a, cls.get());
    EXPECT_EQ(binding.Class(), cls.get());
    binding.Release(false);  // mode 0
    binding.Set(binding.Binding(), &a, 0, ZynBindingReleases);
    binding.Release(true);  // kept
    EXPECT_EQ(binding.Instance(), nullptr);
    binding.Set(binding.Binding(), &b, 0, ZynBindingReleases);
    binding.Release(false);
    EXPECT_EQ(binding.Mode(), ZynBindingKeeps);
    binding.Set(binding.Binding(), &c, 0, ZynBindingDestroys);
    binding.Release(false);
    binding.Release(false);  // nothing left to release
    binding.Set(binding.Binding(), &a, 0, ZynBindingDestroys);
  }  // a binding that goes releases what it still owns
  EXPECT_EQ(cls->released, std::vector<void*>{&b});
  EXPECT_EQ(destructor->selves, (std::vector<void*>{&c, &a}));
  EXPECT_EQ(destructor->calls, 2);
}

}  // namespace
