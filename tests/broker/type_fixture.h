#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "broker/zyntype.h"
#include "broker/zyntyperegistry.h"
#include "platform/codepage.h"
#include "tests/broker/broker_fixture.h"

// A broker (and so a type registry with the built-in types) for a type
// test; the engine's code page is UTF-8 unless a test chooses another.
class TypeTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    // The process's broker, so that types find its registry.
    WriteFile("pelland.ini", "");
    broker_.reset(ZynBroker::Acquire());
    CodePageSelect("C.UTF-8");
  }
  void TearDown() override {
    CodePageSelect(nullptr);
    BrokerTest::TearDown();
  }

  static ZynType* Builtin(int32_t index) { return ZynBuiltInType(index); }
};

// Holds a use reference on a type made in a test and gives it back.
template <typename T>
class Held {
public:
  explicit Held(T* type) : type_(type) { type_->AddRef(); }
  ~Held() { type_->Release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return type_; }
  T* get() const { return type_; }

private:
  T* type_;
};

// The bytes of a value, for tables of cases.
template <typename T>
T ReadAs(const void* value) {
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}
