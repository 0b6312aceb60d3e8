// The adapter "Calc" of the test adapter library:
// - functions: Add(a, b), Scale(x As Double, factor As Float) As Double,
//   Divide(a, b, remainder out) (the quotient), Sum(count, ...) (variadic:
//   it reads count 32-bit integers after the count, so a caller passes
//   Longs or Integers there, never a Variant or a Double),
//   LiveCounters() (how many counters exist), ValueOf(counter) (its value,
//   -1 for none), NewCounter(Value) and NewTally(Value), which make
//   instances of the classes, and ConnectedSinks() (how many event sinks
//   are connected to counters);
// - the class Counter: constructor Counter(Value), duplicator, destructor,
//   the default property Value (getter and setter), the method Add(n),
//   which adds n and answers the new value, and the method Plus(n), which
//   answers a new Counter of the value plus n, and the method Step(n),
//   which adds n and answers the counter itself;
// - the class Tally, derived from Counter, with its own constructor and
//   destructor and no duplicator (so a copy goes through its constructor);
// - the constant Limit (SignedInt 100) and the constant Origin, a Counter
//   of the value 42 that is not counted among the live ones and is never
//   destroyed;
// - the events of zyncalcevents.h, raised when a counter's value changes.
#include "tests/broker/adapterlib/zyncalcadapter.h"

#include <cstdarg>
#include <string>

#include "broker/zynadapter.h"
#include "broker/zynargument.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zyncodeword.h"
#include "broker/zynfundamental.h"
#include "broker/zynlibrary.h"
#include "broker/zyntyperegistry.h"
#include "tests/broker/adapterlib/zyncalcevents.h"

namespace {

struct Counter {
  int32_t value;
};

int32_t liveCounters = 0;
// The counter of the constant Origin.
Counter origin{42};

int32_t Add(int32_t a, int32_t b) { return a + b; }
double Scale(double x, float factor) { return x * factor; }
int32_t Divide(int32_t a, int32_t b, int32_t* remainder) {
  if (b == 0) return 0;
  *remainder = a % b;
  return a / b;
}
int32_t Sum(int32_t count, ...) {
  va_list arguments;
  va_start(arguments, count);
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += va_arg(arguments, int32_t);
  va_end(arguments);
  return sum;
}
int32_t LiveCounters() { return liveCounters; }
int32_t ValueOf(const Counter* counter) { return counter ? counter->value : -1; }

Counter* CounterNew(int32_t value) {
  ++liveCounters;
  return new Counter{value};
}
Counter* CounterCopy(Counter* self) { return CounterNew(self->value); }
void CounterFree(Counter* self) {
  if (self == &origin) return;
  --liveCounters;
  delete self;
}
int32_t CounterGet(Counter* self) { return self->value; }
void CounterSet(Counter* self, int32_t value) {
  self->value = value;
  RaiseCounterChanged(self, value);
}
Counter* CounterPlus(Counter* self, int32_t n) { return CounterNew(self->value + n); }
Counter* CounterStep(Counter* self, int32_t n) {
  CounterSet(self, self->value + n);
  return self;
}
int32_t CounterAdd(Counter* self, int32_t n) {
  self->value += n;
  RaiseCounterChanged(self, self->value);
  return self->value;
}

template <class Native>
void* Entry(Native* native) {
  return reinterpret_cast<void*>(native);
}

// Builds the objects of the adapter through the broker's services.
class CalcBuilder {
public:
  explicit CalcBuilder(const ZynLibraryServices* services) : s_(services) {}

  ZynType* Int() const { return s_->builtInType(ZynSubSignedInt); }
  ZynType* Object() const { return s_->builtInType(ZynIndexObjectReference); }

