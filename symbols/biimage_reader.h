#pragma once
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "symbols/biimage.h"
#include "symbols/bisym.h"

// Whether no symbol, storage block or native entry holds the number.
bool ObjectSlotEmpty(int32_t number);

// The kinds a record may have where it stands, one bit per SymbolKind.
using KindSet = uint32_t;
constexpr KindSet KindBit(int32_t kind) { return KindSet{1} << kind; }
inline constexpr KindSet kVariableKind = KindBit(kSymbolVariable);
// A procedure lists its local constants among its locals.
inline constexpr KindSet kLocalKinds = kVariableKind | KindBit(kSymbolConstant);
inline constexpr KindSet kCallableKinds =
    KindBit(kSymbolProcedure) | KindBit(kSymbolRoutine) | KindBit(kSymbolNative);
// What a module or the program declares: what the declaration objects
// stand for.
inline constexpr KindSet kTopLevelKinds = KindBit(kSymbolType) | KindBit(kSymbolConstant) |
                                          kVariableKind | kCallableKinds |
                                          KindBit(kSymbolCodeBlock) | KindBit(kSymbolProperty);

// The state of one module read, shared by the reader's sources.
//
// Every symbol the read makes is listed, and marked once a record of the
// read owns it (a member, parameter, local, accessor or initializer). A
// failed read destroys the symbols no record owns, which takes the owned
// ones with them, and so leaves nothing behind. To make that possible the
// reader refuses any record whose parts symbol destruction would not free
// (a procedure that is not defined but holds code, a stored value that a
// flag does not announce, ...), and reports the restored symbols to the
// declaration hook only once the whole module is read.
//
// References by number to symbols that come later in the image (the class
// of a class module, the scope of a label, a base class, a local bound
// elsewhere) are kept as fixups and resolved when every record is read.
class ImageReader {
public:
  ImageReader(ChunkStream& stream, ZiDecl* moduleDecl);

  // The steps of ReadModuleSymbols, in order; each throws ZuReadFailure.
  BiSymbol* ReadModuleRecord(const char* programName, const char* moduleName, ZiDecl* programDecl);
  void ReadClassObjectTable();
  void ReadGlobals();
  void ReadModuleMembers();
  void ResolveFixups();
  // Checks every code block the read made, or adds them to the unchecked
  // ones when given (biimage_readverify.cpp).
  void VerifyCode(std::vector<const BiSymbol*>* unchecked) const;
  // Hands the restored symbols to the declaration hook.
  void Report();
  // Destroys everything the read made.
  void Undo();

private:
  // Where a record stands, which decides its form, its parent and whether
  // a global the program has from an earlier image may hold its number.
  enum class Place {
    Module,      // the module's own record
    Global,      // a global, in either form
    Member,      // one of the module's symbols, full form
    Nested,      // inside another record, in that record's form
    InlineType,  // a type inside the record that first uses it
  };

  struct Head {
    RecordForm form;
    char* name;  // owned until the symbol takes it
    int32_t number;
    ZuRefObject* owner;
    bool hasParent;
    int32_t kind;
    int32_t typeCode;
    int32_t size;
    int32_t scopeLevel;
    int32_t storageClass;
    int32_t suffixType;
    int32_t value;
  };

  struct LabelFixup {
    LabelRecord* label;
    int32_t number;
  };
  struct BaseFixup {
    BiSymbol* classSymbol;
    int32_t offset;
    int32_t number;
  };
  // A local list with members bound elsewhere: the locals in order, each a
  // symbol or (symbol NULL) the number of one.
  struct LocalEntry {
    BiSymbol* symbol;
    int32_t number;
  };
  struct LocalFixup {
    BiSymbol* procedure;
    std::vector<LocalEntry> locals;
  };

  // Records (biimage_readrecord.cpp).
  // One record; with a required number (not 0) the record must carry it.
  // A nested record must be of one of the kinds; elsewhere the place
  // decides them.
  BiSymbol* ReadSymbol(BiSymbol* parent, RecordForm form, Place place, int32_t requiredNumber,
                       KindSet nestedKinds = 0);
  Head ReadHead(RecordForm form, Place place, KindSet nestedKinds);
  BiSymbol* MakeSymbol(const Head& head, BiSymbol* parent, Place place);
  void ReadBody(BiSymbol* symbol, RecordForm form, Place place);
  void ReadTypeSymbol(BiSymbol* symbol, RecordForm form);
  void ReadDimensions(BiSymbol* symbol);
  void ReadFlags(BiSymbol* symbol, RecordForm form);
  // A global of this program that an earlier image restored under the
  // same number, kind, type code, name and owner.
  bool IsRepeat(const Head& head, Place place) const;
  // An object number: of a record (above the predefined numbers), or of a
  // reference (any number; 0 too when allowed).
  int32_t ReadNumber(const char* what, bool record, bool allowZero);

