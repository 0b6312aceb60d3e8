/*
 * Turns a module's symbols into the byte layout that ImageReader takes back, field by field in the
 * same order. WriteModuleSymbols drives it: it numbers the namespace entries, then writes the
 * module's record, the table of those entries, the program's globals and the module's members.
 * Records go through WriteSymbol, which calls itself by way of the payload writers for parameters,
 * locals, class members and types met for the first time. The pass number shared through
 * g_savePass tells whether a symbol was written already, so a caller has to start a new pass with
 * BumpSavePass before saving again.
 */
#include <cstdint>

#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "symbols/bibaseclass.h"
#include "symbols/biimage.h"
#include "symbols/biimage_internal.h"
#include "symbols/biinitializer.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"

// The image writer: a module's symbol part and the records of its symbols.

namespace {

constexpr int32_t kDefTypeLetters = 26;
// Bit 0 of the class flags is not stored; the reader shifts the four bits it gets back to places 1
// to 4.
constexpr uint32_t kFirstClassFlag = 1;
constexpr uint32_t kLastClassFlag = 4;

// Comparing a symbol's stamp with this number saves walking the symbols to clear a "written" mark
// after a save.
int32_t g_savePass = 0;

// Ends the save when a symbol holds something the record layout cannot express. As it does not
// return, ClassObjectNumber can end with it and yield no number.
[[noreturn]] void Unwritable(int32_t line) { InternalError(-1, line, "bisym"); }

// A count written before the items it counts and filled in after them; the
// items may have carried the stream into a later chunk.
class CountPatch {
public:
  explicit CountPatch(ChunkStream& stream)
      : stream_(stream), position_(stream.PutInt32(0)), chunk_(stream.CurrentChunk()) {}

  void Add() { ++count_; }

