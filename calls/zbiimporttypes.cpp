/*
 * Turns a registry type into an interpreter type code, with a process-wide table of imported names
 * as the first place to look. A conversion tries that table, then the interpreter's own
 * structures, then checks for a clash with a name of the program, and only after that classifies
 * the type and maps it, directly or through a replacement. Mapping enters new symbols in the same
 * table, so later conversions of the name end at the first step.
 */
#include "calls/zbiimporttypes.h"
#include "calls/zbiimporttypes_internal.h"

#include <string>
#include <unordered_map>

#include "broker/zyntype.h"
#include "broker/zyntyperegistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

std::string FoldedName(const char* name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(FoldNameByte(static_cast<unsigned char>(c)));
  return folded;
}

// The imported names, folded as the symbol tables fold them.
std::unordered_map<std::string, BiSymbol*>& ImportedTypeTable() {
  static std::unordered_map<std::string, BiSymbol*> table(256);
  return table;
}

}  // namespace

BiSymbol* ZbiImportedType(const char* name) {
  auto found = ImportedTypeTable().find(FoldedName(name));
  return found != ImportedTypeTable().end() ? found->second : nullptr;
}

void ZbiRememberImportedType(BiSymbol* symbol) {
  // An earlier symbol of the same folded name is displaced. The table keeps a bare pointer, so the
  // name has to be forgotten before its symbol is freed.
  ImportedTypeTable()[FoldedName(symbol->name)] = symbol;
}

void ZbiForgetTypeName(const char* name) {
  if (name != nullptr) ImportedTypeTable().erase(FoldedName(name));
}

bool ZbiNeedsTypeSymbol(ZynType* type) {
  switch (type->Code()) {
    case ZynTypeObjectRef: return false;
    case ZynTypeAlias:
    case ZynTypeSequence:
    case ZynTypeReference:
    case ZynTypePointer: return ZbiNeedsTypeSymbol(type->Referenced());
    case ZynTypeCharacter:
    case ZynTypeFundamental:
    case ZynTypeString:
    case ZynTypeFunctionPtr: return type->Size() < 2;
    case ZynTypeBoolean: return type->Size() != 2 && type->Size() != 4;
    case ZynTypeAny:
      return type->Size() != 2 && type->Size() != 4 && type->RegistryIndex() != ZynIndexVariant;
    default: return true;
  }
}

int32_t ZbiCvtToInterpType(ZynType* type, ZynType** replacement) {
  ZynType* stripped = ZynStripAliases(type);
  const char* name = stripped->Name()->Text();
  if (BiSymbol* imported = ZbiImportedType(name)) {
    // *replacement is written only when the recorded type differs from the one asked for, so the
    // caller must set it beforehand.
    if (replacement != nullptr && imported->registryClass != type)
      *replacement = ZynHold(imported->registryClass);
    return imported->typeCode == kTypeObject ? kTypeAddress : imported->typeCode;
  }
  if (int32_t code = ZbiInterpreterStructureCode(stripped)) return code;
  // This has to precede the mapping, which would declare a symbol of this name itself.
  if (ZbiNeedsTypeSymbol(stripped) && FindTypeName(name, nullptr, CurrentModule(), -1)) {
    CompileError(kAlreadyExists, name);
    return 0;
  }
  ZynType* replaced = nullptr;
  switch (ZbiTypeConvertibility(type)) {
    case ZbiDirect: break;
    case ZbiNeedsReplacement:
      if (replacement != nullptr) replaced = ZbiMakeCompatibleType(type);
      if (replaced != nullptr) break;
      [[fallthrough]];
    default: RaiseError(kTypeMismatch); return 0;
  }
  // A replacement is made only when the caller passed a place for it, so past this line the
  // pointer is not NULL.
  if (replaced == nullptr) return ZbiMapRegistryType(type, false);
  *replacement = replaced;
  return ZbiMapRegistryType(replaced, true);
}
