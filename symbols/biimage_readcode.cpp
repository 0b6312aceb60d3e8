#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/biregistry.h"
#include "symbols/bisym_objects.h"

// The payloads of procedures, Declare'd routines, code blocks and native
// procedures.

namespace {

constexpr int32_t kLastDirectiveKind = kDirectiveOptionExplicit;
constexpr char kExternalPrefix[] = "$Ext";

// The class whose registry class a native member is bound through: its
// parent, or for a property accessor the property's parent.
BiSymbol* EnclosingClass(const BiSymbol* native) {
  BiSymbol* parent = native->parent;
  if (parent && parent->kind == kSymbolProperty) parent = parent->parent;
  return parent && parent->kind == kSymbolType ? parent : nullptr;
}

// Registers the entry at its stored number, which must be free or hold the
// same entry already (two natives of one registry function share it).
void RegisterEntry(BiSymbol* native, int32_t number, void* entry) {
  if (ObjectEntry(number) != entry) {
    if (!ObjectSlotEmpty(number) || !PlaceObject(number, kObjectEntry, entry))
      ImageReadFail("the native entry of %s takes the object number %d, which is in use",
                    PrintableText(native->name), number);
  }
  native->kindWords.native.entryNumber = number;
}

}  // namespace

// Symbol destruction frees the parameters, locals, code and handler names
// of a defined procedure only, so one that is not defined may have none.
void ImageReader::ReadProcedurePayload(BiSymbol* procedure, RecordForm form) {
  ProcedureWords& words = procedure->kindWords.procedure;
  const bool defined = procedure->flags & kFlagDefined;
  words.parameterCount = ReadParameters(procedure, form, defined, &words.parameters);
  if (form == kRecordReference) return;
  const int32_t localCount = stream_.GetInt32();
  words.frameSize = stream_.GetInt32();
  words.resultOffset = stream_.GetInt32();
  ImageBlock objectName(stream_.GetString());
  ImageBlock eventName(stream_.GetString());
  const bool handler = defined && (procedure->flags & kFlagEventOrParameterList);
  if (localCount < 0 || (localCount > 0 && !defined) || words.frameSize < 0 ||
      ((objectName || eventName) && !handler))
    ImageReadFail(
        "the procedure %s has %d locals, a frame of %d bytes or handler names it "
        "cannot have",
        PrintableText(procedure->name), localCount, static_cast<int32_t>(words.frameSize));
  words.handlerObjectName = objectName.release();
  words.handlerEventName = eventName.release();

  LocalFixup fixup{procedure, {}};
  bool boundElsewhere = false;
  for (int32_t i = 0; i < localCount; ++i) {
    const int32_t tag = stream_.GetInt32();
    if (tag == 1) {
      const int32_t number = ReadNumber("a local", true, false);
      if (Repeating()) continue;
      fixup.locals.push_back({nullptr, number});
      boundElsewhere = true;
    } else if (tag == 0) {
      fixup.locals.push_back({ReadSymbol(procedure, form, Place::Nested, 0, kLocalKinds), 0});
    } else {
      ImageReadFail("a local of %s is marked %d", PrintableText(procedure->name), tag);
    }
  }
  if (boundElsewhere) {
    localFixups_.push_back(std::move(fixup));
  } else {
    BiSymbol** link = &words.locals;
    for (const LocalEntry& local : fixup.locals) {
      *link = local.symbol;
      link = &local.symbol->sibling;
      Own(local.symbol);
    }
  }

  const int32_t hasCode = stream_.GetInt32();
  if ((hasCode != 0 && hasCode != 1) || (hasCode && !defined))
    ImageReadFail("the procedure %s has the code mark %d", PrintableText(procedure->name), hasCode);
  if (!hasCode) return;
  words.code = ReadStoredCodeBlock(stream_);
  if (!Repeating()) codeProcedures_.push_back(procedure);
}

