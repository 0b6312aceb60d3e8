#pragma once
#include <cstdint>

#include "foundation/zumixin.h"

class ZynClass;
class ZynMixinBinding;
struct ZynExposure;

// Stored with an exposure for adapter libraries; nothing in the program
// calls it.
using ZynExposureCallback = void (*)(intptr_t key);

// A native instance that exposures stand for, with its class.
struct ZynExposedInstance {
  void* instance;
  ZynClass* cls;           // use reference, or none
  ZynExposure* exposures;  // newest first
};

// A key that stands for a native instance in another object system: for
// the interpreter, the address of an object-reference record; for a proxy
// made by an Exposure mixin, the proxy.
struct ZynExposure {
  intptr_t key;
  ZynExposureCallback callback;
  ZynExposure* next;  // the next exposure of the same instance
  ZynExposedInstance* exposed;
  ZynClass* keyClass;  // the class of the key as an instance, or none; use reference
};

// The mixin "ZU:Pellandrix.Mixin.Exposure" of an adapter: makes the proxy
// through which its object system reaches an instance of another one.
class ZynExposureMixin : public ZuMixin {
public:
  // A proxy of the adapter's object system for the instance of the class,
  // made with the binding (none allowed) and the word; its class goes to
  // *proxyClass. The proxy comes with the hold that its class's
  // ReleaseInstance gives back. None on failure.
  virtual void* CreateProxy(void* instance, ZynClass* cls, ZynMixinBinding* binding,
                            intptr_t word, ZynClass** proxyClass) = 0;
};
