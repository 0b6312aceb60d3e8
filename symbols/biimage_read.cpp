#include <algorithm>
#include <new>

#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/biclass.h"
#include "symbols/bidestroy.h"
#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/biproccleanup.h"
#include "symbols/biregistry.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/zwbi_hooks.h"

// The image reader: a module's symbol part back into the symbol tables.

namespace {

// Links the symbol into a chain right behind another of its name, so that
// lookups keep finding the one that was there first.
void LinkBehind(BiSymbol* earlier, BiSymbol* symbol) {
  NoteNameTablesChanged();
  symbol->next = earlier->next;
  earlier->next = symbol;
}

bool IsDirectiveRecord(const BiSymbol* symbol) {
  return symbol->kind == kSymbolCodeBlock &&
         symbol->kindWords.codeBlock.directiveKind != kDirectiveCode;
}

}  // namespace

bool ObjectSlotEmpty(int32_t number) {
  return !ObjectAt(number, kObjectSymbol) && !ObjectAt(number, kObjectStorage) &&
         !ObjectAt(number, kObjectEntry);
}

ImageReader::ImageReader(ChunkStream& stream, ZiDecl* moduleDecl)
    : stream_(stream), moduleDecl_(moduleDecl) {}

void ImageReader::Own(BiSymbol* symbol) {
  if (MadeByThisRead(symbol)) ownedSet_.insert(symbol);
}

bool ImageReader::IsOwned(const BiSymbol* symbol) const { return ownedSet_.count(symbol) != 0; }

bool ImageReader::MadeByThisRead(const BiSymbol* symbol) const {
  return madeSet_.count(symbol) != 0;
}

ZuRefObject* ImageReader::Owner(int32_t classObjectNumber) const {
  if (classObjectNumber == 0) return nullptr;
  if (classObjectNumber < 0 || static_cast<size_t>(classObjectNumber) > classObjects_.size())
    ImageReadFail("a record names the class object %d", classObjectNumber);
  return classObjects_[classObjectNumber - 1];
}

// The module symbol is made in the program's module list first, so that it
// is the current module while the rest is read.
BiSymbol* ImageReader::ReadModuleRecord(const char* programName, const char* moduleName,
                                        ZiDecl* programDecl) {
  Head head = ReadHead(kRecordFull, Place::Module, 0);
  ImageBlock storedName(head.name);
  const char* name = moduleName ? moduleName : head.name;
  if (!programName) ImageReadFail("no program is named");
  if (ModuleNameExists(FindProgramSymbol(programName, false), name))
    ImageReadFail("the program has a module named %s", PrintableText(name));
  if (!ObjectSlotEmpty(head.number))
    ImageReadFail("the module takes the object number %d, which is in use", head.number);
  BiSymbol* module = EnterModuleScope(programName, name);
  if (!module) ImageReadFail("no memory for the module %s", PrintableText(name));
  module_ = module;
  program_ = module->program;
  made_.push_back(module);
  madeSet_.insert(module);
  PlaceObject(head.number, kObjectSymbol, module);
  module->objectNumber = head.number;
  SetModuleDecl(module, moduleDecl_);
  if (programDecl) SetProgramDecl(program_, programDecl);
  module->typeCode = head.typeCode;
  module->size = head.size;
  module->scopeLevel = head.scopeLevel;
  module->storageClass = head.storageClass;
  module->suffixType = head.suffixType;
  module->value = head.value;
  ReadBody(module, kRecordFull, Place::Module);
  return module;
}

void ImageReader::ReadClassObjectTable() {
  const int32_t count = stream_.GetInt32();
  if (count < 0) ImageReadFail("the class-object table counts %d entries", count);
  for (int32_t i = 0; i < count; ++i) {
    ImageBlock name(ReadName("a namespace"));
    ImageBlock library(stream_.GetString());
    const int32_t number = stream_.GetInt32();
    if (number != i + 1)
      ImageReadFail("class object %d of the table has the number %d", i + 1, number);
    ZuRefObject* adapter = RegistryLookupAdapter(name.get(), library.get());
    BiSymbol* entry = FindNamespaceName(name.get(), adapter, false);
    if (!entry) ImageReadFail("the class registry has no namespace %s", PrintableText(name.get()));
    entry->kindWords.namespaceName.classObjectNumber = number;
    classObjects_.push_back(entry->kindWords.namespaceName.classLibrary);
  }
}

