/*
 * Fills the one table of function pointers through which an adapter library creates and links the
 * broker's objects. A library typically interns a name, makes an adapter, members or coded classes
 * from it, hangs members on their owner, then adds the adapter to the broker and reports it. Every
 * maker except the one for arguments passes its new object through one helper that takes the
 * reference the library must later give back through release.
 */
#include "broker/zynlibrary.h"

#include "broker/zynargument.h"
#include "broker/zynbroker.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynconstant.h"
#include "broker/zynproperty.h"
#include "broker/zyntyperegistry.h"
#include "foundation/zuclass.h"

ZuClassDescriptor* ZynLibraryMember::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  // The slot is constant-initialised, so it is already null before any run-time initialiser runs.
  // The base's descriptor is passed as a function rather than as a finished pointer.
  return ZuEnsureClassDescriptor(descriptor, "ZynLibraryMember", &ZynToplevel::ClassDescriptor);
}

ZuClassDescriptor* ZynLibraryMember::GetClassDescriptor() const { return ClassDescriptor(); }

namespace {

// Takes the library's reference on a fresh object. A null from a failed allocation passes through,
// so the makers need no check of their own.
template <class Object>
Object* Held(Object* object) {
  if (object) object->AddRef();
  return object;
}

ZynSimpleAdapter* NewSimpleAdapter(ZynBroker* broker, ZuAtom* name, uint32_t flags,
                                   uint16_t buckets) {
  return Held(new ZynSimpleAdapter(broker, name, flags, buckets));
}

ZynToplevel* NewMember(ZuAtom* name, uint8_t kind, uint32_t flags, int32_t major,
                       int32_t minor, const char* externalName) {
  auto* member = new ZynLibraryMember(name, kind, flags, major, minor);
  if (member && externalName) member->SetExternalName(ZuWString(externalName));
  return Held(member);
}

ZynCodedFunction* NewCodedFunction(ZuAtom* name, ZynType* returnType, int32_t isMethod,
                                   int32_t hiddenSelf, uint32_t flags, void* entry,
                                   uint16_t callFlags) {
  // The table carries the two flags as integers; any non-zero value counts as true here.
  return Held(new ZynCodedFunction(name, returnType, isMethod != 0, hiddenSelf != 0, flags, entry,
                                   callFlags));
}

int32_t AddArgument(ZynCodedFunction* function, ZuAtom* name, ZynType* type, uint32_t flags) {
  // Checked before the argument is created, so a refused call leaves no object behind. The library
  // gets an index, not a reference, and has nothing to release.
  if (!function || !name || !type) return -1;
  return function->AddArgument(new ZynArgument(name, type, flags));
}

ZynToplevel* NewProperty(ZuAtom* name, ZynType* type, ZynFunction* getter, ZynFunction* setter,
                         uint32_t flags) {
  return Held(new ZynCodedProperty(name, type, getter, setter, flags));
}

ZynCodedClass* NewCodedClass(ZuAtom* name, ZynClass* base, ZynFunction* constructor,
                             ZynFunction* duplicator, ZynFunction* destructor, uint32_t flags,
                             int32_t major, int32_t minor) {
  return Held(new ZynCodedClass(name, base, constructor, duplicator, destructor, flags, major,
                                minor));
}

ZynToplevel* NewConstant(ZuAtom* name, ZynType* type, const void* value) {
  if (!ZynConstant::Fits(type) || !value) return nullptr;
  return Held(new ZynConstant(name, type, value));
}

const ZynLibraryServices kServices = {
    .intern = [](const char* name) { return ZuIntern(name); },
    .newSimpleAdapter = NewSimpleAdapter,
    .newMember = NewMember,
    .setSystemId = [](ZynToplevel* object, uint16_t system) { object->SetSystemId(system); },
    .addMember = [](ZynSimpleAdapter* adapter, ZynToplevel* member) { adapter->AddMember(member); },
    .addAdapter = [](ZynBroker* broker, ZynAdapter* adapter) { broker->AddAdapter(adapter); },
    .report = [](ZynVector* registered, ZynAdapter* adapter) {
      // A registration without a vector is allowed; the report is then dropped.
      if (registered) registered->Append(adapter);
    },
    .release = [](ZynBase* object) { ZynRelease(object); },
    .builtInType = ZynBuiltInType,
    .newCodedFunction = NewCodedFunction,
    .addArgument = AddArgument,
    .newProperty = NewProperty,
    .newCodedClass = NewCodedClass,
    .addClassMember = [](ZynCodedClass* cls, ZynToplevel* member) {
      return cls ? cls->AddMember(member) : -1;
    },
    .newConstant = NewConstant,
};

}  // namespace

// The same static table serves every caller, so the pointer needs no release.
const ZynLibraryServices* ZynBroker::LibraryServices() { return &kServices; }
