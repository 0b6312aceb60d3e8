#pragma once
#include <cstdint>

#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"

// While it lives, the engine is in run mode and a run-time error raised
// through the engine services throws, as inside a run; the services and
// mode it found are put back when it goes.
class ThrowingRaise {
public:
  ThrowingRaise() {
    ZuEngineServices services = ZuGetEngineServices();
    services.throwRunTimeError = [](int32_t number) -> int32_t {
      throw ZuRunTimeErrorThrow{number};
    };
    previousServices_ = ZuSetEngineServices(services);
    previousMode_ = SetEngineMode(EngineModeRun);
  }
  ~ThrowingRaise() {
    SetEngineMode(previousMode_);
    ZuSetEngineServices(previousServices_);
  }
  ThrowingRaise(const ThrowingRaise&) = delete;
  ThrowingRaise& operator=(const ThrowingRaise&) = delete;

private:
  ZuEngineServices previousServices_{};
  int32_t previousMode_ = 0;
};