  // Kind payloads (biimage_readkinds.cpp).
  void ReadPayload(BiSymbol* symbol, RecordForm form);
  void ReadModulePayload(BiSymbol* module);
  void ReadTypePayload(BiSymbol* type, RecordForm form);
  // The registry-binding byte.
  bool ReadClassPayload(BiSymbol* classSymbol, RecordForm form);
  void CheckUserTypeMembers(const BiSymbol* type) const;
  void ReadVariablePayload(BiSymbol* variable, RecordForm form);
  void GiveStorage(BiSymbol* variable);
  void ReadProcedurePayload(BiSymbol* procedure, RecordForm form);
  void ReadRoutinePayload(BiSymbol* routine, RecordForm form);
  void ReadCodeBlockPayload(BiSymbol* codeBlock);
  void ReadNativePayload(BiSymbol* native, RecordForm form);
  void BindNative(BiSymbol* native, int32_t entryNumber, bool hasRegistryFunction);
  void ReadPropertyPayload(BiSymbol* property, RecordForm form);
  // Nested records chained through `sibling` into the list word as they
  // come; owned unless the parent's destruction leaves the list alone.
  void ReadList(BiSymbol* parent, RecordForm form, int32_t count, bool owned, KindSet kinds,
                BiSymbol** list);
  // A parameter count (-1: not counted, the actual number follows), then
  // the parameters into the list word.
  intptr_t ReadParameters(BiSymbol* parent, RecordForm form, bool allowed, BiSymbol** list);
  BiSymbol* ReadOptional(BiSymbol* parent, RecordForm form, KindSet kinds);
  // A name or text; an empty one as an allocated empty text.
  char* ReadName(const char* what);
  // Whether the value of the symbol (a variable, a member, an array
  // element type) fits the bytes its size gives it, as clearing and copying
  // values take them: built-in types at their size, a user Type already
  // read at its size, an array's bounds inside its data.
  bool ValueFits(const BiSymbol* symbol) const;

  // Frames (biimage_readframe.cpp): every local and parameter slot of a
  // procedure with code inside its frame, which is no larger than they need.
  void CheckFrame(const BiSymbol* procedure) const;
  // The end of the variable's slot in the frame (0 for one outside it).
  int64_t CheckFrameSlot(const BiSymbol* procedure, const BiSymbol* variable,
                         bool parameter) const;

  // Tables and ownership (biimage_read.cpp).
  void Own(BiSymbol* symbol);
  bool IsOwned(const BiSymbol* symbol) const;
  bool MadeByThisRead(const BiSymbol* symbol) const;
  void EnterType(BiSymbol* type);
  void EnterTopLevel(BiSymbol* symbol, bool global);
  void LinkInReadOrder(BiSymbol* symbol);
  void Destroy(size_t firstMade);
  ZuRefObject* Owner(int32_t classObjectNumber) const;
  bool Repeating() const { return repeatDepth_ > 0; }

  ChunkStream& stream_;
  ZiDecl* moduleDecl_;
  BiSymbol* module_ = nullptr;
  BiSymbol* program_ = nullptr;
  std::vector<BiSymbol*> made_;  // in the order they were made
  std::unordered_set<const BiSymbol*> madeSet_;
  std::unordered_set<const BiSymbol*> ownedSet_;
  std::vector<ZuRefObject*> classObjects_;
  // While above 0, records are read into symbols of their own that are
  // destroyed afterwards: a global the program has from an earlier image.
  int32_t repeatDepth_ = 0;
  int32_t depth_ = 0;  // records being read, one inside the other
  int64_t storageBytes_ = 0;
  int32_t moduleClassNumber_ = 0;  // the class of a class module
  std::vector<LabelFixup> labelFixups_;
  std::vector<BaseFixup> baseFixups_;
  std::vector<LocalFixup> localFixups_;
  std::vector<BiSymbol*> codeProcedures_;                // get their cleanup tables at the end
  std::unordered_set<const BiSymbol*> typesInProgress_;  // user Types whose members are read
  std::vector<BiSymbol*> reports_;
  std::unordered_set<const BiSymbol*> declaredWhenWritten_;  // non-types with flag bit 30
  std::unordered_map<int32_t, BiSymbol*> lastLinked_;  // by chain: bucket x 2, + 1 for types
};