  // To be called once, after the last item: until then the stored count is 0. The end of the
  // stream is noted before going back to the placeholder and restored afterwards, so that what
  // follows is appended and does not overwrite the items.
  void Write() {
    const uint32_t endChunk = stream_.CurrentChunk();
    const uint32_t endPosition = stream_.Tell();
    stream_.SelectChunk(chunk_);
    stream_.Seek(position_);
    stream_.PutInt32(count_);
    stream_.SelectChunk(endChunk);
    stream_.Seek(endPosition);
  }

private:
  ChunkStream& stream_;
  // Has to stand before chunk_, since members are initialized in the order of declaration: the
  // placeholder must be in the stream before the current chunk is asked for.
  uint32_t position_;
  uint32_t chunk_;
  int32_t count_ = 0;
};

bool WrittenThisPass(const BiSymbol* symbol) { return symbol->savePass == g_savePass; }

bool IsOwn(const BiSymbol* symbol) { return GetSymbolOrigin(symbol->flags) == kOriginOwn; }

// The class-object number of a registry owner: that of the namespace entry
// whose class library it is.
int32_t ClassObjectNumber(const ZuRefObject* owner) {
  // 0 stands for "no owner", which is why NumberClassObjects starts at 1.
  if (!owner) return 0;
  for (const BiSymbol* head : SymbolNameTables().namespaces) {
    for (const BiSymbol* entry = head; entry; entry = entry->next) {
      const NamespaceWords& words = entry->kindWords.namespaceName;
      if (words.classLibrary == owner && words.classObjectNumber > 0)
        return static_cast<int32_t>(words.classObjectNumber);
    }
  }
  // An owner without a numbered namespace entry cannot be named in the image, and writing 0 would
  // silently drop it.
  Unwritable(__LINE__);
}

// Follows sibling, which links the items of one record's list; next links the entries of a name
// table and would lead to unrelated symbols.
int32_t ListLength(const BiSymbol* first) {
  int32_t length = 0;
  for (; first; first = first->sibling) ++length;
  return length;
}

// Does not ask whether an item was written in this pass: the count before the list includes it, so
// leaving it out would make the reader take the following bytes for a record.
void WriteList(ChunkStream& stream, BiSymbol* first, RecordForm form) {
  for (; first; first = first->sibling) WriteSymbol(first, stream, form);
}

void WriteCountedList(ChunkStream& stream, BiSymbol* first, RecordForm form) {
  stream.PutInt32(ListLength(first));
  WriteList(stream, first, form);
}

// A parameter count, the actual number when it is -1 (not counted), then the
// records; a count that the list does not match cannot be read back.
void WriteParameters(ChunkStream& stream, BiSymbol* first, intptr_t count, RecordForm form) {
  // With a count of 2 and two parameters this stores 2 and two records; with a count of -1 and
  // three parameters it stores -1, 3 and three records.
  const int32_t length = ListLength(first);
  if (count != -1 && count != length) Unwritable(__LINE__);
  stream.PutPointer(count);
  if (count == -1) stream.PutInt32(length);
  WriteList(stream, first, form);
}

void WriteOptional(ChunkStream& stream, BiSymbol* symbol, RecordForm form) {
  stream.PutByte(symbol != nullptr);
  if (symbol) WriteSymbol(symbol, stream, form);
}

// The first record that uses a type of the program's own carries that type's whole record, and
// later ones name it by number alone. The number is written in both cases, and the reader checks
// an inline record against it. The inline record takes the form of the outer one, because the
// reader refuses a mixture.
void WriteTypeSymbol(ChunkStream& stream, const BiSymbol* symbol, RecordForm form) {
  BiSymbol* type = symbol->typeSymbol;
  stream.PutByte(type != nullptr);
  if (!type) return;
  stream.PutInt32(SymbolObjectNumber(type));
  // The module's own record never holds its class inline: the reader refuses that and just keeps
  // the number until the class itself is read.
  const bool inlineRecord = symbol->kind != kSymbolModule && !WrittenThisPass(type) && IsOwn(type);
  stream.PutByte(inlineRecord);
  if (inlineRecord) WriteSymbol(type, stream, form);
}

void WriteDimensions(ChunkStream& stream, const BiSymbol* symbol) {
  const bool hasDimensions =
      symbol->dimensions && (symbol->kind == kSymbolType || symbol->kind == kSymbolVariable ||
                             symbol->kind == kSymbolTypeMember);
  stream.PutByte(hasDimensions);
  if (!hasDimensions) return;
  int32_t count = 0;
  for (const DimensionNode* node = symbol->dimensions; node; node = node->next) ++count;
  stream.PutInt32(count);
  for (const DimensionNode* node = symbol->dimensions; node; node = node->next) {
    stream.PutInt32(node->lowerBound);
    stream.PutInt32(node->elementCount);
    stream.PutInt32(node->stride);
  }
}

void WriteFlagBit(ChunkStream& stream, uint32_t word, int bit) { stream.PutBits(word >> bit, 1); }

void WriteFlags(ChunkStream& stream, const BiSymbol* symbol, RecordForm form) {
  const uint32_t flags = symbol->flags;
  // A reference keeps three flags, without position or class flags; the reader adds the external
  // flag itself, so it is not stored.
  if (form == kRecordReference) {
    for (int bit : {2, 5, 11}) WriteFlagBit(stream, flags, bit);
  } else {
    stream.PutInt16(static_cast<int16_t>(symbol->line));
    stream.PutInt16(static_cast<int16_t>(symbol->column));
    // The bits below the origin, the two origin bits and the rest make 32, and the class flags
    // bring the run to 36. The reader takes them in this order, so a change here needs the same
    // change in ReadFlags.
    for (int bit = 0; bit < kFlagOriginShift; ++bit) WriteFlagBit(stream, flags, bit);
    stream.PutBits(flags >> kFlagOriginShift, 2);
    for (int bit = kFlagOriginShift + 2; bit < 32; ++bit) WriteFlagBit(stream, flags, bit);
    for (uint32_t bit = kFirstClassFlag; bit <= kLastClassFlag; ++bit)
      WriteFlagBit(stream, symbol->classFlags, static_cast<int>(bit));
  }
  stream.CloseBits();
}

// Labels removed from the table are written as no label.
void WriteModulePayload(ChunkStream& stream, const BiSymbol* module) {
  const ModuleWords& words = module->kindWords.module;
  int32_t defTypes[kDefTypeLetters] = {};
  // A module without a table gets 26 zeros, so the block has the same length either way.
  for (int32_t letter = 0; words.defTypes && letter < kDefTypeLetters; ++letter)
    defTypes[letter] = words.defTypes[letter];
  stream.PutBlob(defTypes, sizeof defTypes);
  stream.PutPointer(words.labelsInUse);
  stream.PutPointer(words.labelCapacity);
  // A slot without a usable label still leaves a null string, so the labels after it keep their
  // index. Nothing but that string is written for such a slot.
  for (intptr_t i = 0; i < words.labelsInUse; ++i) {
    const LabelRecord* label = words.labels[i];
    if (!label || label->removed || !label->name || !*label->name) {
      stream.PutString(nullptr);
      continue;
    }
    stream.PutString(label->name);
    stream.PutInt32(label->codePosition);
    stream.PutInt32(label->scope ? SymbolObjectNumber(label->scope) : 0);
    stream.PutByte(label->savedByte);
  }
  // One bit and seven option bits, eight in all, share one run of bits.
  stream.PutBits(words.savedByte, 1);
  for (int bit = 0; bit < 7; ++bit) WriteFlagBit(stream, words.optionFlags, bit);
  stream.CloseBits();
}

void WriteClassPayload(ChunkStream& stream, BiSymbol* classSymbol, RecordForm form) {
  const TypeWords& words = classSymbol->kindWords.type;
  if (form == kRecordFull) {
    stream.PutPointer(words.alignment);
    stream.PutPointer(words.instanceSize);
  }
  WriteCountedList(stream, words.memberVariables, form);
  WriteCountedList(stream, words.methods, form);
  WriteCountedList(stream, words.properties, form);
  WriteCountedList(stream, words.events, form);
  WriteOptional(stream, words.constructor, form);
  WriteOptional(stream, words.destructor, form);
  // Base classes are named by object number and offset; their records are not nested here.
  int32_t baseCount = 0;
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) ++baseCount;
  stream.PutInt32(baseCount);
  for (const BaseClassEntry* base = classSymbol->bases; base; base = base->next) {
    stream.PutInt32(base->offset);
    stream.PutInt32(SymbolObjectNumber(base->baseClass));
  }
  const auto bindingFlags = ZuGetEngineServices().registryBindingFlags;
  // Just whether the flag word is nonzero is kept, not its value. A class without a binding, or an
  // engine without the service, gives 0.
  const uint32_t* flagWord = classSymbol->registryBinding && bindingFlags
                                 ? bindingFlags(classSymbol->registryBinding)
                                 : nullptr;
  stream.PutByte(flagWord && *flagWord != 0);
}

