// The constructors, destructors and descriptors of the declaration kinds
// below ZiDecl.
#include "engine/zidecl.h"
#include "foundation/zuclass.h"
#include "symbols/zitrace.h"
#include "values/typecodes.h"

namespace {

// Procedures of a class module are private to it.
int32_t ProcedurePublicFlag(const ZiDecl* parent) {
  const BiSymbol* symbol = parent ? parent->Symbol() : nullptr;
  // Gives 0 only under a module whose symbol has type code kTypeObject; no parent, a parent that
  // is no module, or a module without a symbol gives 1.
  return parent && parent->IsModule() && symbol && symbol->typeCode == kTypeObject ? 0 : 1;
}

}  // namespace

// The class name becomes the text that IsANamed tests, so renaming a class here also changes what
// IsModule and similar tests must ask for. The constinit pointer is NULL before any dynamic
// initialization runs, so a descriptor can be requested that early.
#define ZI_DECL_DESCRIPTOR(Class, Parent)                                                    \
  ZuClassDescriptor* Class::ClassDescriptor() {                                              \
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};                    \
    return ZuEnsureClassDescriptor(descriptor, #Class, &Parent::ClassDescriptor);            \
  }                                                                                          \
  ZuClassDescriptor* Class::GetClassDescriptor() const { return ClassDescriptor(); }

ZI_DECL_DESCRIPTOR(ZiContainerDecl, ZiDecl)
ZI_DECL_DESCRIPTOR(ZiScopeDecl, ZiContainerDecl)
ZI_DECL_DESCRIPTOR(ZiTypeDecl, ZiScopeDecl)
ZI_DECL_DESCRIPTOR(ZiClassDecl, ZiTypeDecl)
ZI_DECL_DESCRIPTOR(ZiProcedureDecl, ZiContainerDecl)
ZI_DECL_DESCRIPTOR(ZiPropertyDecl, ZiDecl)
ZI_DECL_DESCRIPTOR(ZiVariableDecl, ZiDecl)
ZI_DECL_DESCRIPTOR(ZiConstantDecl, ZiDecl)
ZI_DECL_DESCRIPTOR(ZiDirectiveDecl, ZiDecl)
ZI_DECL_DESCRIPTOR(ZiCodeDecl, ZiDecl)

#undef ZI_DECL_DESCRIPTOR

ZiContainerDecl::ZiContainerDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : ZiDecl(name, parent, isPublic) {}

// Derived destructor bodies have finished by now: types and procedures have already detached their
// children, while children of other containers still hold their symbols and may destroy them here.
ZiContainerDecl::~ZiContainerDecl() { DeleteAll(children_); }

void ZiContainerDecl::DetachSymbols(const ZuPtrArray& declarations) {
  for (int32_t i = 0; i < declarations.Count(); ++i) {
    auto* declaration = static_cast<ZiDecl*>(declarations.GetAt(i));
    BiSymbol* symbol = declaration->Symbol();
    if (symbol && symbol->decl == declaration) symbol->decl = nullptr;
    // With the symbol word NULL, DestroyOwnSymbol in the declaration's destructor returns at once
    // and leaves the borrowed symbol alone.
    declaration->SetSymbol(nullptr);
  }
}

void ZiContainerDecl::DeleteAll(ZuPtrArray& declarations) {
  for (int32_t i = declarations.Count() - 1; i >= 0; --i)
    delete static_cast<ZiDecl*>(declarations.GetAt(i));
  // Deleted entries stay in the array until this call, so a destructor run by the loop must not
  // walk it.
  declarations.RemoveAll();
}

ZiScopeDecl::ZiScopeDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : ZiContainerDecl(name, parent, isPublic) {}

// The scope's own declarations go before its children, which the base destructor deletes
// afterwards.
ZiScopeDecl::~ZiScopeDecl() { DeleteAll(scopeDeclarations_); }

ZiTypeDecl::ZiTypeDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : ZiScopeDecl(name, parent, isPublic) {}

ZiTypeDecl::~ZiTypeDecl() {
  // Must come before the type's symbol is destroyed, because DetachSymbols still writes to the
  // member symbols. The member objects themselves live until ~ZiContainerDecl.
  DetachSymbols(Children());
  DestroyOwnSymbol();
}

ZiClassDecl::ZiClassDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : ZiTypeDecl(name, parent, isPublic) {}

ZiClassDecl::~ZiClassDecl() {
  // The owned objects go first, while the class symbol and the member declarations still exist.
  for (int32_t i = ownedObjects_.Count() - 1; i >= 0; --i)
    delete static_cast<ZuObject*>(ownedObjects_.GetAt(i));
}

ZiProcedureDecl::ZiProcedureDecl(ZuString name, ZiDecl* parent)
    : ZiContainerDecl(name, parent, ProcedurePublicFlag(parent)) {}

ZiProcedureDecl::~ZiProcedureDecl() {
  // All three lists are detached before anything is deleted; otherwise ~ZiVariableDecl would
  // destroy parameter and local symbols that belong to the procedure's symbol.
  DetachSymbols(parameters_);
  DetachSymbols(locals_);
  DetachSymbols(Children());
  DeleteAll(locals_);
  DeleteAll(parameters_);
  DestroyOwnSymbol();
}

ZiPropertyDecl::ZiPropertyDecl(ZuString name, ZiDecl* parent) : ZiDecl(name, parent, 1) {}

ZiPropertyDecl::~ZiPropertyDecl() {
  TraceNotImplemented("ZiPropertyDecl::~ZiPropertyDecl", __LINE__, "zidecl");
  DestroyOwnSymbol();
}

ZiVariableDecl::ZiVariableDecl(ZuString name, ZiDecl* parent) : ZiDecl(name, parent, 0) {}

// For a parameter or local the owner has already detached the symbol, so this does nothing; a
// module-level variable takes its symbol with it.
ZiVariableDecl::~ZiVariableDecl() { DestroyOwnSymbol(); }

ZiConstantDecl::ZiConstantDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : ZiDecl(name, parent, isPublic) {}

ZiConstantDecl::~ZiConstantDecl() { DestroyOwnSymbol(); }

ZiDirectiveDecl::ZiDirectiveDecl(ZuString name, ZiDecl* parent) : ZiDecl(name, parent, 0) {}

ZiDirectiveDecl::~ZiDirectiveDecl() { DestroyOwnSymbol(); }

// The result type is stored as given; MakeDeclaration has already turned kTypeString into
// kTypeCString.
ZiCodeDecl::ZiCodeDecl(ZuString name, ZiDecl* parent, int32_t resultType)
    : ZiDecl(name, parent, 0), resultType_(resultType) {}

// The leaf destructors make this call themselves because ~ZiDecl only unlinks the symbol and does
// not destroy it.
ZiCodeDecl::~ZiCodeDecl() { DestroyOwnSymbol(); }