// A routine without a library is one of the program's own, kept under the
// name "$Ext" and its name, with its name as stored for its alias. Only an
// external routine may name a library: destruction frees no other's.
void ImageReader::ReadRoutinePayload(BiSymbol* routine, RecordForm form) {
  RoutineWords& words = routine->kindWords.routine;
  words.parameterCount = ReadParameters(routine, form, true, &words.parameters);
  if (form == kRecordReference) return;
  ImageBlock library(stream_.GetString());
  ImageBlock alias(stream_.GetString());
  if (library && !(routine->flags & kFlagExternal))
    ImageReadFail("the routine %s names a library but is no external one",
                  PrintableText(routine->name));
  if (library) {
    words.libraryName = library.release();
    words.aliasName = alias.release();
    return;
  }
  const size_t length = std::strlen(routine->name);
  auto* name = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(sizeof kExternalPrefix + length)));
  if (!name) ImageReadFail("no memory for the routine %s", PrintableText(routine->name));
  std::memcpy(name, kExternalPrefix, sizeof kExternalPrefix - 1);
  std::memcpy(name + sizeof kExternalPrefix - 1, routine->name, length + 1);
  words.aliasName = routine->name;
  routine->name = name;
}

// Destruction frees the code of a typed code block (directive kind 0) only.
void ImageReader::ReadCodeBlockPayload(BiSymbol* codeBlock) {
  CodeBlockWords& words = codeBlock->kindWords.codeBlock;
  const int32_t directive = static_cast<uint8_t>(stream_.GetByte());
  if (directive > kLastDirectiveKind)
    ImageReadFail("the code block %s has the directive kind %d", PrintableText(codeBlock->name),
                  directive);
  words.directiveKind = directive;
  words.letterMask = static_cast<uint32_t>(stream_.GetInt32());
  const int8_t hasCode = stream_.GetByte();
  if ((hasCode != 0 && hasCode != 1) ||
      (hasCode && (directive != kDirectiveCode || codeBlock->typeCode == 0)))
    ImageReadFail("the code block %s has the code mark %d", PrintableText(codeBlock->name),
                  hasCode);
  if (hasCode) words.code = ReadStoredCodeBlock(stream_);
}

void ImageReader::ReadNativePayload(BiSymbol* native, RecordForm form) {
  NativeWords& words = native->kindWords.native;
  words.parameterCount = ReadParameters(native, form, true, &words.parameters);
  if (form == kRecordReference) return;
  words.callingValue = static_cast<uint8_t>(stream_.GetByte());
  const int32_t entryNumber = ReadNumber("a native entry", true, true);
  const int8_t hasRegistryFunction = stream_.GetByte();
  if (hasRegistryFunction != 0 && hasRegistryFunction != 1)
    ImageReadFail("the native procedure %s has the registry byte %d", PrintableText(native->name),
                  hasRegistryFunction);
  if (!Repeating()) BindNative(native, entryNumber, hasRegistryFunction);
}

// A registry function is looked for first; a native run-time service
// answers for an entry number the registry does not. A service that is not
// there fails the read.
void ImageReader::BindNative(BiSymbol* native, int32_t entryNumber, bool hasRegistryFunction) {
  NativeWords& words = native->kindWords.native;
  const ZuEngineServices& services = ZuGetEngineServices();
  const BiSymbol* parent = native->parent;
  const char* name = parent && parent->kind == kSymbolProperty ? parent->name : native->name;
  if ((hasRegistryFunction || entryNumber) && services.findRegistryFunction) {
    // A function imported through its adapter is looked for there only.
    RegistryAdapterScope adapter(EnclosingClass(native) ? nullptr : native->registryOwner);
    const BiSymbol* classSymbol = EnclosingClass(native);
    void* entry = nullptr;
    void* function = services.findRegistryFunction(
        moduleDecl_, classSymbol ? classSymbol->registryBinding : nullptr, name,
        native->typeCode != kTypeNone, &entry);
    if (function) {
      words.registryFunction = function;
      words.entry = entry;
      if (entryNumber && entry) RegisterEntry(native, entryNumber, entry);
      return;
    }
  }
  if (!entryNumber) return;
  void* address = services.nativeService ? services.nativeService(name) : nullptr;
  if (!address) ImageReadFail("the native run-time service %s is not known", PrintableText(name));
  words.entry = address;
  RegisterEntry(native, entryNumber, address);
}