void WriteTypePayload(ChunkStream& stream, BiSymbol* type, RecordForm form) {
  // In the reference form a class alone still has a payload here; alignment and the members of a
  // Type are left out.
  const bool full = form == kRecordFull;
  switch (type->typeCode) {
    case kTypeAddress:
      if (full) stream.PutPointer(type->kindWords.type.alignment);
      return;
    case kTypeString: return;
    case kTypeUserType:
      if (full) {
        stream.PutPointer(type->kindWords.type.alignment);
        WriteCountedList(stream, type->kindWords.type.typeMembers, form);
      }
      return;
    case kTypeObject: WriteClassPayload(stream, type, form); return;
    // Types with other codes have no record of their own; a type that is not the program's own is
    // named by number in WriteTypeSymbol and does not get here.
    default: Unwritable(__LINE__);
  }
}

void WriteVariablePayload(ChunkStream& stream, BiSymbol* variable, RecordForm form) {
  const VariableWords& words = variable->kindWords.variable;
  const int32_t storageClass = variable->storageClass;
  // The head of a reference record lacks the storage class, yet the reader needs it to know which
  // fields follow.
  if (form == kRecordReference) stream.PutInt32(storageClass);
  stream.PutPointer(words.offset);
  if (storageClass == kStorageFrame) {
    // The offset is stored a second time for a frame variable, and the reader refuses the record
    // if the two differ.
    stream.PutPointer(words.offset);
    if (form == kRecordFull && (variable->flags & kFlagStoredValue))
      WriteConstantValue(stream, variable->typeCode, words.storedValue);
  } else if (storageClass >= kStorageNone && storageClass <= kStorageModule) {
    stream.PutPointer(words.storageNumber);
    stream.PutString(variable->flags & kFlagStoredValue ? nullptr : words.declaredName);
  } else if (storageClass != kStorageMember) {
    Unwritable(__LINE__);
  }
  // A stored value rules out an initializer: the reader refuses a variable that has both.
  const bool initializer =
      HasCompiledInitializer(variable) && !(variable->flags & kFlagStoredValue);
  WriteOptional(stream, initializer ? words.initializer : nullptr, form);
}

