#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zyndefaultmixin.h"
#include "broker/zynfunction.h"
#include "broker/zynmixinbinding.h"

// A member of a test class, with a sort order.
class TestMember : public ZynToplevel {
public:
  TestMember(const char* name, uint8_t kind, int32_t order = 0)
      : ZynToplevel(ZuIntern(name), kind, 0), order_(order) {}
  int32_t SortOrder() override { return order_; }

private:
  int32_t order_;
};

// A class of a test object system: its members, bases and mixins are what
// the test gives it; it counts the holds taken and given back on
// instances.
class TestClass : public ZynClass {
public:
  TestClass(const char* name, uint16_t system) : ZynClass(ZuIntern(name), 0) {
    SetSystemId(system);
  }

  ZynVector Bases() override { return ZynVector(bases_, true); }
  ZynVector Members(bool, uint8_t filter) override {
    ZynVector listed(true);
    for (int32_t i = 0; i < members_.Count(); ++i)
      if (ZynKindPasses(filter, members_.At(i)->Kind())) listed.Append(members_.At(i));
    return listed;
  }
  ZynToplevel* FindMember(ZuAtom* name, bool caseInsensitive, bool, intptr_t,
                          uint8_t filter) override {
    for (int32_t i = 0; i < members_.Count(); ++i) {
      ZynBase* member = members_.At(i);
      if (ZynKindPasses(filter, member->Kind()) &&
          ZynNamesMatch(member->Name(), name, caseInsensitive)) {
        member->AddRef();
        return static_cast<ZynToplevel*>(member);
      }
    }
    return nullptr;
  }
  ZynFunction* Destructor() override {
    if (destructor_) destructor_->AddRef();
    return destructor_;
  }
  void Query5(ZuMixinId** out) override { *out = first_; }
  void Collect(std::vector<ZuMixinId*>& out, intptr_t key, intptr_t word) override {
    out.insert(out.end(), collected_.begin(), collected_.end());
    ZynClass::Collect(out, key, word);
  }
  void AcquireInstance(void*) override { ++acquired; }
  int32_t ReleaseInstance(void*) override { return ++released; }

  void AddBase(ZynClass* base) { bases_.Append(base); }
  // The class holds the member (a new object: the class takes it over).
  ZynToplevel* AddMember(ZynToplevel* member) {
    members_.Append(member);
    return member;
  }
  void SetDestructor(ZynFunction* destructor) { destructor_ = destructor; }

  ZuMixinId* first_ = nullptr;
  std::vector<ZuMixinId*> collected_;
  int acquired = 0;
  int released = 0;

private:
  ZynVector bases_{true};
  ZynVector members_{true};
  ZynFunction* destructor_ = nullptr;  // the test holds it
};

// A factory that makes its mixins with a function and counts its own end.
class TestFactory : public ZynMixinFactory {
public:
  TestFactory(std::function<ZuMixin*(ZuExtensible*)> make, int* ended)
      : make_(std::move(make)), ended_(ended) {}
  ~TestFactory() override {
    if (ended_) ++*ended_;
  }
  ZuMixin* Create(ZuExtensible* principal) override { return make_(principal); }

private:
  std::function<ZuMixin*(ZuExtensible*)> make_;
  int* ended_;
};

// A plain mixin that says who made it.
class TaggedMixin : public ZuMixin {
public:
  TaggedMixin(ZuExtensible* principal, std::string tag) : ZuMixin(principal), tag(std::move(tag)) {}
  std::string tag;
};

inline ZynDefaultMixin* DefaultMixinOf(ZynBroker* broker) {
  return reinterpret_cast<ZynDefaultMixin*>(broker->MixinContext());
}

// An adapter of a test object system, registered with the broker.
inline ZynSimpleAdapter* AddTestAdapter(ZynBroker* broker, const char* name, uint16_t system) {
  auto* adapter = new ZynSimpleAdapter(broker, ZuIntern(name), 0, 0);
  adapter->SetSystemId(system);
  broker->AddAdapter(adapter);
  return adapter;
}
