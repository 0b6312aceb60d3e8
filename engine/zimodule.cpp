/*
 * Ties the lifetime of a module declaration to its symbol in the engine and answers whether a
 * module name is still free. The destructor clears the declarations, then the links to the
 * symbols, and last the module symbol itself.
 */
#include "engine/zimodule.h"

#include "engine/ziprogram.h"
#include "engine/zwbi_scope.h"
#include "foundation/zuclass.h"
#include "symbols/bisym_scope.h"

namespace {

// Whether no other module symbol belongs to the module's program, which
// then goes with it.
bool IsLastModuleOfProgram(const BiSymbol* module) {
  // Module symbols form one chain across programs, so membership is decided by comparing the
  // program pointers.
  for (const BiSymbol* other = FirstModuleSymbol(); other != nullptr; other = other->sibling)
    if (other != module && other->program == module->program) return false;
  return true;
}

}  // namespace

ZiModuleDecl::ZiModuleDecl(ZuString name, ZiDecl* parent, int32_t moduleType, int32_t attributes)
    : ZiScopeDecl(name, parent, 1),
      program_(parent != nullptr ? static_cast<ZiProgramDecl*>(parent->FindProgram()) : nullptr),
      moduleType_(moduleType),
      attributes_(attributes) {}

// The declarations go while their symbols and the module symbol still stand.
ZiModuleDecl::~ZiModuleDecl() {
  DeleteAll(ScopeDeclarations());
  ZuPtrArray children = Children();
  DeleteAll(children);
  BiSymbol* symbol = Symbol();
  if (symbol == nullptr) return;
  // This has to come before RemoveModuleSymbolInScope, because the test reads the symbol's program
  // and walks the chain.
  if (program_ != nullptr && IsLastModuleOfProgram(symbol)) program_->SetSymbol(nullptr);
  SetSymbol(nullptr);
  RemoveModuleSymbolInScope(symbol);
}

ZuClassDescriptor* ZiModuleDecl::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiModuleDecl", &ZiContainerDecl::ClassDescriptor);
}

ZuClassDescriptor* ZiModuleDecl::GetClassDescriptor() const { return ClassDescriptor(); }

// The module's own name counts as free, so renaming it to what it is already called is no
// conflict.
bool ZiModuleDecl::IsNameFree(const ZuString& name) {
  if (program_ == nullptr) return true;
  ZiDecl* found = program_->FindMember(name);
  return found == nullptr || found == this;
}