void WriteProcedurePayload(ChunkStream& stream, BiSymbol* procedure, RecordForm form) {
  const ProcedureWords& words = procedure->kindWords.procedure;
  WriteParameters(stream, words.parameters, words.parameterCount, form);
  if (form == kRecordReference) return;
  stream.PutInt32(ListLength(words.locals));
  stream.PutPointer(words.frameSize);
  stream.PutPointer(words.resultOffset);
  stream.PutString(words.handlerObjectName);
  stream.PutString(words.handlerEventName);
  // A mark goes before each local: 1 and an object number for one flagged as local, 0 and a whole
  // record for the others. The count above covers both sorts.
  for (BiSymbol* local = words.locals; local; local = local->sibling) {
    const bool boundElsewhere = local->flags & kFlagLocal;
    stream.PutInt32(boundElsewhere);
    if (boundElsewhere) {
      stream.PutInt32(SymbolObjectNumber(local));
    } else {
      WriteSymbol(local, stream, form);
    }
  }
  stream.PutInt32(words.code != nullptr);
  if (words.code) WriteStoredCodeBlock(stream, *words.code);
}

void WriteRoutinePayload(ChunkStream& stream, BiSymbol* routine, RecordForm form) {
  const RoutineWords& words = routine->kindWords.routine;
  WriteParameters(stream, words.parameters, words.parameterCount, form);
  if (form == kRecordReference) return;
  stream.PutString(words.libraryName);
  stream.PutString(words.aliasName);
}

void WriteCodeBlockPayload(ChunkStream& stream, const BiSymbol* codeBlock) {
  // Takes no form, because the payload is the same in both: the initializer of a variable written
  // as a reference still carries its code.
  const CodeBlockWords& words = codeBlock->kindWords.codeBlock;
  // The kind is stored in one byte, where 256 would turn into 0 and be read as another kind.
  if (words.directiveKind < 0 || words.directiveKind > UINT8_MAX) Unwritable(__LINE__);
  stream.PutByte(static_cast<uint8_t>(words.directiveKind));
  stream.PutInt32(static_cast<int32_t>(words.letterMask));
  stream.PutByte(words.code != nullptr);
  if (words.code) WriteStoredCodeBlock(stream, *words.code);
}

void WriteNativePayload(ChunkStream& stream, BiSymbol* native, RecordForm form) {
  const NativeWords& words = native->kindWords.native;
  WriteParameters(stream, words.parameters, words.parameterCount, form);
  if (form == kRecordReference) return;
  if (words.callingValue < 0 || words.callingValue > UINT8_MAX) Unwritable(__LINE__);
  stream.PutByte(static_cast<uint8_t>(words.callingValue));
  stream.PutPointer(words.entryNumber);
  // A pointer means nothing to another process, so the image tells just whether there was one.
  stream.PutByte(words.registryFunction != nullptr);
}

