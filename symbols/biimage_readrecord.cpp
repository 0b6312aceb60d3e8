#include "foundation/zualloc.h"
#include "symbols/bidestroy.h"
#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_table.h"

// The parts every record has: its head, type symbol, dimensions and flags.

namespace {

constexpr int32_t kMaxDimensions = UINT8_MAX;
constexpr int32_t kMaxRecordDepth = 64;

// Counts one more level of nesting for the length of a scope.
class DepthGuard {
public:
  explicit DepthGuard(int32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

private:
  int32_t& depth_;
};
constexpr int32_t kLastTypeCode = kTypeAny;
constexpr int32_t kLastClassFlag = 4;

bool ReadBool(ChunkStream& stream, const char* what) {
  const int8_t byte = stream.GetByte();
  if (byte != 0 && byte != 1) ImageReadFail("%s byte is %d", what, byte);
  return byte == 1;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

int32_t ImageReader::ReadNumber(const char* what, bool record, bool allowZero) {
  const int32_t number = stream_.GetInt32();
  if (number == 0 && allowZero) return 0;
  const int32_t low = record ? kPredefinedObjectNumbers + 1 : 1;
  if (!InRange(number, low, kMaxImageObjectNumber))
    ImageReadFail("%s has the object number %d", what, number);
  return number;
}

// The head is read into plain values first, so nothing is made for a record
// whose head is damaged.
ImageReader::Head ImageReader::ReadHead(RecordForm form, Place place, KindSet nestedKinds) {
  Head head{};
  const int8_t storedForm = stream_.GetByte();
  if (storedForm != kRecordFull && storedForm != kRecordReference)
    ImageReadFail("a record has the form %d", storedForm);
  head.form = static_cast<RecordForm>(storedForm);
  if (place != Place::Global && head.form != form)
    ImageReadFail("a record is in the %s form inside one in the other",
                  head.form == kRecordFull ? "full" : "reference");
  head.name = ReadName("a record");
  ImageBlock name(head.name);
  head.number = ReadNumber("a record", true, false);
  head.owner = Owner(stream_.GetInt32());
  head.hasParent = ReadBool(stream_, "a record's has-parent");
  head.kind = stream_.GetInt32();
  head.typeCode = stream_.GetInt32();
  head.size = stream_.GetInt32();
  // A type joins the types table, so it is never also on a list of
  // another record, which would destroy it a second time.
  KindSet kinds = nestedKinds & ~KindBit(kSymbolType);
  if (place == Place::Module) kinds = KindBit(kSymbolModule);
  if (place == Place::Global || place == Place::Member) kinds = kTopLevelKinds;
  if (place == Place::InlineType) kinds = KindBit(kSymbolType);
  if (!InRange(head.kind, kSymbolNone, kSymbolNamespace) || !(kinds & KindBit(head.kind)))
    ImageReadFail("the record %s has the kind %d here", PrintableText(head.name), head.kind);
  if (!InRange(head.typeCode, 0, kLastTypeCode) || !InRange(head.size, 0, kMaxImageStorageBytes))
    ImageReadFail("the record %s has the type code %d and the size %d", PrintableText(head.name),
                  head.typeCode, head.size);
  if (head.form == kRecordFull) {
    head.scopeLevel = stream_.GetInt32();
    head.storageClass = stream_.GetInt32();
    head.suffixType = stream_.GetInt32();
    head.value = stream_.GetInt32();
    if (!InRange(head.scopeLevel, kScopePredefined, kScopeProcedure) ||
        !InRange(head.storageClass, kStorageNone, kStorageFrame) ||
        !InRange(head.suffixType, 0, kLastTypeCode))
      ImageReadFail("the record %s has the level %d, storage class %d and suffix %d",
                    PrintableText(head.name), head.scopeLevel, head.storageClass, head.suffixType);
  }
  name.release();
  return head;
}

bool ImageReader::IsRepeat(const Head& head, Place place) const {
  if (place != Place::Global && place != Place::InlineType) return false;
  const BiSymbol* existing = ObjectSymbol(head.number);
  return existing && !MadeByThisRead(existing) && existing->program == program_ &&
         !existing->module && GetSymbolOrigin(existing->flags) == kOriginOwn &&
         existing->kind == head.kind && existing->typeCode == head.typeCode &&
         existing->registryOwner == head.owner && NamesEqual(existing->name, head.name);
}

// A record that repeats a global read before is read into a symbol of its
// own, which stands nowhere and is destroyed afterwards; the global itself
// answers for it, so both modules share it, its storage included. Records
// nest no deeper than a program could make them, so that reading them (and
// destroying them) stays within the stack.
BiSymbol* ImageReader::ReadSymbol(BiSymbol* parent, RecordForm form, Place place,
                                  int32_t requiredNumber, KindSet nestedKinds) {
  if (depth_ >= kMaxRecordDepth) ImageReadFail("records nest deeper than %d", kMaxRecordDepth);
  const DepthGuard nesting(depth_);
  Head head = ReadHead(form, place, nestedKinds);
  ImageBlock name(head.name);
  if (requiredNumber && head.number != requiredNumber)
    ImageReadFail("the record %s has the number %d where %d was announced",
                  PrintableText(head.name), head.number, requiredNumber);
  const bool repeat = !Repeating() && IsRepeat(head, place);
  if (!Repeating() && !repeat && !ObjectSlotEmpty(head.number))
    ImageReadFail("the record %s takes the object number %d, which is in use",
                  PrintableText(head.name), head.number);
  const size_t firstMade = made_.size();
  if (repeat) ++repeatDepth_;
  BiSymbol* symbol = MakeSymbol(head, parent, place);
  ReadBody(symbol, head.form, place);
  if (!repeat) return symbol;
  --repeatDepth_;
  Destroy(firstMade);
  return ObjectSymbol(head.number);
}

BiSymbol* ImageReader::MakeSymbol(const Head& head, BiSymbol* parent, Place place) {
  BiSymbol* symbol = NewSymbol(head.name, head.kind);
  if (!symbol) ImageReadFail("no memory for the record %s", PrintableText(head.name));
  made_.push_back(symbol);
  madeSet_.insert(symbol);
  if (!Repeating()) {
    if (!PlaceObject(head.number, kObjectSymbol, symbol))
      ImageReadFail("no room for the object number %d", head.number);
    symbol->objectNumber = head.number;
    symbol->program = program_;
    if (place != Place::Nested) parent = module_;
  } else if (place != Place::Nested) {
    parent = nullptr;
  }
  if (head.hasParent) {
    symbol->parent = parent;
    if (parent && !Repeating())
      symbol->module = parent->kind == kSymbolModule ? parent : parent->module;
  }
  symbol->registryOwner = head.owner;
  symbol->typeCode = head.typeCode;
  symbol->size = head.size;
  symbol->scopeLevel = head.scopeLevel;
  symbol->storageClass = head.storageClass;
  symbol->suffixType = head.suffixType;
  symbol->value = head.value;
  return symbol;
}

// A module's symbol belongs to it, unless it is external: then it is the
// program's and outlives the module, as an external type does (the symbol
// tables keep one when its module goes). Such a symbol has neither the
// module nor its parent, and nor have the records inside it, which are read
// after this is settled. A global is the program's too: it keeps the
// module that wrote it as its parent but has no module, as when it was
// compiled (a class known only by its name, say), so that writing the
// program again puts it among the globals once more. So does a class
// written inside the record that first named it (a registry class first
// met as the result type of a registry member): writing it again gives
// the same record.
void ImageReader::ReadBody(BiSymbol* symbol, RecordForm form, Place place) {
  ReadTypeSymbol(symbol, form);
  ReadDimensions(symbol);
  ReadFlags(symbol, form);
  if (!Repeating() && place != Place::Module && place != Place::Nested) {
    // A Declare'd routine is external too, but its module's own, and so is
    // a native procedure that the module declared for itself (a run-time
    // service its embedded SQL calls): each goes with its module, as when
    // it was compiled, and is written among its module's names again.
    const bool modulesOwn = symbol->kind == kSymbolRoutine || symbol->kind == kSymbolNative;
    const bool outlivesModule = (symbol->flags & kFlagExternal) && !modulesOwn &&
                                (place == Place::Member || symbol->kind == kSymbolType);
    if (outlivesModule) {
      // A global or inline class keeps the module that wrote it as its
      // parent, as a registry class the compile bound does until its
      // module goes.
      if (symbol->parent == module_ && place == Place::Member) symbol->parent = nullptr;
      symbol->module = nullptr;
      // When it goes, the program lets go of the names it imports and
      // takes back the numbers of the registry classes it bound; anything
      // else would stay behind it, holding its object number, so that every
      // later image of the process was refused.
      if (symbol->kind != kSymbolType ? !IsProgramImport(symbol, program_)
                                      : place == Place::Member && symbol->typeCode != kTypeObject)
        ImageReadFail("the external record %s of the module is no class or name the program imports",
                      PrintableText(symbol->name));
    } else if (place == Place::Member) {
      // The module's types go with it as the children of its symbol.
      if (symbol->kind == kSymbolType && symbol->parent != module_)
        ImageReadFail("the type %s of the module is not its child", PrintableText(symbol->name));
      // So do its other own symbols: one without a parent would outlive
      // it, held by the host with no module to let it go.
      if (!symbol->parent)
        ImageReadFail("the record %s of the module has no parent", PrintableText(symbol->name));
      symbol->module = module_;
    } else if (place == Place::Global) {
      symbol->module = nullptr;
    }
  }
  ReadPayload(symbol, form);
}

// A type that is not inline was read before (or is predefined); only a
// class module names its class, which its module's symbols bring later.
void ImageReader::ReadTypeSymbol(BiSymbol* symbol, RecordForm form) {
  if (!ReadBool(stream_, "a type-symbol")) return;
  const int32_t number = ReadNumber("a type symbol", false, false);
  const bool inlineRecord = ReadBool(stream_, "an inline-type");
  if (symbol == module_) {
    if (inlineRecord) ImageReadFail("the module record holds a type record");
    moduleClassNumber_ = number;
    return;
  }
  if (inlineRecord) {
    symbol->typeSymbol = ReadSymbol(symbol, form, Place::InlineType, number);
    return;
  }
  if (Repeating()) return;
  BiSymbol* type = ObjectSymbol(number);
  if (!type || type->kind != kSymbolType)
    ImageReadFail("the type of %s, object %d, is no type", PrintableText(symbol->name), number);
  symbol->typeSymbol = type;
}

// Symbol destruction frees the dimensions of a Type member and of an array
// variable; no other symbol may have them.
void ImageReader::ReadDimensions(BiSymbol* symbol) {
  if (!ReadBool(stream_, "a dimensions")) return;
  const bool allowed = symbol->kind == kSymbolTypeMember ||
                       (symbol->kind == kSymbolVariable && symbol->typeCode == kTypeArray);
  const int32_t count = stream_.GetInt32();
  if (!allowed || !InRange(count, 1, kMaxDimensions))
    ImageReadFail("%s has %d dimensions", PrintableText(symbol->name), count);
  for (int32_t i = 0; i < count; ++i) {
    auto* node = static_cast<DimensionNode*>(ZuCalloc(1, sizeof(DimensionNode)));
    if (!node) ImageReadFail("no memory for the dimensions of %s", PrintableText(symbol->name));
    if (DimensionNode* first = symbol->dimensions) {
      first->last->next = node;
      first->last = node;
    } else {
      symbol->dimensions = node;
      node->last = node;
    }
    node->lowerBound = stream_.GetInt32();
    node->elementCount = stream_.GetInt32();
    node->stride = stream_.GetInt32();
  }
}

// Flags that no finished compile leaves, or that would keep symbol
// destruction from freeing a part of the symbol, are refused: origins
// other than the program's own (their names are not owned), a pending
// initializer (its word would be taken for a parse tree), a stored value on
// a module variable (its storage would never be freed), the local mark
// on anything but a variable (it would only be unlinked) and the mark of a
// registry's object constant on anything but a module variable (a class's
// member so marked gave its object back to a registry class instead of
// letting go of it, and the object was never freed). The mark of a
// symbol declared to the host is the host's of this process: it is kept on
// a type only, to tell whether to report it; for other symbols the reader
// notes it. Only a class or a user Type is ever declared: a fixed-length
// String's type so marked was held for the host, which never let it go.
void ImageReader::ReadFlags(BiSymbol* symbol, RecordForm form) {
  uint32_t flags = 0;
  uint32_t classFlags = 0;
  if (form == kRecordReference) {
    for (int bit : {2, 5, 11}) flags |= stream_.GetBits(1) << bit;
    flags |= kFlagExternal;
  } else {
    symbol->line = static_cast<uint16_t>(stream_.GetInt16());
    symbol->column = static_cast<uint16_t>(stream_.GetInt16());
    for (int bit = 0; bit < kFlagOriginShift; ++bit) flags |= stream_.GetBits(1) << bit;
    flags |= stream_.GetBits(2) << kFlagOriginShift;
    for (int bit = kFlagOriginShift + 2; bit < 32; ++bit) flags |= stream_.GetBits(1) << bit;
    for (int bit = 1; bit <= kLastClassFlag; ++bit) classFlags |= stream_.GetBits(1) << bit;
  }
  stream_.CloseBits();
  const bool moduleVariable = symbol->kind == kSymbolVariable &&
                              symbol->storageClass <= kStorageModule && form == kRecordFull;
  if (GetSymbolOrigin(flags) != kOriginOwn || (flags & kFlagInitializerPending) ||
      (moduleVariable && (flags & kFlagStoredValue)) ||
      ((flags & kFlagLocal) && symbol->kind != kSymbolVariable) ||
      ((flags & kFlagRegistryObjectConstant) && !moduleVariable) ||
      ((flags & kFlagDeclaredToHost) && symbol->kind == kSymbolType &&
       symbol->typeCode != kTypeObject && symbol->typeCode != kTypeUserType))
    ImageReadFail("the record %s has the flags 0x%08x", PrintableText(symbol->name), flags);
  if (symbol->kind != kSymbolType && (flags & kFlagDeclaredToHost)) {
    declaredWhenWritten_.insert(symbol);
    flags &= ~kFlagDeclaredToHost;
  }
  symbol->flags = flags;
  symbol->classFlags = classFlags;
}
