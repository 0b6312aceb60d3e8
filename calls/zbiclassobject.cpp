// The class object of a registry class: construction, copying,
// destruction, hand-back and property access through the broker.
#include "calls/zbiclassobject.h"

#include <array>
#include <vector>

#include "broker/zynargument.h"
#include "broker/zynbroker.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zynobjectbinding.h"
#include "broker/zynproperty.h"
#include "broker/zyntype.h"
#include "broker/zynvector.h"
#include "calls/bicallfailure.h"
#include "calls/zbiheld.h"
#include "calls/zbiregistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bibaseclass.h"
#include "symbols/biobjectref.h"

namespace {

// Procedure kinds of the run-time error of a failed call.
constexpr int32_t kKindConstructor = 1;
constexpr int32_t kKindDestructor = 2;
constexpr int32_t kKindDuplicator = 3;
constexpr int32_t kKindProperty = 5;

// A lookup through this mask can return members that are not coded properties, so its users check
// the class descriptor of what they get.
constexpr uint8_t kPropertyFilter = 0x4F;
// Arguments with one of these flags are not matched to a value of the caller: property calls pass
// over them when they pair values with arguments.
constexpr uint32_t kInvisibleArgument = ZynArgHidden | ZynArgStaticValue | ZynArgWithoutValue;

// A value of any registry type the interpreter reads or writes.
using ValueBuffer = std::array<uint64_t, 2>;

// An unnamed object gives an empty text rather than null, so the result can go straight into a
// lookup or an error message.
const char* NameOf(ZynBase* object) { return object->Name() ? object->Name()->Text() : ""; }

// Calls the function with one flags word per source and the result.
ZynException* Call(ZynFunction* function, const ZynObjectBinding* self, const ZynVector* types,
                   void* const* values, ZynType* returnType, void* returnSlot) {
  // Without types the vector still holds one zero word, the result's; two sources make it three
  // words.
  std::vector<uint32_t> flags((types ? types->Count() : 0) + 1, 0);
  return ZynCallFunction(function, self, types, values, returnType, returnSlot, flags.data(), 0, 0);
}

ZynCodedProperty* FindProperty(ZynClass* cls, const char* name) {
  // The reference found passes to the caller, which has to release it. A member of that name that
  // is no coded property is released here and counts as not found.
  ZynToplevel* member = cls->FindMember(ZuIntern(name), true, true, 0, kPropertyFilter);
  if (member && member->IsA(ZynCodedProperty::ClassDescriptor()))
    return static_cast<ZynCodedProperty*>(member);
  ZynRelease(member);
  return nullptr;
}

// Whether two names are one, without regard to case.
bool SameName(ZuAtom* a, ZuAtom* b) { return a && b && ZynNamesMatch(a, b, 1); }

// The constructor arguments a copy takes from the instance's properties.
bool TakesProperty(ZynArgument* argument) {
  // Computed and hidden arguments are left out of the call. A static-value argument takes part
  // only when it has a name to look a property up by; without one it is left out too.
  const uint32_t flags = argument->Flags();
  if (flags & (ZynArgComputed | ZynArgHidden)) return false;
  const bool named = argument->Name() && *argument->Name()->Text();
  return named || !(flags & ZynArgStaticValue);
}

// Copies every read-write property that no constructor argument took
// from the instance to the copy; a property that fails is left as made.
void CopyRemainingProperties(ZynClass* cls, const ZynVector& arguments, void* instance,
                             void* copy) {
  // The same instance is read and the copy written, one property at a time, after the constructor
  // has run. Names are compared without regard to case, so an argument "width" keeps the property
  // "Width" from being written a second time.
  ZynVector properties = cls->Members(true, kPropertyFilter);
  for (int32_t i = 0; i < properties.Count(); ++i) {
    ZynBase* property = properties.At(i);
    bool taken = false;
    for (int32_t k = 0; k < arguments.Count() && !taken; ++k)
      taken = SameName(property->Name(), arguments.At(k)->Name());
    if (taken || !property->IsA(ZynCodedProperty::ClassDescriptor())) continue;
    auto* coded = static_cast<ZynCodedProperty*>(property);
    ZbiHeld<ZynFunction> getter(coded->Getter());
    ZbiHeld<ZynFunction> setter(coded->Setter());
    // A property with only one accessor cannot be carried over: it needs the getter on the
    // instance and the setter on the copy.
    if (!getter || !setter) continue;
    ValueBuffer value{};
    const char* name = NameOf(property);
    // Both calls are quiet, and the write happens only after a successful read, so a failed getter
    // never puts the empty buffer into the copy.
    if (ZwCallClassObjectProperty(cls, name, instance, &value, nullptr, false, true) == 0)
      ZwCallClassObjectProperty(cls, name, copy, &value, nullptr, true, true);
  }
}

// A copy made by the constructor from the instance's properties.
void* CopyThroughConstructor(ZynClass* cls, void* instance) {
  // Used when the class has no duplicator. Each argument that takes a property is read from the
  // instance by name, the constructor makes the new instance from these values, and the remaining
  // properties follow.
  ZbiHeld<ZynFunction> constructor(cls->Constructor());
  if (!constructor) {
    RaiseError(kCannotLoadOrUnload);
    return nullptr;
  }
  ZynVector arguments = constructor->Arguments();
  // Sized for all arguments before the loop, because values keeps pointers into it and a growing
  // vector would move them. With three arguments of which the second is hidden, values holds the
  // addresses of buffers 0 and 2, and types has two entries.
  std::vector<ValueBuffer> buffers(arguments.Count());
  std::vector<void*> values;
  ZynVector types(false);
  for (int32_t k = 0; k < arguments.Count(); ++k) {
    auto* argument = static_cast<ZynArgument*>(arguments.At(k));
    if (!TakesProperty(argument)) continue;
    // The read is quiet, so the accessor's own error is dropped and the caller sees 361 instead.
    // No instance has been made at this point, so there is nothing to undo.
    if (ZwCallClassObjectProperty(cls, NameOf(argument), instance, &buffers[k], nullptr, false,
                                  true) != 0) {
      RaiseError(kCannotLoadOrUnload);
      return nullptr;
    }
    values.push_back(&buffers[k]);
    types.Append(argument->Type());
  }
  // The count is that of the collected types, not of the constructor's arguments, since some may
  // have been passed over.
  void* copy = ZwCallClassObjectConstructor(cls, values.data(), &types, types.Count());
  if (copy) CopyRemainingProperties(cls, arguments, instance, copy);
  return copy;
}

// The symbol itself when it comes from the registry, else its first base
// that does.
BiSymbol* RegistryClassSymbol(BiSymbol* classSymbol) {
  // A null symbol comes back as null. Otherwise only the class's own list of bases is walked, in
  // order, and the walk ends at the first entry without a base class.
  if (!classSymbol || (classSymbol->flags & kFlagExternal)) return classSymbol;
  for (BaseClassEntry* entry = classSymbol->bases; entry && entry->baseClass; entry = entry->next)
    if (entry->baseClass->flags & kFlagExternal) return entry->baseClass;
  return nullptr;
}

bool IsVisible(ZynBase* argument) { return !(argument->Flags() & kInvisibleArgument); }

}  // namespace