void WritePropertyPayload(ChunkStream& stream, BiSymbol* property, RecordForm form) {
  const PropertyWords& words = property->kindWords.property;
  stream.PutPointer(words.parameterCount);
  if (form == kRecordReference) return;
  stream.PutPointer(words.requiredCount);
  // Without this flag the parameter list is not written, though the count above still is. With it
  // the rule of WriteParameters applies, spelled out here because the required count and this byte
  // stand between the count and the list.
  const bool ownParameters = property->flags & kFlagEventOrParameterList;
  stream.PutByte(ownParameters);
  if (ownParameters) {
    const int32_t length = ListLength(words.parameters);
    if (words.parameterCount != -1 && words.parameterCount != length) Unwritable(__LINE__);
    if (words.parameterCount == -1) stream.PutInt32(length);
    WriteList(stream, words.parameters, form);
  }
  WriteOptional(stream, words.letAccessor, form);
  WriteOptional(stream, words.getAccessor, form);
  WriteOptional(stream, words.setAccessor, form);
}

void WritePayload(ChunkStream& stream, BiSymbol* symbol, RecordForm form) {
  const bool full = form == kRecordFull;
  switch (symbol->kind) {
    case kSymbolNone:
    case kSymbolKeyword: return;
    case kSymbolModule:
      if (full) WriteModulePayload(stream, symbol);
      return;
    case kSymbolType: WriteTypePayload(stream, symbol, form); return;
    case kSymbolConstant:
      if (full) WriteConstantValue(stream, symbol->typeCode, symbol->kindWords.constant.value);
      return;
    case kSymbolVariable: WriteVariablePayload(stream, symbol, form); return;
    case kSymbolProcedure: WriteProcedurePayload(stream, symbol, form); return;
    case kSymbolRoutine: WriteRoutinePayload(stream, symbol, form); return;
    case kSymbolCodeBlock: WriteCodeBlockPayload(stream, symbol); return;
    case kSymbolTypeMember:
      if (full) stream.PutPointer(symbol->kindWords.typeMember.offset);
      return;
    case kSymbolNative: WriteNativePayload(stream, symbol, form); return;
    case kSymbolProperty: WritePropertyPayload(stream, symbol, form); return;
    // A namespace ends here too: it has no record, and WriteClassObjectTable stores it instead.
    default: Unwritable(__LINE__);
  }
}

// Class members are written inside their class.
bool IsClassMember(const BiSymbol* symbol) {
  // The type code of the parent decides: a class module is a module symbol with the code of an
  // object, while the symbols of a plain module give false and are written one by one.
  const BiSymbol* parent = symbol->parent;
  return symbol->scopeLevel > kScopeProgram && parent &&
         (parent->kind == kSymbolModule || parent->kind == kSymbolType) &&
         parent->typeCode == kTypeObject;
}

// Has to run before the first record, since records name their registry owner by these numbers.
// Chains of two and one entries get 1, 2 and 3. The numbers are given afresh on each call, so they
// hold for one image.
void NumberClassObjects() {
  int32_t number = 0;
  for (BiSymbol* head : SymbolNameTables().namespaces) {
    for (BiSymbol* entry = head; entry; entry = entry->next)
      entry->kindWords.namespaceName.classObjectNumber = ++number;
  }
}

void WriteClassObjectTable(ChunkStream& stream) {
  const auto libraryName = ZuGetEngineServices().classLibraryName;
  CountPatch count(stream);
  for (const BiSymbol* head : SymbolNameTables().namespaces) {
    for (const BiSymbol* entry = head; entry; entry = entry->next) {
      const NamespaceWords& words = entry->kindWords.namespaceName;
      stream.PutString(entry->name);
      stream.PutString(words.classLibrary && libraryName ? libraryName(words.classLibrary)
                                                         : nullptr);
      stream.PutPointer(words.classObjectNumber);
      count.Add();
    }
  }
  count.Write();
}

