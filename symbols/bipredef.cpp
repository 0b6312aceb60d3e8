/*
 * Builds the predefined symbols and gives them object numbers that are the same in each process.
 * InitSymbolTables drives the first build: table rows become symbols in one block, the built-in
 * type names then get sizes, alignments and numbered copies, and the constants come last because
 * they take their sizes from the types. The counters g_defined and g_copiesNumbered turn build
 * order into numbers, so reordering rows or types renumbers them. Once g_built is set, later calls
 * keep these symbols and clear only the modules and the scope state.
 */
#include "symbols/bipredef.h"

#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "platform/oleauto.h"
#include "symbols/bipredef_rows.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"

namespace {

constexpr const char* kSourceName = "bipredef";

// The built-in types in the order they are built, which fixes the numbers
// of their copies; their sizes and alignments come from the type table.
struct BuiltinTypeName {
  const char* name;
  bool copiedToTypes;  // Object has no copy in the types table
};

constexpr BuiltinTypeName kBuiltinTypes[] = {
    {"Integer", true},  {"Long", true},    {"Single", true},   {"Double", true},
    {"Currency", true}, {"String", true},  {"Variant", true},  {"_CString", true},
    {"_Address", true}, {"Object", false},
};

// Nine of the ten types are copied, so the check below reads 244 + 9 == 253. Adding another copied
// type fails the build until the reserved count is raised with it.
constexpr int32_t CountCopies() {
  int32_t count = 0;
  for (const BuiltinTypeName& type : kBuiltinTypes) count += type.copiedToTypes ? 1 : 0;
  return count;
}
static_assert(kPredefinedSymbolCount + CountCopies() == kPredefinedObjectNumbers,
              "the predefined symbols and the type copies fill the reserved numbers");

// The built-ins that are statements: AppActivate, Beep, FileCopy,
// Randomize, Reset, SendKeys and SetAttr.
constexpr int32_t kStatementBuiltIns[] = {1, 5, 49, 124, 127, 139, 140};

BiSymbol* g_block = nullptr;  // kPredefinedSymbolCount symbols, live for the process
// Symbols taken from g_block so far: both the index of the next free one and the object number of
// the last one placed.
int32_t g_defined = 0;
int32_t g_copiesNumbered = 0;
bool g_built = false;

// The built-in type symbols, by type code.
BiSymbol* g_typeSymbols[kTypeAny + 1] = {};

bool IsStatementBuiltIn(int32_t id) {
  for (int32_t number : kStatementBuiltIns)
    if (number == id) return true;
  return false;
}

// The row's id is read by kind: a type code, a built-in number or a token number; a variable's id
// is not used. The symbol's kind, name and flags must already be set, since they are read or added
// to here.
void SetUpByKind(BiSymbol* symbol, int32_t id) {
  switch (symbol->kind) {
    case kSymbolType:
    case kSymbolConstant: symbol->typeCode = id; break;
    case kSymbolVariable:
      if (std::strcmp(symbol->name, "Me") == 0) symbol->flags |= kFlagMe;
      break;
    case kSymbolRoutine:
      symbol->kindWords.routine.builtInNumber = id;
      if (IsStatementBuiltIn(id)) symbol->typeCode = kTypeNone;
      break;
    case kSymbolKeyword: symbol->kindWords.keyword.tokenNumber = id; break;
    default: InternalErrorAt(-1, __LINE__, kSourceName);
  }
}

bool DefineRows(const PredefinedRow* rows, int32_t count, SymbolOrigin origin) {
  for (int32_t i = 0; i < count; ++i) {
    const PredefinedRow& row = rows[i];
    BiSymbol* symbol =
        DefinePredefinedSymbol(row.name, row.suffix, row.id, row.kind, row.fifthWord);
    if (symbol == nullptr) return false;
    // DefinePredefinedSymbol marks each symbol as predefined, so the extension rows get their own
    // origin only here.
    symbol->flags = WithSymbolOrigin(symbol->flags, origin);
  }
  return true;
}

BiSymbol* FindPredefined(const char* name) { return FindNameInModule(nullptr, name); }

// Images name a predefined copy by its number alone, so the copies take
// the numbers after the predefined symbols, in the order they are made.
bool NumberCopy(BiSymbol* copy) {
  // The first copy gets 244 + 1 + 0 = 245 and the ninth 253. The counter moves only after the
  // number is taken, so a failed copy uses none up.
  int32_t number = kPredefinedSymbolCount + 1 + g_copiesNumbered;
  if (copy == nullptr || number > kPredefinedObjectNumbers ||
      !PlaceObject(number, kObjectSymbol, copy))
    return false;
  copy->objectNumber = number;
  ++g_copiesNumbered;
  return true;
}

bool BuildBuiltinTypes() {
  for (const BuiltinTypeName& type : kBuiltinTypes) {
    BiSymbol* symbol = FindPredefined(type.name);
    if (symbol == nullptr) InternalErrorAt(-1, __LINE__, kSourceName);
    const TypeLayout layout = BuiltinTypeLayout(symbol->typeCode);
    symbol->kind = kSymbolType;
    symbol->size = layout.size;
    symbol->kindWords.type.alignment = layout.alignment;
    // DefineBuiltinType copies size and alignment from the symbol, so both are filled in before
    // this call. If it returns null, NumberCopy reports the failure.
    if (type.copiedToTypes && !NumberCopy(DefineBuiltinType(symbol, nullptr))) return false;
    g_typeSymbols[symbol->typeCode] = symbol;
  }
  return true;
}

// A 16-byte value cell whose first 16 bits carry the number.
void DefineSmallConstant(const char* name, int16_t number) {
  // For True, -1 puts FF FF in the first two bytes and leaves the other fourteen zero. Null stores
  // VT_NULL there, where a VARIANT keeps its type tag.
  alignas(8) unsigned char value[16] = {};
  std::memcpy(value, &number, sizeof(number));
  DefinePredefinedConstant(name, value);
}

// Destroys every module symbol, leaving each one's scope first.
void DropModules() {
  while (BiSymbol* module = FirstModuleSymbol()) RemoveModuleSymbol(module);
}

}  // namespace

