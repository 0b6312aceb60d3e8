/*
 * Implements what all declaration kinds share: the two-way link with a symbol, the activation flag
 * and the walk up the parent chain. Declaration and symbol can each outlive the other, so a back
 * pointer is cleared only while it still names this declaration.
 */
#include "engine/zidecl.h"

#include "engine/zihosthooks.h"
#include "engine/ziusers.h"
#include "engine/zwbi_scope.h"
#include "foundation/zuclass.h"
#include "foundation/zumsgbox.h"
#include "symbols/zitrace.h"

ZiDecl::ZiDecl(ZuString name, ZiDecl* parent, int32_t isPublic)
    : name_(name), parent_(parent), public_(isPublic) {}

ZiDecl::~ZiDecl() {
  if (symbol_ && symbol_->decl == this) symbol_->decl = nullptr;
}

void ZiDecl::DestroyOwnSymbol() {
  BiSymbol* symbol = symbol_;
  if (!symbol) return;
  // Both directions are cut before the symbol is destroyed; ~ZiDecl, which runs later, then finds
  // NULL and does not touch the dead symbol.
  symbol_ = nullptr;
  if (symbol->decl == this) symbol->decl = nullptr;
  DestroyDeclarationSymbol(symbol);
}

ZuClassDescriptor* ZiDecl::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiDecl", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiDecl::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZiDecl::SetActive(ZiDecl* cause, int32_t on) {
  if (active_ == 0 && on != 0) {
    // The flag is still 0 while the users are visited and the hook runs. A change from 1 to 2
    // skips both and only stores 2.
    if (cause && symbol_) VisitUsers(symbol_);
    if (ZiActivationHook hook = GetActivationHook()) hook(this);
  }
  active_ = on;
  return on;
}

int32_t ZiDecl::SaveState() {
  TraceNotImplemented("ZiDecl::SaveState", __LINE__, "zidecl");
  return 0;
}

int32_t ZiDecl::RestoreState() {
  TraceNotImplemented("ZiDecl::RestoreState", __LINE__, "zidecl");
  return 0;
}

int32_t ZiDecl::Archive(ZuPtrArray&, int32_t) {
  ZuReportFatal("ZiDecl::Archive: Should not get called");
}

ZiContainerDecl* ZiDecl::FindModule(bool includeSelf) {
  for (ZiDecl* d = includeSelf ? this : parent_; d; d = d->parent_)
    if (d->IsModule()) return static_cast<ZiContainerDecl*>(d);
  return nullptr;
}

ZiContainerDecl* ZiDecl::FindProgram() {
  for (ZiDecl* d = this; d; d = d->parent_)
    if (d->IsProgram()) return static_cast<ZiContainerDecl*>(d);
  return nullptr;
}

void DetachDeclarationSymbol(ZiDecl* declaration) {
  if (declaration) declaration->SetSymbol(nullptr);
}