void* ZwCallClassObjectConstructor(ZynClass* cls, void* const* values, const ZynVector* types,
                                   int32_t count) {
  ZbiHeld<ZynFunction> constructor(cls->Constructor());
  if (!constructor) {
    RaiseError(kCannotLoadOrUnload);
    return nullptr;
  }
  void* instance = nullptr;
  // With a count of 0 neither types nor values are passed on, whatever the caller gave. The new
  // instance is written into the local through the return slot.
  ZynException* failure = Call(constructor.get(), nullptr, count > 0 ? types : nullptr,
                               count > 0 ? values : nullptr, constructor->Type(), &instance);
  if (failure) RaiseCallFailure(failure, kKindConstructor, NameOf(cls));
  return instance;
}

void* ZwCallClassObjectDuplicator(ZynClass* cls, void* instance) {
  ZbiHeld<ZynFunction> duplicator(cls->Duplicator());
  // The fallback raises its own errors, so the caller need not know which way the copy was made.
  if (!duplicator) return CopyThroughConstructor(cls, instance);
  const ZynObjectBinding self(instance, cls);
  void* copy = nullptr;
  ZynException* failure = Call(duplicator.get(), &self, nullptr, nullptr, duplicator->Type(), &copy);
  if (failure) RaiseCallFailure(failure, kKindDuplicator, NameOf(cls));
  return copy;
}

void ZwCallClassObjectDestructor(ZynClass* cls, void* instance) {
  ZbiHeld<ZynFunction> destructor(cls->Destructor());
  if (!destructor) {
    RaiseError(kCannotLoadOrUnload);
    return;
  }
  // The binding keeps the instance: the destructor itself ends it.
  const ZynObjectBinding self(instance, cls);
  // The destructor has no result, so neither a return type nor a slot is given.
  ZynException* failure = Call(destructor.get(), &self, nullptr, nullptr, nullptr, nullptr);
  if (failure) RaiseCallFailure(failure, kKindDestructor, NameOf(cls));
}