void ImageReader::ReadGlobals() {
  const int32_t count = stream_.GetInt32();
  if (count < 0) ImageReadFail("the image counts %d globals", count);
  for (int32_t i = 0; i < count; ++i) {
    BiSymbol* symbol = ReadSymbol(module_, kRecordFull, Place::Global, 0);
    if (!MadeByThisRead(symbol)) continue;
    // Besides types, the program keeps only its registry imports past the
    // module: anything else would outlive the module it names as parent.
    if (symbol->kind != kSymbolType && !IsProgramImport(symbol, program_))
      ImageReadFail("the global %s is no name the program imports", PrintableText(symbol->name));
    EnterTopLevel(symbol, true);
  }
}

void ImageReader::ReadModuleMembers() {
  const int32_t count = stream_.GetInt32();
  if (count < 0) ImageReadFail("the image counts %d module symbols", count);
  for (int32_t i = 0; i < count; ++i) {
    EnterTopLevel(ReadSymbol(module_, kRecordFull, Place::Member, 0), false);
  }
}

// A type enters the types table unless one of its name, program, owner
// and (above program level) module is there; it then stands behind that one.
void ImageReader::EnterType(BiSymbol* type) {
  BiSymbol* earlier = FindTypeName(type->name, type->registryOwner, type->module, -1);
  if (earlier) {
    type->flags &= ~kFlagDeclaredToHost;
    LinkBehind(earlier, type);
    return;
  }
  LinkInReadOrder(type);
  if (type->flags & kFlagDeclaredToHost) reports_.push_back(type);
}

// A global or an external symbol that the program has under another
// number stands behind it; a symbol of the module may not have a twin. A
// Static local (kept among the module's symbols, it belongs to its
// procedure) is not declared to the host, as a compile does not declare it;
// a directive record, and a native procedure a module declared for itself,
// is when it was declared in the process that wrote it (a compile declares
// some and not others).
// Types entered their table already.
void ImageReader::EnterTopLevel(BiSymbol* symbol, bool global) {
  if (symbol->kind == kSymbolType) return;
  for (BiSymbol* other = SymbolNameTables().others[NameBucket(symbol->name)]; other;
       other = other->next) {
    if (other == symbol || !NamesEqual(other->name, symbol->name) ||
        other->registryOwner != symbol->registryOwner || other->program != symbol->program ||
        other->module != symbol->module)
      continue;
    if (!global && symbol->module)
      ImageReadFail("the module holds two symbols named %s", PrintableText(symbol->name));
    LinkBehind(other, symbol);
    return;
  }
  LinkInReadOrder(symbol);
  const bool external = symbol->flags & kFlagExternal;
  const bool declaredWhenWritten = declaredWhenWritten_.count(symbol) != 0;
  const bool ownNative = symbol->kind == kSymbolNative && symbol->module && declaredWhenWritten;
  if (symbol->scopeLevel < kScopeProcedure &&
      (!external || symbol->kind == kSymbolRoutine || ownNative) &&
      symbol->storageClass != kStorageMember && !(symbol->flags & kFlagLocal) &&
      (!IsDirectiveRecord(symbol) || declaredWhenWritten))
    reports_.push_back(symbol);
}

// Records come in the order of their chains when the image was written, so
// each links right behind the one this read linked before it in the same
// chain (at the same level), and writing the module again gives the same
// order; the first links as the tables link a new name.
void ImageReader::LinkInReadOrder(BiSymbol* symbol) {
  const bool type = symbol->kind == kSymbolType;
  const int32_t chain = NameBucket(symbol->name) * 2 + (type ? 1 : 0);
  const auto last = lastLinked_.find(chain);
  if (last != lastLinked_.end() && (type || last->second->scopeLevel == symbol->scopeLevel))
    LinkBehind(last->second, symbol);
  else
    RelinkName(symbol);
  lastLinked_[chain] = symbol;
}

