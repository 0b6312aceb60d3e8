#pragma once
#include <cstdint>

#include "engine/zidecl.h"
#include "engine/ziinterp_options.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

// A module of a program: built by compiling BASIC source (a preload pass
// over its module-level declarations, then the full load) or by reading a
// module image. Its children are its module-level declarations; its engine
// symbol is the module symbol, whose `decl` word points back to it.

class ZiProgramDecl;

// What CompileSource compiles.
enum ZiSourceKind : int32_t {
  kSourceFile = 0,
  kSourceText = 1,
  kSourceExpression = 2,  // a debugger expression
};

class ZiModuleDecl : public ZiScopeDecl {
public:
  // The program is the nearest one among the parent and its ancestors.
  ZiModuleDecl(ZuString name, ZiDecl* parent, int32_t moduleType, int32_t attributes);
  // Deletes the declarations first, then removes and destroys the module
  // symbol (the program forgets its symbol when this was its last module).
  ~ZiModuleDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Whether no module of the program has the name (case ignored).
  bool IsNameFree(const ZuString& name) override;
  // Appends the module image to the buffers (ZuLBuffer pointers): the
  // header, then with symbols the chunks of the symbol part. 0.
  int32_t Archive(ZuPtrArray& buffers, int32_t withSymbols) override;

  // Compiles the file, the text, or (kind 2) the debugger expression into
  // the module. The expected type (an interpreter type code) is read and,
  // for an expression, replaced by the type of what was compiled; NULL for
  // the other kinds. On success the new declarations are placed at the
  // reference (behind it unless before is set) and appended to out; after
  // compile errors, or 53 for a file that cannot be opened (recorded in
  // the program's errors), nothing is declared. Returns out.
  ZuPtrArray& CompileSource(int32_t kind, const ZuString& source, int32_t* expectedType,
                            ZiDecl* reference, bool before, ZuPtrArray& out);
  // CompileSource of a file, or of a text; the new declarations.
  ZuPtrArray Load(const ZuString& path, ZiDecl* reference, bool before);
  ZuPtrArray CompileText(const ZuString& text, ZiDecl* reference, bool before);
  // Compiles only the module-level declarations and procedure headers of
  // the source text, so that other modules can refer to them before the
  // full load; it adds no declaration objects. Returns out. A module is
  // preloaded before its load: the pass also sizes its classes, whose
  // procedures (Sub New among them) may come before their member variables.
  ZuPtrArray& Preload(ZuPtrArray& out, const ZuString& text);

  ZiProgramDecl* Program() const { return program_; }
  int32_t ModuleType() const { return moduleType_; }
  int32_t Attributes() const { return attributes_; }
  ZiOptions& Options() { return options_; }

private:
  ZiProgramDecl* program_;
  int32_t moduleType_;
  int32_t attributes_;
  ZiOptions options_;
};
