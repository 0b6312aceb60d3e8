/*
 * Calls a member on an object of a registry class. The object's cell is taken off the value stack,
 * the object's registry connection is found or made, the member is bound to a call record, and a
 * CallTarget built from that record goes to CallThroughPlan with the remaining cells. The
 * connection is kept in the ObjectRef, so later calls on the object reuse it.
 */
#include "calls/biregistrymembercall.h"

#include "broker/zynobjectbinding.h"
#include "calls/bicallbinding.h"
#include "calls/bicallbindings.h"
#include "calls/biextensionpart.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/bimemberbinding.h"
#include "calls/zbiclassobject.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym.h"
#include "symbols/callkinds.h"
#include "values/typecodes.h"

namespace {


// The use that the object's cell held, given up when the call ends (or
// fails).
class HeldObject {
public:
  // Adds no use of its own: it takes over the one the cell held, so the cell must be cleared
  // afterwards or the use would be given up twice.
  explicit HeldObject(ObjectRef* ref) : ref_(ref) {}
  ~HeldObject() {
    if (ref_) DropUseAtStatementEnd(ref_);
  }
  HeldObject(const HeldObject&) = delete;
  HeldObject& operator=(const HeldObject&) = delete;
  ObjectRef* Get() const { return ref_; }

private:
  ObjectRef* ref_;
};

// The name the registry knows the member by: an accessor's is its
// property's.
const char* MemberName(const BiSymbol* member) {
  // For an accessor whose parent is property Width, the result is "Width"; a member without a
  // property parent keeps its own name.
  const BiSymbol* parent = member->parent;
  return parent && parent->kind == kSymbolProperty ? parent->name : member->name;
}

}  // namespace

ZynObjectBinding* ObjectConnection(ObjectRef* ref) {
  if (ref->connection) return static_cast<ZynObjectBinding*>(ref->connection);
  ZynClass* cls = ZbiRegistryClassOf(ref->classDeclaration);
  if (!cls || !ref->handle) RaiseError(kObjectNotSet);
  auto* connection = new ZynObjectBinding(reinterpret_cast<void*>(ref->handle), cls);
  // Tested before the connection is stored, so a failed one is never kept in the object.
  if (!connection->Binding()) {
    delete connection;
    RaiseError(kObjectNotSet);
  }
  ref->connection = connection;
  return connection;
}

void CallRegistryMember(ThreadState* state, const int32_t* instruction, BiSymbol* member,
                        int32_t flag, int32_t n, const int32_t* typeWords, int32_t expected,
                        int32_t resultSize, ValueCell** top, bool nativeStackShort) {
  ValueCell* objectCell = *top - 1;
  HeldObject held(objectCell->object);
  objectCell->object = nullptr;
  --*top;
  ObjectRef* ref = held.Get();
  if (!ref || !ref->handle) RaiseError(kObjectNotSet);
  ZynObjectBinding* connection = ObjectConnection(ref);
  ZynObjectBinding* rebound = connection;
  CallCacheEntry* record = BindRegistryMember(member, ref->classDeclaration, expected, &rebound);
  // A binding that an extension made is the object's part of the
  // extension class from now on.
  ZynObjectBinding* binding = MemberConnection(ref, record, connection, rebound);
  if (!record) RaiseBindFailure(member);
  int32_t declared = record->resultType;
  // With flag 1, a declared Long is treated as no result, while a String stays a String. The
  // record keeps its own type.
  if (flag == 1 && (declared == kTypeInteger || declared == kTypeLong)) declared = kTypeNone;
  CallTarget target{};
  target.kind = kCallMember;
  target.symbol = member;
  target.name = MemberName(member);
  target.entry = record->entry;
  target.convention = record->callingState;
  target.declaredResult = declared;
  target.binding = record;
  target.procedureKind =
      record->accessorMode == kAccessorNone ? kFailureInProcedure : kFailureInAccessor;
  target.connection = binding;
  target.objectClass = ref->classDeclaration;
  target.nativeStackShort = nativeStackShort;
  // The object's cell is already popped, so n = 3 passes two arguments, and the last type word,
  // the object's, is left out.
  CallThroughPlan(state, instruction, target, n - 1, typeWords, expected, resultSize, top);
}