// A number that is already taken or cannot be placed makes this fail without using up a slot of
// the block. The symbol keeps the caller's name pointer, so that text must live as long as the
// symbol.
BiSymbol* DefinePredefinedSymbol(const char* name, char suffix, int32_t id, int32_t kind,
                                 int32_t fifthWord) {
  if (g_block == nullptr)
    g_block = static_cast<BiSymbol*>(ZuCalloc(kPredefinedSymbolCount, sizeof(BiSymbol)));
  if (g_block == nullptr || g_defined == kPredefinedSymbolCount) return nullptr;
  BiSymbol* symbol = &g_block[g_defined];
  // Numbered by position, the same in every process.
  if (ObjectSymbol(g_defined + 1) != nullptr || !PlaceObject(g_defined + 1, kObjectSymbol, symbol))
    return nullptr;
  // Raised before it is stored, so block index 0 becomes object number 1.
  ++g_defined;
  symbol->objectNumber = g_defined;
  symbol->kind = kind;
  symbol->name = const_cast<char*>(name);
  symbol->scopeLevel = kScopePredefined;
  symbol->suffixType = suffix == '$' ? kTypeString : 0;
  symbol->flags = WithSymbolOrigin(0, kOriginPredefined);
  symbol->value = fifthWord;
  LinkNameInLevelOrder(symbol);
  // Runs after flags is assigned; earlier, the mark for "Me" would be overwritten.
  SetUpByKind(symbol, id);
  return symbol;
}

// Of the original's flags only the origin carries over. The copy belongs to the current program
// and is relinked once its scope level is set.
BiSymbol* DefineBuiltinType(BiSymbol* symbol, BiSymbol* base) {
  BiSymbol* copy = NewSymbol(symbol->name, kSymbolType);
  if (copy == nullptr) return nullptr;
  copy->program = CurrentProgram();
  copy->registryOwner = symbol->registryOwner;
  copy->scopeLevel = symbol->scopeLevel;
  copy->suffixType = symbol->suffixType;
  copy->value = symbol->value;
  copy->flags = WithSymbolOrigin(0, GetSymbolOrigin(symbol->flags));
  copy->size = symbol->size;
  copy->typeCode = symbol->typeCode;
  copy->kindWords.type.alignment = symbol->kindWords.type.alignment;
  copy->typeSymbol = base;
  RelinkName(copy);
  return copy;
}

// Needs the built-in types in place, since the size is read from g_typeSymbols. An unknown name, a
// symbol that is no constant, or a type other than Integer or Variant is an internal error.
void DefinePredefinedConstant(const char* name, const void* value) {
  BiSymbol* symbol = FindPredefined(name);
  if (symbol == nullptr || symbol->kind != kSymbolConstant ||
      (symbol->typeCode != kTypeInteger && symbol->typeCode != kTypeVariant))
    InternalErrorAt(-1, __LINE__, kSourceName);
  symbol->size = g_typeSymbols[symbol->typeCode]->size;
  std::memcpy(symbol->kindWords.constant.value, value, sizeof(symbol->kindWords.constant.value));
}

int32_t InitSymbolTables() {
  if (g_built) {
    DropModules();
  } else {
    ClearOtherNames();
    if (!DefineRows(kPredefinedRows, kPredefinedRowCount, kOriginPredefined) ||
        !DefineRows(kExtensionRows, kExtensionRowCount, kOriginExtension) ||
        !BuildBuiltinTypes())
      return -1;
    DefineSmallConstant("True", -1);
    DefineSmallConstant("False", 0);
    DefineSmallConstant("Null", VT_NULL);
    // Set last, so a call that returned -1 above does not count as a finished build.
    g_built = true;
  }
  ScopeState& scope = SymbolScopeState();
  scope.currentScope = nullptr;
  scope.declarationContext = nullptr;
  return 0;
}

// A module whose typeCode is not kTypeObject becomes the parent directly. Otherwise the first such
// module of the current program is taken; if there is none, or the symbol has no module, parent
// stays unchanged.
void AttachToStandardModule(BiSymbol* symbol) {
  BiSymbol* module = symbol->module;
  if (module == nullptr) return;
  if (module->typeCode != kTypeObject) {
    symbol->parent = module;
    return;
  }
  const BiSymbol* program = CurrentProgram();
  for (BiSymbol* candidate = FirstModuleSymbol(); candidate != nullptr;
       candidate = candidate->sibling) {
    if (candidate->program == program && candidate->typeCode != kTypeObject) {
      symbol->parent = candidate;
      return;
    }
  }
}

BiSymbol* PredefinedTypeSymbol(int32_t typeCode) {
  if (typeCode < 0 || typeCode > kTypeAny) return nullptr;
  return g_typeSymbols[typeCode];
}
