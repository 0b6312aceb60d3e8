#include <algorithm>
#include <cstring>

#include "foundation/zuengine.h"
#include "foundation/zustrutil.h"
#include "symbols/bibindkind.h"
#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/bitypes.h"

// The payloads of modules, types, classes, constants, Type members and
// properties, and the lists of nested records.

namespace {

constexpr int32_t kDefTypeLetters = 26;
constexpr intptr_t kLabelTableGrowth = 16;
constexpr int kModuleOptionBits = 7;
constexpr int32_t kMaxAlignment = 16;

// The codes of DefInt, DefLng, DefSng, DefDbl, DefCur, DefStr and DefVar.
bool IsDefTypeCode(int32_t code) {
  switch (code) {
    case 0:
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeString: return true;
    default: return false;
  }
}

// Label records held until the module's table takes them.
class PendingLabels {
public:
  ~PendingLabels() {
    for (LabelRecord* label : labels_) {
      if (!label) continue;
      ZuFree(label->name);
      ZuFree(label);
    }
  }
  void Add(LabelRecord* label) { labels_.push_back(label); }
  // Moves the records into a new table of that capacity; false without memory.
  bool HandOver(ModuleWords& words, intptr_t capacity) {
    auto* table = static_cast<LabelRecord**>(
        ZuCalloc(static_cast<uint32_t>(capacity ? capacity : 1), sizeof(LabelRecord*)));
    if (!table) return false;
    std::copy(labels_.begin(), labels_.end(), table);
    words.labels = table;
    words.labelsInUse = static_cast<intptr_t>(labels_.size());
    words.labelCapacity = capacity;
    labels_.clear();
    return true;
  }

private:
  std::vector<LabelRecord*> labels_;
};

// The bytes a member or variable takes in its record.
int64_t Footprint(const BiSymbol* symbol) {
  return HeldByDescriptor(symbol) ? int64_t{kArrayDescriptorLayout.size} : symbol->size;
}

// Whether a member at that offset lies inside a record of that many bytes,
// aligned for its value, so that no access through it is misaligned.
bool MemberPlaced(const BiSymbol* member, int64_t offset, int64_t recordBytes) {
  if (!HasSlotLayout(member)) return false;
  const int32_t alignment = StorageLayout(member).alignment;
  return offset >= 0 && alignment > 0 && offset % alignment == 0 &&
         offset + Footprint(member) <= recordBytes;
}

intptr_t ReadAlignment(ChunkStream& stream, const BiSymbol* type) {
  const int32_t alignment = stream.GetInt32();
  if (alignment < 0 || alignment > kMaxAlignment || (alignment & (alignment - 1)) != 0)
    ImageReadFail("the type %s has the alignment %d", PrintableText(type->name), alignment);
  return alignment;
}

}  // namespace

char* ImageReader::ReadName(const char* what) {
  char* text = stream_.GetString();
  if (!text) text = ZuStrDup("");
  if (!text) ImageReadFail("no memory for the name of %s", what);
  return text;
}

void ImageReader::ReadList(BiSymbol* parent, RecordForm form, int32_t count, bool owned,
                           KindSet kinds, BiSymbol** list) {
  if (count < 0) ImageReadFail("%s counts %d members", PrintableText(parent->name), count);
  for (int32_t i = 0; i < count; ++i) {
    BiSymbol* symbol = ReadSymbol(parent, form, Place::Nested, 0, kinds);
    *list = symbol;
    list = &symbol->sibling;
    if (owned) Own(symbol);
  }
}

intptr_t ImageReader::ReadParameters(BiSymbol* parent, RecordForm form, bool allowed,
                                     BiSymbol** list) {
  const int32_t count = stream_.GetInt32();
  const int32_t records = count == -1 ? stream_.GetInt32() : count;
  if (count < -1 || records < 0 || (records > 0 && !allowed))
    ImageReadFail("%s counts %d parameters", PrintableText(parent->name), records);
  ReadList(parent, form, records, true, kVariableKind, list);
  return count;
}