int32_t ZwCallClassObjectRelease(ZynClass* cls, void* instance) {
  return cls->ReleaseInstance(instance);
}

int32_t ZwCallClassObjectProperty(ZynClass* cls, const char* name, void* instance, void* value,
                                  void* index, bool set, bool quiet) {
  // Shared by reads and writes: the accessor is chosen by set, the caller's value and index are
  // paired with its visible arguments, and the instance travels in the binding.
  ZbiHeld<ZynCodedProperty> property(FindProperty(cls, name));
  if (!property) {
    if (!quiet) RaiseError(kMethodNotFound);
    return -1;
  }
  ZbiHeld<ZynFunction> accessor(set ? property->Setter() : property->Getter());
  // This raises nothing even when quiet is false, so the caller has to check the result to notice
  // a missing accessor.
  if (!accessor) return -1;
  // The arguments the caller gives: the index first when there are two, or
  // when a read takes one.
  ZynVector arguments = accessor->Arguments();
  std::vector<ZynArgument*> visible;
  // Starts at 1: the first argument is the instance, which the call gets through self and not as a
  // value.
  for (int32_t k = 1; k < arguments.Count(); ++k)
    if (IsVisible(arguments.At(k))) visible.push_back(static_cast<ZynArgument*>(arguments.At(k)));
  std::vector<void*> values;
  ZynVector types(false);
  // A plain write sees one visible argument and passes the value; an indexed write sees two and
  // passes index, then value. A plain read sees none, and an indexed read passes the index alone.
  if (visible.size() >= 2) {
    values = {index, value};
  } else if (visible.size() == 1) {
    values = {set ? value : index};
  }
  // Types are taken per value given, which keeps both lists the same length as the call requires.
  for (size_t k = 0; k < values.size(); ++k) types.Append(visible[k]->Type());
  const ZynObjectBinding self(instance, cls);
  ZynException* failure = Call(accessor.get(), &self, &types, values.data(),
                               set ? nullptr : accessor->Type(), set ? nullptr : value);
  if (!failure) return 0;
  // A quiet caller never sees the exception, so it is deleted here; otherwise it goes to
  // RaiseCallFailure.
  if (quiet) {
    delete failure;
    return -1;
  }
  RaiseCallFailure(failure, kKindProperty, name);
}

RegistryBinding* ZbiRegistryBindingOf(BiSymbol* classSymbol) {
  BiSymbol* registry = RegistryClassSymbol(classSymbol);
  if (!registry) return nullptr;
  // Binding comes before the field is read, because the symbol may not have been bound yet. The
  // result can still be null, which callers check.
  ZbiBindClassSymbol(registry);
  return registry->registryBinding;
}

ZynClass* ZbiRegistryClassOf(BiSymbol* classSymbol) {
  RegistryBinding* binding = ZbiRegistryBindingOf(classSymbol);
  return binding ? binding->boundClass : nullptr;
}

uintptr_t ZbiConstructRegistryInstance(BiSymbol* classSymbol) {
  ZynClass* cls = ZbiRegistryClassOf(classSymbol);
  // No registry class means no instance and handle 0, without an error raised here.
  if (!cls) return 0;
  return reinterpret_cast<uintptr_t>(ZwCallClassObjectConstructor(cls, nullptr, nullptr, 0));
}

void ZbiDestroyRegistryInstance(ObjectRef* ref) {
  ZynClass* cls = ZbiRegistryClassOf(ref->classDeclaration);
  // Checked before anything is let go, so the reference keeps its sinks when no class can be
  // found.
  if (!cls) {
    RaiseError(kCannotLoadOrUnload);
    return;
  }
  // The instance's event sources let go of its sinks while it still lives.
  ReleaseObjectAux(ref);
  ZwCallClassObjectDestructor(cls, reinterpret_cast<void*>(ref->handle));
}

void ZbiReturnRegistryInstance(ObjectRef* ref) {
  // The class's answer is ignored, and a reference without a registry class is passed over
  // silently, unlike in the destroying call.
  if (ZynClass* cls = ZbiRegistryClassOf(ref->classDeclaration))
    ZwCallClassObjectRelease(cls, reinterpret_cast<void*>(ref->handle));
}
