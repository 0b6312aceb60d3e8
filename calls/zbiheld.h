#pragma once
#include <memory>

#include "broker/zynbase.h"

// One use reference on a broker object, released when the holder goes
// (also when a run-time error leaves the scope).
struct ZbiReleaseBroker {
  void operator()(ZynBase* object) const { ZynRelease(object); }
};
template <class T>
using ZbiHeld = std::unique_ptr<T, ZbiReleaseBroker>;