  // A function (a method on its instance, first argument hidden) with
  // arguments of the type and flags given.
  ZynCodedFunction* Function(const char* name, ZynType* result, void* entry, bool method,
                             uint32_t flags = 0) const {
    return s_->newCodedFunction(s_->intern(name), result, method ? 1 : 0, method ? 1 : 0, flags,
                                entry, method ? ZynCallInstanceFirst : 0);
  }
  ZynCodedFunction* With(ZynCodedFunction* function, const char* name, ZynType* type,
                         uint32_t flags = 0) const {
    s_->addArgument(function, s_->intern(name), type, flags);
    return function;
  }
  void Publish(ZynSimpleAdapter* adapter, ZynToplevel* member, uint16_t system) const {
    s_->setSystemId(member, system);
    s_->addMember(adapter, member);
    s_->release(member);
  }
  void AddTo(ZynCodedClass* cls, ZynToplevel* member) const {
    s_->addClassMember(cls, member);
    s_->release(member);
  }
  // The class with a constructor of one argument "Value", a destructor and
  // the duplicator when asked for.
  ZynCodedClass* Class(const char* name, ZynClass* base, bool duplicator) const {
    ZynCodedFunction* make =
        With(Function(name, Object(), Entry(&CounterNew), false), "Value", Int());
    ZynCodedFunction* copy =
        duplicator ? Function("Copy", Object(), Entry(&CounterCopy), true)
                   : nullptr;
    ZynCodedFunction* destroy =
        Function("Free", nullptr, Entry(&CounterFree), true);
    ZynCodedClass* cls = s_->newCodedClass(s_->intern(name), base, make, copy, destroy, 0, 1, 0);
    for (ZynCodedFunction* function : {make, copy, destroy})
      if (function) s_->release(function);
    return cls;
  }

private:
  const ZynLibraryServices* s_;
};

void AddFunctions(const CalcBuilder& b, const ZynLibraryServices* s, ZynSimpleAdapter* calc,
                  uint16_t system) {
  ZynType* const i32 = b.Int();
  ZynType* const f64 = s->builtInType(ZynSubDouble);
  ZynType* const f32 = s->builtInType(ZynSubFloat);
  b.Publish(calc, b.With(b.With(b.Function("Add", i32, Entry(&Add), false), "a", i32), "b", i32),
            system);
  b.Publish(calc,
            b.With(b.With(b.Function("Scale", f64, Entry(&Scale), false), "x", f64), "factor",
                   f32),
            system);
  ZynCodedFunction* divide = b.Function("Divide", i32, Entry(&Divide), false);
  b.With(b.With(divide, "a", i32), "b", i32);
  b.Publish(calc, b.With(divide, "remainder", i32, ZynArgOut | ZynArgViaPointer), system);
  b.Publish(calc,
            b.With(b.Function("Sum", i32, Entry(&Sum), false, ZynFunctionVariadic), "count", i32),
            system);
  b.Publish(calc, b.Function("LiveCounters", i32, Entry(&LiveCounters), false), system);
  b.Publish(calc, b.With(b.Function("ValueOf", i32, Entry(&ValueOf), false), "counter", b.Object()),
            system);
  b.Publish(calc, b.Function("ConnectedSinks", i32, Entry(&CalcConnectedSinks), false), system);
}

void AddClasses(const CalcBuilder& b, const ZynLibraryServices* s, ZynSimpleAdapter* calc,
                uint16_t system) {
  ZynType* const i32 = b.Int();
  ZynCodedClass* counter = b.Class("Counter", nullptr, true);
  ZynCodedFunction* get = b.Function("GetValue", i32, Entry(&CounterGet), true);
  ZynCodedFunction* set = b.With(b.Function("SetValue", nullptr, Entry(&CounterSet), true),
                                 "value", i32);
  b.AddTo(counter, s->newProperty(s->intern("Value"), i32, get, set, ZynPropertyDefault));
  s->release(get);
  s->release(set);
  b.AddTo(counter, b.With(b.Function("Add", i32, Entry(&CounterAdd), true), "n", i32));
  b.AddTo(counter,
          b.With(b.Function("Plus", counter->Type(), Entry(&CounterPlus), true), "n", i32));
  b.AddTo(counter,
          b.With(b.Function("Step", counter->Type(), Entry(&CounterStep), true), "n", i32));

  // Published before Tally takes it as its base, so that the adapter is
  // its parent; the adapter keeps it.
  b.Publish(calc, counter, system);
  AddCalcEvents(s, calc, counter, system);
  ZynCodedClass* tally = b.Class("Tally", counter, false);
  // Free functions that hand out new instances of the classes.
  for (ZynClass* cls : {static_cast<ZynClass*>(counter), static_cast<ZynClass*>(tally)}) {
    const std::string name = std::string("New") + cls->Name()->Text();
    b.Publish(calc, b.With(b.Function(name.c_str(), cls->Type(), Entry(&CounterNew), false),
                           "Value", i32),
              system);
  }
  b.Publish(calc, tally, system);
  Counter* handle = &origin;
  b.Publish(calc, s->newConstant(s->intern("Origin"), counter->Type(), &handle), system);
}

}  // namespace

void RegisterCalcAdapter(ZynBroker* broker, ZynVector* registered, uint16_t system) {
  const ZynLibraryServices* services = broker->LibraryServices();
  const CalcBuilder builder(services);
  ZynSimpleAdapter* calc = services->newSimpleAdapter(broker, services->intern("Calc"), 0, 0);
  services->setSystemId(calc, system);
  AddFunctions(builder, services, calc, system);
  AddClasses(builder, services, calc, system);
  const int32_t limit = 100;
  builder.Publish(calc, services->newConstant(services->intern("Limit"), builder.Int(), &limit),
                  system);
  services->addAdapter(broker, calc);
  services->report(registered, calc);
  services->release(calc);
}
