/*
 * Compiles BASIC source into a module and turns what the compiler announces into declarations.
 * Load, CompileText and Preload all end in CompileSource, which sets the declaration hooks, runs
 * the compiler and then adopts or discards the process-wide pending list according to the result.
 * Preload takes the same path with only the scanned declarations and without the hooks.
 */
#include "compiler/biprescan.h"
#include "engine/ziinterp_error.h"
#include "engine/zimodule.h"
#include "engine/zipending.h"
#include "engine/ziprogram.h"
#include "engine/zwbi_compile.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/zinterp_preload.h"
#include "symbols/zwbi_hooks.h"

namespace {

constexpr int32_t kCompiled = 0;
constexpr int32_t kCompileErrors = 1;
constexpr int32_t kSourceNotOpened = 2;

// Declarations are collected for the length of a compile, except in a
// preload pass, which declares nothing to the host.
class PendingDeclarationHooks {
public:
  PendingDeclarationHooks() : active_(!PreloadPassActive()) {
    if (active_) SetDeclarationHooks(RecordPendingDeclaration, RecordPendingDeclarationEnd);
  }
  ~PendingDeclarationHooks() {
    if (active_) SetDeclarationHooks(nullptr, nullptr);
  }
  PendingDeclarationHooks(const PendingDeclarationHooks&) = delete;
  PendingDeclarationHooks& operator=(const PendingDeclarationHooks&) = delete;

private:
  // Fixed at construction, so the destructor clears the hooks only when this object set them.
  bool active_;
};

}  // namespace

ZuPtrArray& ZiModuleDecl::CompileSource(int32_t kind, const ZuString& source,
                                        int32_t* expectedType, ZiDecl* reference, bool before,
                                        ZuPtrArray& out) {
  BiSymbol* module = Symbol();
  // Without a module symbol there is no scope to compile into, and out goes back as it came.
  if (module == nullptr) return out;
  // The hooks must be in place before the compiler runs, since it announces declarations while it
  // works.
  PendingDeclarationHooks hooks;
  int32_t result;
  switch (kind) {
    case kSourceFile: result = CompileFileInScope(module, source.Text()); break;
    case kSourceText: result = CompileTextInScope(module, source.Text()); break;
    case kSourceExpression:
      result = CompileExpressionInScope(module, source.Text(), expectedType);
      break;
    default: InternalError(-1, __LINE__, "zimodule");
  }
  if (result == kCompiled) {
    AdoptPendingDeclarations(reference, before, out);
  } else if (result == kCompileErrors || result == kSourceNotOpened) {
    // Only the unopened file gets its error here. It has no position, and its null message makes
    // ZiError::Text use the text of the number.
    if (result == kSourceNotOpened && program_ != nullptr)
      program_->AppendError(new ZiError(kFileNotFound, this, 0, 0, 0, nullptr));
    DiscardPendingDeclarations();
  } else {
    InternalError(-1, __LINE__, "zimodule");
  }
  // The package that the module's embedded SQL opened ends with its compile.
  if (const auto finishPrecompile = ZuGetEngineServices().finishPrecompile)
    finishPrecompile(result == kCompiled);
  return out;
}

ZuPtrArray ZiModuleDecl::Load(const ZuString& path, ZiDecl* reference, bool before) {
  ZuPtrArray out;
  CompileSource(kSourceFile, path, nullptr, reference, before, out);
  return out;
}

ZuPtrArray ZiModuleDecl::CompileText(const ZuString& text, ZiDecl* reference, bool before) {
  ZuPtrArray out;
  CompileSource(kSourceText, text, nullptr, reference, before, out);
  return out;
}

ZuPtrArray& ZiModuleDecl::Preload(ZuPtrArray& out, const ZuString& text) {
  char* declarations = PreScanDeclarations(text.Text());
  if (declarations == nullptr) return out;
  {
    // The pass must begin before CompileText, because the hook guard in CompileSource asks for it
    // once, when it is built.
    PreloadPass preload;
    out.Assign(CompileText(ZuString(declarations), nullptr, false));
  }
  ZuFree(declarations);
  return out;
}