BiSymbol* ImageReader::ReadOptional(BiSymbol* parent, RecordForm form, KindSet kinds) {
  const int8_t present = stream_.GetByte();
  if (present != 0 && present != 1)
    ImageReadFail("a member of %s is marked %d", PrintableText(parent->name), present);
  if (!present) return nullptr;
  BiSymbol* symbol = ReadSymbol(parent, form, Place::Nested, 0, kinds);
  Own(symbol);
  return symbol;
}

void ImageReader::ReadPayload(BiSymbol* symbol, RecordForm form) {
  const bool full = form == kRecordFull;
  switch (symbol->kind) {
    case kSymbolModule: ReadModulePayload(symbol); return;
    case kSymbolType: ReadTypePayload(symbol, form); return;
    case kSymbolConstant:
      if (full) ReadConstantValue(stream_, symbol->typeCode, symbol->kindWords.constant.value);
      return;
    case kSymbolVariable: ReadVariablePayload(symbol, form); return;
    case kSymbolProcedure: ReadProcedurePayload(symbol, form); return;
    case kSymbolRoutine: ReadRoutinePayload(symbol, form); return;
    case kSymbolCodeBlock: ReadCodeBlockPayload(symbol); return;
    case kSymbolTypeMember:
      if (full) {
        symbol->kindWords.typeMember.offset = stream_.GetInt32();
        if (symbol->kindWords.typeMember.offset < 0)
          ImageReadFail("the member %s lies before its record", PrintableText(symbol->name));
      }
      return;
    case kSymbolNative: ReadNativePayload(symbol, form); return;
    case kSymbolProperty: ReadPropertyPayload(symbol, form); return;
    default: ImageReadFail("a record of kind %d", symbol->kind);
  }
}

void ImageReader::ReadModulePayload(BiSymbol* module) {
  ModuleWords& words = module->kindWords.module;
  uint32_t bytes = 0;
  ImageBlock defTypes(static_cast<char*>(stream_.GetBlob(&bytes)));
  int32_t codes[kDefTypeLetters];
  if (bytes != sizeof codes) ImageReadFail("the Def-type table holds %u bytes", bytes);
  std::memcpy(codes, defTypes.get(), sizeof codes);
  for (int32_t code : codes)
    if (!IsDefTypeCode(code)) ImageReadFail("the Def-type table holds the type code %d", code);
  std::memcpy(words.defTypes, codes, sizeof codes);

  const int32_t inUse = stream_.GetInt32();
  const int32_t capacity = stream_.GetInt32();
  if (inUse < 0 || capacity < inUse || capacity - inUse > kLabelTableGrowth)
    ImageReadFail("the label table has %d labels in %d places", inUse, capacity);
  PendingLabels labels;
  for (int32_t i = 0; i < inUse; ++i) {
    ImageBlock name(stream_.GetString());
    if (!name) {
      labels.Add(nullptr);
      continue;
    }
    const int32_t position = stream_.GetInt32();
    const int32_t scope = ReadNumber("a label's scope", false, true);
    const auto savedByte = static_cast<uint8_t>(stream_.GetByte());
    auto* label = static_cast<LabelRecord*>(ZuCalloc(1, sizeof(LabelRecord)));
    if (!label) ImageReadFail("no memory for a label");
    *label = {name.release(), position, nullptr, savedByte, 0};
    labels.Add(label);
    if (scope) labelFixups_.push_back({label, scope});
  }
  if (!labels.HandOver(words, capacity)) ImageReadFail("no memory for the label table");

  words.savedByte = static_cast<uint8_t>(stream_.GetBits(1));
  words.optionFlags = 0;
  for (int bit = 0; bit < kModuleOptionBits; ++bit) words.optionFlags |= stream_.GetBits(1) << bit;
  stream_.CloseBits();
}

