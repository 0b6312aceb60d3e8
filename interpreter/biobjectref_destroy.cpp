#include <vector>

#include "foundation/zualloc.h"
#include "interpreter/bievobject.h"
#include "interpreter/bithread.h"
#include "symbols/bibaseclass.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/bivalue.h"

namespace {

// The destructor runs as a method of the object, the reference its "Me".
void RunDestructor(ObjectRef* ref, BiSymbol* destructor) {
  ObjectRef* me = ref;
  void* arguments[] = {&me};
  ExecuteProcedure(destructor, arguments, nullptr, nullptr, nullptr, nullptr, false);
}

ObjectRefServices g_services = [] {
  ObjectRefServices services;
  services.dispatchDelete = RunDestructor;
  return services;
}();

// Holds the object alive and marked while its destructor runs, however the
// destructor ends.
class DestructorGuard {
public:
  explicit DestructorGuard(ObjectRef* ref) : ref_(ref) {
    ObjectRefAddUse(ref_);
    ObjectRefAddUse(ref_);
    ref_->count |= ObjectRefDestroying;
  }
  ~DestructorGuard() {
    ref_->count &= ~ObjectRefDestroying;
    ObjectRefDropUse(ref_);
    ObjectRefDropUse(ref_);
  }
  DestructorGuard(const DestructorGuard&) = delete;
  DestructorGuard& operator=(const DestructorGuard&) = delete;

private:
  ObjectRef* ref_;
};

// The members at their offsets, then the base parts, whose references the
// instance holds and which go, counting their own uses again, as an Object
// member's reference would.
void ClearInstance(BiSymbol* classSymbol, char* instance) {
  for (BiSymbol* member = classSymbol->kindWords.type.memberVariables; member;
       member = member->sibling)
    ClearValue(member, instance + member->kindWords.variable.offset, member);
  for (BaseClassEntry* entry = classSymbol->bases; entry; entry = entry->next) {
    if (IsObjectType(entry->baseClass)) continue;
    auto* slot = reinterpret_cast<ObjectRef**>(instance + entry->offset);
    if (*slot) DetachBasePart(*slot);
    ReleaseObjectValue(entry->baseClass, slot, nullptr);
  }
}

// Destructions nest: an object's destructor and members release the objects
// they hold. Near the end of the native stack the next destruction waits on
// this list, and the outermost one carries out the waiting ones after its
// own, so that a long chain of objects goes one by one instead of
// overflowing the stack.
struct DeferredDestructions {
  std::vector<ObjectRef*> waiting;
  int32_t depth = 0;  // destructions under way
};
DeferredDestructions g_deferred;

class DestroyNesting {
public:
  DestroyNesting() { ++g_deferred.depth; }
  ~DestroyNesting() { --g_deferred.depth; }
  DestroyNesting(const DestroyNesting&) = delete;
  DestroyNesting& operator=(const DestroyNesting&) = delete;
};

void DestroyNow(ObjectRef* ref) {
  BiSymbol* classSymbol = ref->classDeclaration;
  if (classSymbol && ref->handle) {
    BiSymbol* destructor = classSymbol->kindWords.type.destructor;
    if (destructor && !(ref->count & ObjectRefDeleteRan)) {
      const uint32_t usesBefore = ObjectRefUses(ref);
      ref->count |= ObjectRefDeleteRan;
      {
        DestructorGuard guard(ref);
        if (auto dispatch = g_services.dispatchDelete) dispatch(ref, destructor);
      }
      // Brought back to life by its own destructor: someone holds it again.
      if (ObjectRefUses(ref) > usesBefore) return;
    }
    auto* instance = reinterpret_cast<char*>(ref->handle);
    ClearInstance(classSymbol, instance);
    ZuFree(instance);
  }
  // A form's record stays, empty, with the variables that still hold it.
  ReleaseObjectRef(ref, classSymbol && IsFormClass(classSymbol) && ObjectRefUses(ref) > 0);
}

}  // namespace

ObjectRefServices& GetObjectRefServices() { return g_services; }

void DropHeldObjectUse(ObjectRef* ref) {
  ObjectRefDropUse(ref);
  if (ObjectRefUses(ref) == 0 && (!ref->handle || IsBasicClass(ref->classDeclaration)))
    DestroyObjectInstance(ref);
}

void DestroyObjectInstance(ObjectRef* ref) {
  // A base part goes with its whole object.
  ref = CountingRecord(ref);
  if (g_deferred.depth > 0 && CheckNativeStack(false)) {
    g_deferred.waiting.push_back(ref);
    return;
  }
  {
    DestroyNesting nesting;
    DestroyNow(ref);
  }
  if (g_deferred.depth > 0) return;
  while (!g_deferred.waiting.empty()) {
    ObjectRef* next = g_deferred.waiting.back();
    g_deferred.waiting.pop_back();
    DestroyNesting nesting;
    DestroyNow(next);
  }
}