// Types and external names of the program that no module declared, each
// once per save pass.
void WriteGlobals(ChunkStream& stream, const BiSymbol* program) {
  // The count cannot be known beforehand, since writing one type may write others inside it. If A
  // comes first and has a member of type B, B is stamped within A's record, the loop then passes
  // over it, and the two types count as 1.
  CountPatch count(stream);
  for (BiSymbol* head : SymbolNameTables().types) {
    for (BiSymbol* type = head; type; type = type->next) {
      if (type->module || type->program != program || !IsOwn(type) || WrittenThisPass(type))
        continue;
      WriteSymbol(type, stream, type->flags & kFlagExternal ? kRecordReference : kRecordFull);
      count.Add();
    }
  }
  for (BiSymbol* head : SymbolNameTables().others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) {
      // A name that is neither external nor a module's is not saved here.
      if (symbol->module || symbol->program != program || !IsOwn(symbol) ||
          !(symbol->flags & kFlagExternal) || WrittenThisPass(symbol))
        continue;
      // A registry procedure keeps its entry number and calling value, so
      // that the p-code naming its entry finds it again.
      WriteSymbol(symbol, stream, symbol->kind == kSymbolNative ? kRecordFull : kRecordReference);
      count.Add();
    }
  }
  count.Write();
}

// The module's types, then its other names except class members; a symbol
// written already in this pass (a type inside the record that first used
// it) is not written again.
void WriteModuleMembers(ChunkStream& stream, const BiSymbol* module) {
  // Types go first, so the names after them can mostly refer to their types by number. Unlike
  // among the globals, an external symbol gets the full form too.
  CountPatch count(stream);
  for (BiSymbol* head : SymbolNameTables().types) {
    for (BiSymbol* type = head; type; type = type->next) {
      if (type->module != module || !IsOwn(type) || WrittenThisPass(type)) continue;
      WriteSymbol(type, stream, kRecordFull);
      count.Add();
    }
  }
  for (BiSymbol* head : SymbolNameTables().others) {
    for (BiSymbol* symbol = head; symbol; symbol = symbol->next) {
      if (symbol->module != module || IsClassMember(symbol) || WrittenThisPass(symbol)) continue;
      WriteSymbol(symbol, stream, kRecordFull);
      count.Add();
    }
  }
  count.Write();
}

}  // namespace

// Makes all earlier stamps out of date at once. WriteModuleSymbols does not call it, so that
// modules saved in one pass share the globals: the first writes them, and the later ones leave
// them out.
void BumpSavePass() { ++g_savePass; }

int32_t CurrentSavePass() { return g_savePass; }

// The symbol is stamped first, so a record that leads back to it (a class
// whose member has the class as its type) names it by number.
void WriteSymbol(BiSymbol* symbol, ChunkStream& stream, RecordForm form) {
  const int32_t kind = symbol->kind;
  if (kind < kSymbolNone || kind > kSymbolKeyword || kind == kSymbolProgram) Unwritable(__LINE__);
  symbol->savePass = g_savePass;
  const bool full = form == kRecordFull;
  stream.PutByte(form);
  stream.PutString(symbol->name);
  stream.PutInt32(SymbolObjectNumber(symbol));
  stream.PutInt32(ClassObjectNumber(symbol->registryOwner));
  // The parent is stored as a yes or no; the reader works out which symbol it is from the place of
  // the record.
  stream.PutByte(symbol->parent != nullptr);
  stream.PutInt32(kind);
  stream.PutInt32(symbol->typeCode);
  stream.PutInt32(symbol->size);
  if (full) {
    stream.PutInt32(symbol->scopeLevel);
    stream.PutInt32(symbol->storageClass);
    stream.PutInt32(symbol->suffixType);
    stream.PutInt32(symbol->value);
  }
  WriteTypeSymbol(stream, symbol, form);
  WriteDimensions(stream, symbol);
  // The flags have to precede the payload, whose layout depends on them: the reader looks for a
  // frame variable's stored value, for instance, when its flag is set.
  WriteFlags(stream, symbol, form);
  WritePayload(stream, symbol, form);
}

void WriteModuleSymbols(BiSymbol* module, ChunkStream& stream) {
  // The chunk is pushed even when there is no module, which then leaves it without records.
  stream.PushChunk(nullptr, 0);
  if (!module) return;
  NumberClassObjects();
  WriteSymbol(module, stream, kRecordFull);
  WriteClassObjectTable(stream);
  // Globals come before members, so that a member whose type is a global finds it stamped and
  // names it by number.
  WriteGlobals(stream, module->program);
  WriteModuleMembers(stream, module);
}
