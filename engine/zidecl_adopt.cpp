// Declaration objects for the symbols a compile or an image read announced.
#include "engine/zidecl.h"
#include "engine/zipending.h"
#include "foundation/zuerror.h"
#include "values/typecodes.h"

namespace {

// A code block's result type as its declaration keeps it: String results
// leave as NUL-terminated text.
int32_t CodeResultType(const BiSymbol* symbol) {
  return symbol->typeCode == kTypeString ? kTypeCString : symbol->typeCode;
}

// Type code 0 and kTypeNone both count as no result; such a code block becomes a ZiDirectiveDecl.
bool HasResultType(const BiSymbol* symbol) {
  return symbol->typeCode != 0 && symbol->typeCode != kTypeNone;
}

// Procedures and properties of storage class 0 (a non-Private procedure of a
// standard module) or 1 are visible from every module of the program.
int32_t ProgramWideFlag(const BiSymbol* symbol) {
  return symbol->storageClass == kStorageNone || symbol->storageClass == kStoragePublic ? 1 : 0;
}

// Only builds the object and its public flag. The caller must still link it to the symbol, set its
// location and put it among the children.
ZiDecl* MakeDeclaration(const PendingDeclaration& record, ZiContainerDecl* parent) {
  BiSymbol* symbol = record.symbol;
  const ZuString name(symbol->name);
  switch (symbol->kind) {
    case kSymbolType:
      return new ZiClassDecl(name, parent, symbol->scopeLevel == kScopeModule ? 0 : 1);
    case kSymbolConstant:
      // The constant takes its name from the pending record, unlike the other kinds, which use the
      // symbol's name.
      return new ZiConstantDecl(ZuString(record.name), parent, 0);
    case kSymbolVariable: {
      auto* variable = new ZiVariableDecl(name, parent);
      // The constructor starts a variable as private; a symbol without marks makes it public here.
      variable->SetPublicFlag(symbol->marks == 0 ? 1 : 0);
      return variable;
    }
    case kSymbolCodeBlock:
      if (HasResultType(symbol)) return new ZiCodeDecl(name, parent, CodeResultType(symbol));
      return new ZiDirectiveDecl(name, parent);
    case kSymbolProperty: {
      auto* property = new ZiPropertyDecl(name, parent);
      property->SetPublicFlag(ProgramWideFlag(symbol));
      return property;
    }
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative: {
      auto* procedure = new ZiProcedureDecl(name, parent);
      // Replaces the flag that the constructor derived from the parent by the one the symbol's
      // storage class gives.
      procedure->SetPublicFlag(ProgramWideFlag(symbol));
      return procedure;
    }
    default:
      InternalError(-1, __LINE__, "zidecl");
  }
}

}  // namespace

void ZiContainerDecl::AdoptPendingDeclarations(ZiDecl* reference, bool before,
                                               ZuPtrArray& adopted) {
  const int32_t referenceIndex = reference ? children_.IndexOf(reference) : -1;
  // With five children and the reference at index 2, insertion starts at 2 when before is set and
  // at 3 otherwise. A reference that is not a child counts as none, so insertion starts at 5.
  int32_t index = referenceIndex < 0 ? children_.Count() : referenceIndex + (before ? 0 : 1);
  ZiContainerDecl* module = FindModule(true);
  for (int32_t i = 0; i < PendingDeclarationCount(); ++i) {
    const PendingDeclaration& record = *PendingDeclarationAt(i);
    ZiDecl* declaration = MakeDeclaration(record, this);
    BiSymbol* symbol = record.symbol;
    symbol->decl = declaration;
    // A record line of 0 means that the symbol's own line is used; the column comes from the
    // record in both cases.
    declaration->Location().Set(module, record.line ? record.line : symbol->line, record.column);
    declaration->SetSymbol(symbol);
    adopted.Append(declaration);
    // The index moves on with each insertion, which keeps the pending order: three records
    // starting at 3 land at 3, 4 and 5.
    children_.InsertAt(index++, declaration);
  }
  ClearPendingDeclarations();
}
