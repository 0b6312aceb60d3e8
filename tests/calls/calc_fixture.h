/*
 * Extends the calls fixture with a live test adapter and turns run-time errors into C++ exceptions
 * that a test can catch. Setup saves each global service before replacing it, and teardown puts
 * them back, so tests do not affect one another. Tests reach registry classes by name and compare
 * counts of live instances before and after their work.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zynfundamental.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbiobjectservices.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "tests/broker/adapterlib/zyncalcadapter.h"
#include "tests/calls/calls_fixture.h"

// The adapter "Calc" of the test adapter library, registered with the
// test's broker and on the search list, the object references' broker services
// installed, and run-time errors thrown as in a run.
class CalcTest : public CallsTest {
protected:
  // The base setup must come first, since it makes the broker and search list used here. The
  // engine services saved are therefore the base fixture's, and the copy changes only the throwing
  // hook, so its error recorder stays in place.
  void SetUp() override {
    CallsTest::SetUp();
    ZynVector registered(true);
    RegisterCalcAdapter(broker_.get(), &registered, 7);
    calc_ = static_cast<ZynAdapter*>(registered.At(0));
    // This reference is the fixture's own, given back in TearDown.
    calc_->AddRef();
    List()->Add(calc_, 0, 1);
    previousObjects_ = GetObjectRefServices();
    ZbiInstallObjectServices();
    previousEngine_ = ZuGetEngineServices();
    ZuEngineServices services = previousEngine_;
    services.throwRunTimeError = [](int32_t number) -> int32_t {
      throw ZuRunTimeErrorThrow{number};
    };
    ZuSetEngineServices(services);
    previousMode_ = SetEngineMode(EngineModeRun);
  }

  // Undoes SetUp in reverse; the base goes last because it deletes the search list.
  void TearDown() override {
    SetEngineMode(previousMode_);
    ZuSetEngineServices(previousEngine_);
    GetObjectRefServices() = previousObjects_;
    calc_->Release();
    CallsTest::TearDown();
  }

  // The class symbol of the registry class, bound.
  static BiSymbol* ClassSymbol(const char* name) { return GetClassByName(name, true, true); }
  static ZynClass* Class(const char* name) {
    BiSymbol* symbol = ClassSymbol(name);
    return symbol && symbol->registryBinding ? symbol->registryBinding->boundClass : nullptr;
  }

  // The run-time error the call raised, 0 for none.
  static int32_t RaisedBy(const std::function<void()>& call) {
    // Only the exception thrown by the hook from SetUp is caught; others pass through to the test
    // framework.
    try {
      call();
    } catch (const ZuRunTimeErrorThrow& thrown) {
      return thrown.number;
    }
    return 0;
  }

  int32_t LiveCounters() const {
    ZynToplevel* found =
        calc_->Lookup(ZuIntern("LiveCounters"), 0, -1, -1, 1, 1, ZbiFilterFunctions, nullptr);
    // Starts at -1 so that a call that writes nothing cannot pass for a count of zero.
    int32_t live = -1;
    uint32_t flags[1] = {0};
    delete ZynCallFunction(static_cast<ZynFunction*>(found), nullptr, nullptr, nullptr,
                           ZynBuiltInType(ZynSubSignedInt), &live, flags, 0, 0);
    ZynRelease(found);
    return live;
  }

  ZynAdapter* calc_ = nullptr;

private:
  ObjectRefServices previousObjects_{};
  ZuEngineServices previousEngine_{};
  int32_t previousMode_ = 0;
};