// Every member lies inside the record, aligned for its value, and holds a
// value that fits it; a member whose type is still being read (this one
// among them) would make the Type hold itself. The Type's alignment is at
// least each member's and its size a multiple of it, so a member stays
// aligned wherever the record is placed, an array element included. The
// record ends where the last member ends, rounded up to that alignment, as
// the members' layout makes it.
void ImageReader::CheckUserTypeMembers(const BiSymbol* type) const {
  const int64_t alignment = type->kindWords.type.alignment;
  int64_t end = 0;
  for (const BiSymbol* member = type->kindWords.type.typeMembers; member;
       member = member->sibling) {
    if (member->kind != kSymbolTypeMember || !ValueFits(member) ||
        !MemberPlaced(member, member->kindWords.typeMember.offset, type->size) ||
        StorageLayout(member).alignment > alignment)
      ImageReadFail("the member %s does not fit the Type %s", PrintableText(member->name),
                    PrintableText(type->name));
    end = std::max(end, member->kindWords.typeMember.offset + Footprint(member));
  }
  if (!type->kindWords.type.typeMembers) return;
  if (type->size % alignment != 0)
    ImageReadFail("the Type %s of %d bytes is not a whole number of its alignment %d",
                  PrintableText(type->name), type->size, static_cast<int32_t>(alignment));
  if (type->size > (end + alignment - 1) / alignment * alignment)
    ImageReadFail("the Type %s of %d bytes is larger than its members", PrintableText(type->name),
                  type->size);
}

void ImageReader::ReadTypePayload(BiSymbol* type, RecordForm form) {
  const bool full = form == kRecordFull;
  TypeWords& words = type->kindWords.type;
  bool bindingFlag = false;
  switch (type->typeCode) {
    case kTypeAddress:
      if (full) words.alignment = ReadAlignment(stream_, type);
      break;
    case kTypeString: type->flags |= kFlagFixedString; break;
    case kTypeUserType:
      if (full) {
        words.alignment = ReadAlignment(stream_, type);
        typesInProgress_.insert(type);
        ReadList(type, form, stream_.GetInt32(), true, KindBit(kSymbolTypeMember),
                 &words.typeMembers);
        CheckUserTypeMembers(type);
        typesInProgress_.erase(type);
      }
      break;
    case kTypeObject: bindingFlag = ReadClassPayload(type, form); break;
    default:
      ImageReadFail("the type %s has the type code %d", PrintableText(type->name), type->typeCode);
  }
  if (Repeating()) return;
  EnterType(type);
  if (type->kind != kSymbolType || type->typeCode != kTypeObject) return;
  if (full) BindClassKind(type);
  const auto bindingFlags = ZuGetEngineServices().registryBindingFlags;
  if (type->registryBinding && bindingFlags) {
    if (uint32_t* flagWord = bindingFlags(type->registryBinding)) *flagWord = bindingFlag;
  }
}

namespace {

bool IsBasicProcedure(const BiSymbol* symbol) { return symbol && symbol->kind == kSymbolProcedure; }

// A class the program imports from the registry runs none of the
// program's code: its members are the registry's. A procedure of the
// program in one would outlive its module with locals that nothing lets
// go of, their object numbers in use for the rest of the process.
bool RunsProgramCode(const TypeWords& words) {
  if (IsBasicProcedure(words.constructor) || IsBasicProcedure(words.destructor)) return true;
  for (const BiSymbol* list : {words.methods, words.events}) {
    for (const BiSymbol* member = list; member; member = member->sibling)
      if (IsBasicProcedure(member)) return true;
  }
  for (const BiSymbol* property = words.properties; property; property = property->sibling) {
    if (property->kind != kSymbolProperty) continue;
    const PropertyWords& accessors = property->kindWords.property;
    if (IsBasicProcedure(accessors.getAccessor) || IsBasicProcedure(accessors.letAccessor) ||
        IsBasicProcedure(accessors.setAccessor))
      return true;
  }
  return false;
}

}  // namespace

