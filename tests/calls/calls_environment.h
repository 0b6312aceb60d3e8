#pragma once
#include <gtest/gtest.h>

#include "broker/zynbroker.h"
#include "calls/zbiinterptypes.h"

// The process's broker and the interpreter's shared registry structures,
// made before the tests count live allocator blocks: they live for the
// process.
class CallsEnvironment : public testing::Environment {
public:
  void SetUp() override {
    ZynBroker::Acquire();
    ZbiCurrencyType();
    ZbiBiStringType();
  }
};

inline testing::Environment* const g_callsEnvironment =
    testing::AddGlobalTestEnvironment(new CallsEnvironment);