// Every reference is checked before any is applied; applying the locals
// cannot fail, so a local is never left on two lists. A local bound
// elsewhere belongs to its procedure's module, so the two go together.
void ImageReader::ResolveFixups() {
  if (moduleClassNumber_) {
    BiSymbol* classSymbol = ObjectSymbol(moduleClassNumber_);
    if (!classSymbol || classSymbol->kind != kSymbolType)
      ImageReadFail("the class of the module, object %d, is no type", moduleClassNumber_);
    module_->typeSymbol = classSymbol;
  }
  for (const LabelFixup& fixup : labelFixups_) {
    fixup.label->scope = ObjectSymbol(fixup.number);
    if (!MadeByThisRead(fixup.label->scope))
      ImageReadFail("the scope of the label %s, object %d, is not the module's",
                    PrintableText(fixup.label->name), fixup.number);
  }
  for (const BaseFixup& fixup : baseFixups_) {
    BiSymbol* base = ObjectSymbol(fixup.number);
    if (!base || base->kind != kSymbolType || base->typeCode != kTypeObject)
      ImageReadFail("a base of the class %s, object %d, is no class",
                    PrintableText(fixup.classSymbol->name), fixup.number);
    BaseClassEntry* entry = AddBaseClass(fixup.classSymbol, base, true, nullptr);
    if (!entry)
      ImageReadFail("no memory for the bases of %s", PrintableText(fixup.classSymbol->name));
    entry->offset = fixup.offset;
  }
  std::unordered_set<const BiSymbol*> taken;
  for (LocalFixup& fixup : localFixups_) {
    for (LocalEntry& local : fixup.locals) {
      if (local.symbol) continue;
      BiSymbol* symbol = ObjectSymbol(local.number);
      if (!symbol || symbol->kind != kSymbolVariable || !(symbol->flags & kFlagLocal) ||
          !MadeByThisRead(symbol) || IsOwned(symbol) || symbol->sibling ||
          symbol->module != fixup.procedure->module || !taken.insert(symbol).second)
        ImageReadFail("a local of %s, object %d, cannot be bound there",
                      PrintableText(fixup.procedure->name), local.number);
      local.symbol = symbol;
    }
  }
  for (const LocalFixup& fixup : localFixups_) {
    BiSymbol** link = &fixup.procedure->kindWords.procedure.locals;
    for (const LocalEntry& local : fixup.locals) {
      *link = local.symbol;
      link = &local.symbol->sibling;
      Own(local.symbol);
    }
  }
  // A variable marked as a local that no procedure took would be only
  // unlinked, never freed, when its module goes.
  for (const BiSymbol* symbol : made_) {
    if (symbol->kind == kSymbolVariable && (symbol->flags & kFlagLocal) && !IsOwned(symbol))
      ImageReadFail("the local %s is bound to no procedure", PrintableText(symbol->name));
  }
  for (BiSymbol* procedure : codeProcedures_) {
    CheckFrame(procedure);
    BuildLocalCleanupTable(procedure);
  }
}

void ImageReader::Report() {
  for (BiSymbol* symbol : reports_) {
    symbol->flags |= kFlagDeclaredToHost;
    CallDeclarationHook(symbol->name, symbol);
  }
}

// Destroys the symbols made from that index on that no record owns (the
// owned ones go with their owners): others before types, so that a
// variable's value is cleared while its type is whole, each group from the
// last made. Flags that would keep destruction away are cleared first.
void ImageReader::Destroy(size_t firstMade) {
  std::vector<BiSymbol*> roots;
  for (size_t i = firstMade; i < made_.size(); ++i) {
    BiSymbol* symbol = made_[i];
    symbol->flags &= ~(kFlagLocal | kFlagDeclaredToHost);
    if (symbol != module_ && !IsOwned(symbol)) roots.push_back(symbol);
  }
  std::stable_partition(roots.begin(), roots.end(),
                        [](const BiSymbol* symbol) { return symbol->kind != kSymbolType; });
  const auto types = std::find_if(roots.begin(), roots.end(), [](const BiSymbol* symbol) {
    return symbol->kind == kSymbolType;
  });
  std::reverse(roots.begin(), types);
  std::reverse(types, roots.end());
  for (BiSymbol* symbol : roots) DestroySymbol(symbol);
  for (size_t i = firstMade; i < made_.size(); ++i) {
    madeSet_.erase(made_[i]);
    ownedSet_.erase(made_[i]);
  }
  made_.resize(firstMade);
}

// The module goes last, out of the module list, with its labels.
void ImageReader::Undo() {
  Destroy(0);
  if (module_) RemoveModuleSymbol(module_);
  module_ = nullptr;
}

int32_t ReadModuleSymbols(const char* programName, const char* moduleName, ChunkStream& stream,
                          ZiDecl* moduleDecl, ZiDecl* programDecl, BiSymbol** module,
                          std::string* failure, std::vector<const BiSymbol*>* uncheckedCode) {
  *module = nullptr;
  const ScopeState scope = SymbolScopeState();
  ZuEngineModeGuard mode(EngineModeIdle);
  ImageReader reader(stream, moduleDecl);
  std::string reason;
  try {
    ZuImageReadGuard reading;
    BiSymbol* read = reader.ReadModuleRecord(programName, moduleName, programDecl);
    reader.ReadClassObjectTable();
    reader.ReadGlobals();
    reader.ReadModuleMembers();
    reader.ResolveFixups();
    reader.VerifyCode(uncheckedCode);
    reader.Report();
    *module = read;
  } catch (const ZuReadFailure& readFailure) {
    reason = readFailure.reason.empty() ? "the image is damaged" : readFailure.reason;
  } catch (const std::bad_alloc&) {
    reason = "no memory for the image";
  }
  if (!reason.empty()) reader.Undo();
  SymbolScopeState() = scope;
  if (failure) *failure = reason;
  return reason.empty() ? 0 : -1;
}