bool ImageReader::ReadClassPayload(BiSymbol* classSymbol, RecordForm form) {
  const bool full = form == kRecordFull;
  TypeWords& words = classSymbol->kindWords.type;
  if (full) {
    words.alignment = ReadAlignment(stream_, classSymbol);
    words.instanceSize = stream_.GetInt32();
    if (words.instanceSize < 0 || words.instanceSize > kMaxImageStorageBytes)
      ImageReadFail("the class %s has instances of %d bytes", PrintableText(classSymbol->name),
                    static_cast<int32_t>(words.instanceSize));
  }
  ReadList(classSymbol, form, stream_.GetInt32(), true, kVariableKind, &words.memberVariables);
  ReadList(classSymbol, form, stream_.GetInt32(), true, kCallableKinds, &words.methods);
  ReadList(classSymbol, form, stream_.GetInt32(), true, KindBit(kSymbolProperty),
           &words.properties);
  // A registry class's events are declared as properties: the class
  // registry raises them, no procedure of the program does.
  ReadList(classSymbol, form, stream_.GetInt32(), true,
           kCallableKinds | KindBit(kSymbolProperty), &words.events);
  words.constructor = ReadOptional(classSymbol, form, kCallableKinds);
  words.destructor = ReadOptional(classSymbol, form, kCallableKinds);
  const int32_t baseCount = stream_.GetInt32();
  if (baseCount < 0)
    ImageReadFail("the class %s has %d bases", PrintableText(classSymbol->name), baseCount);
  for (int32_t i = 0; i < baseCount; ++i) {
    const int32_t offset = stream_.GetInt32();
    const int32_t number = ReadNumber("a base class", false, false);
    if (offset < 0 || (full && offset + kPointerLayout.size > words.instanceSize))
      ImageReadFail("a base part of %s lies outside its instance",
                    PrintableText(classSymbol->name));
    if (!Repeating()) baseFixups_.push_back({classSymbol, offset, number});
  }
  const int8_t bindingFlag = stream_.GetByte();
  if (bindingFlag != 0 && bindingFlag != 1)
    ImageReadFail("the class %s has the binding byte %d", PrintableText(classSymbol->name),
                  bindingFlag);
  if (!full) return bindingFlag;
  if ((classSymbol->flags & kFlagExternal) && RunsProgramCode(words))
    ImageReadFail("the registry class %s has procedures of the program",
                  PrintableText(classSymbol->name));
  // An instance's teardown clears every member at its offset, and clears
  // only a member that has storage: each one is a defined member variable.
  for (const BiSymbol* member = words.memberVariables; member; member = member->sibling) {
    if (member->storageClass != kStorageMember || !(member->flags & kFlagDefined) ||
        !ValueFits(member) ||
        !MemberPlaced(member, member->kindWords.variable.offset, words.instanceSize))
      ImageReadFail("the member %s does not fit the class %s", PrintableText(member->name),
                    PrintableText(classSymbol->name));
  }
  return bindingFlag;
}

void ImageReader::ReadPropertyPayload(BiSymbol* property, RecordForm form) {
  PropertyWords& words = property->kindWords.property;
  words.parameterCount = stream_.GetInt32();
  if (words.parameterCount < -1)
    ImageReadFail("the property %s counts %d parameters", PrintableText(property->name),
                  static_cast<int32_t>(words.parameterCount));
  if (form == kRecordReference) return;
  words.requiredCount = stream_.GetInt32();
  const int8_t ownList = stream_.GetByte();
  if (ownList != ((property->flags & kFlagEventOrParameterList) ? 1 : 0))
    ImageReadFail("the property %s has the parameter-list byte %d", PrintableText(property->name),
                  ownList);
  if (ownList) {
    const int32_t count = words.parameterCount == -1 ? stream_.GetInt32()
                                                     : static_cast<int32_t>(words.parameterCount);
    // Destroying a property leaves its own list alone; a failed read
    // destroys the list's records one by one.
    ReadList(property, form, count, false, kVariableKind, &words.parameters);
  }
  words.letAccessor = ReadOptional(property, form, kCallableKinds);
  words.getAccessor = ReadOptional(property, form, kCallableKinds);
  words.setAccessor = ReadOptional(property, form, kCallableKinds);
}
