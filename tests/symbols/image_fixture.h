#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuexcept.h"
#include "foundation/zustrutil.h"
#include "lifecycle_fixture.h"
#include "platform/codepage.h"
#include "program_tables_fixture.h"
#include "symbols/bideftype.h"
#include "symbols/bidestroy.h"
#include "symbols/biimage.h"
#include "symbols/bilabel.h"
#include "symbols/bipredef.h"
#include "symbols/biproc.h"
#include "symbols/biprocscope.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/opcodes.h"
#include "symbols/zwbi_options.h"
#include "values/bistringvalue.h"

using Bytes = std::vector<uint8_t>;
// An image: its buffers in order.
using Image = std::vector<Bytes>;

// The encoding of the chunk stream, written out once more by hand so that
// the golden images below do not lean on the writer: little-endian values
// at their natural alignment (at most 8), zero padding, strings and blobs as
// an aligned 32-bit length and the bytes, bit fields most significant first
// in a byte that any other value closes.
class Golden {
public:
  Golden& Byte(uint8_t value) {
    CloseBits();
    bytes_.push_back(value);
    return *this;
  }
  Golden& I16(int16_t value) { return Put(&value, 2); }
  Golden& I32(int32_t value) { return Put(&value, 4); }
  Golden& Text(const std::string& text) {
    I32(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  Golden& Blob(const void* data, size_t length) {
    I32(static_cast<int32_t>(length));
    const auto* first = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + length);
    return *this;
  }
  Golden& Bits(uint32_t value, int count) {
    if (bitsUsed_ == 0 || bitsUsed_ + count > 8) {
      CloseBits();
      bytes_.push_back(0);
      bitsUsed_ = 0;
    }
    bitsUsed_ += count;
    bytes_.back() |= static_cast<uint8_t>((value & ((1u << count) - 1)) << (8 - bitsUsed_));
    return *this;
  }
  Golden& CloseBits() {
    bitsUsed_ = 0;
    return *this;
  }

  // The parts of a record.
  Golden& Head(const char* name, int32_t number, int32_t kind, int32_t typeCode, int32_t size) {
    return Byte(kRecordFull)
        .Text(name)
        .I32(number)
        .I32(0)
        .Byte(1)
        .I32(kind)
        .I32(typeCode)
        .I32(size);
  }
  Golden& Levels(int32_t scopeLevel, int32_t storageClass) {
    return I32(scopeLevel).I32(storageClass).I32(0).I32(0);
  }
  Golden& NoType() { return Byte(0); }
  Golden& TypeByNumber(int32_t number) { return Byte(1).I32(number).Byte(0); }
  Golden& NoDimensions() { return Byte(0); }
  Golden& Flags(uint16_t line, uint16_t column, uint32_t flags) {
    I16(static_cast<int16_t>(line)).I16(static_cast<int16_t>(column));
    for (int bit = 0; bit < 8; ++bit) Bits(flags >> bit, 1);
    Bits(flags >> 8, 2);
    for (int bit = 10; bit < 32; ++bit) Bits(flags >> bit, 1);
    for (int bit = 1; bit <= 4; ++bit) Bits(0, 1);
    return CloseBits();
  }

  // A full record without type symbol or dimensions, up to its payload.
  Golden& Record(const char* name, int32_t number, int32_t kind, int32_t typeCode, int32_t size,
                 uint32_t flags = 0, int32_t scopeLevel = 2, int32_t storageClass = 0) {
    return Head(name, number, kind, typeCode, size)
        .Levels(scopeLevel, storageClass)
        .NoType()
        .NoDimensions()
        .Flags(0, 0, flags);
  }

  // A procedure's payload up to its locals: no parameters, the count of
  // locals, frame size and result offset 0, no handler names.
  Golden& ProcedureHead(int32_t locals) {
    return I32(0).I32(locals).I32(0).I32(0).Text("").Text("");
  }
  // A local that another scope holds, by its object number.
  Golden& BoundLocal(int32_t number) { return I32(1).I32(number); }
  // A variable's payload up to its initializer mark: offset 0, storage
  // under the number, the declared name.
  Golden& ModuleStorage(int32_t storageNumber, const std::string& declaredName = "") {
    return I32(0).I32(storageNumber).Text(declaredName);
  }

  const Bytes& bytes() const { return bytes_; }

private:
  Golden& Put(const void* value, size_t size) {
    CloseBits();
    while (bytes_.size() % size) bytes_.push_back(0);
    const auto* first = static_cast<const uint8_t*>(value);
    bytes_.insert(bytes_.end(), first, first + size);
    return *this;
  }

  Bytes bytes_;
  int bitsUsed_ = 0;
};

// Where two byte strings part, for a failure message.
inline std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return "equal";
  char text[96];
  std::snprintf(text, sizeof text, "first difference at byte %zu of %zu (expected %zu)", at,
                actual.size(), expected.size());
  return text;
}

// The k-th fixed object number of the image tests, from 1. Kept low: the
// object table never shrinks, and other tests of the process count on a
// small one.
constexpr int32_t ObjectNo(int32_t k) { return 9000 + k; }

// Module images of symbols declared through the symbol layer, written and
// read back with real destruction; every block a test makes must be gone at
// its end (a program goes with its last module). Symbols get fixed object
// numbers, so the bytes do not depend on what other tests numbered before.
class ImageTest : public ProgramTablesFixture<LifecycleTest> {
protected:
  static constexpr int32_t kFirstNumber = ObjectNo(1);
  static constexpr int32_t kNumbersUsed = 20;

  void SetUp() override {
    ProgramTablesFixture::SetUp();
    BumpSavePass();
  }

  void InstallServices(ZuEngineServices& services) override {
    services.destroyModule = DestroySymbol;
    // Images of programs that print name the console Print, which every
    // host has; the images are only read here, never run.
    services.nativeService = [](const char* name) -> void* {
      return NamesEqual(name, "NativeBeep") || NamesEqual(name, "Print")
                 ? reinterpret_cast<void*>(&NativeBeep)
                 : nullptr;
    };
  }

  static void NativeBeep() {}

  BiSymbol* Program() const { return FindProgramSymbol(program_.c_str(), false); }
  int32_t ModuleCount() const { return Program() ? Program()->value : 0; }

  // Gives the symbol the next fixed object number.
  int32_t Number(BiSymbol* symbol) {
    EXPECT_TRUE(PlaceObject(nextNumber_, kObjectSymbol, symbol));
    symbol->objectNumber = nextNumber_;
    return nextNumber_++;
  }

  // A module variable of a built-in type with its storage under the next
  // fixed number.
  BiSymbol* ModuleVariableNumbered(const char* name, int32_t typeCode, int32_t storageClass) {
    BiSymbol* variable = Declare(name, kSymbolVariable);
    Number(variable);
    variable->typeCode = typeCode;
    variable->typeSymbol = BuiltinTypeSymbol(typeCode);
    variable->size = TypeSize(typeCode);
    variable->kindWords.variable.storageNumber = nextNumber_++;
    SetStorageClass(storageClass, variable);
    return variable;
  }

  // A frame variable of the procedure being declared.
  BiSymbol* FrameVariable(BiSymbol* procedure, const char* name, int32_t typeCode, BiSymbol* type,
                          bool parameter, uint32_t flags = 0) {
    BiSymbol* variable = Declare(name, kSymbolVariable);
    Number(variable);
    variable->flags |= flags;
    variable->typeCode = typeCode;
    variable->typeSymbol = type;
    variable->size = type->size;
    if (!parameter) {
      SetStorageClass(kStorageFrame, variable);
      return variable;
    }
    variable->storageClass = kStorageFrame;
    variable->flags |= kFlagDefined;
    AllocateFrameSlot(variable, procedure, true, false);
    ProcedureWords& words = procedure->kindWords.procedure;
    BiSymbol** link = &words.parameters;
    while (*link) link = &(*link)->sibling;
    *link = variable;
    ++words.parameterCount;
    return variable;
  }

  static CodeBlock* NewCode(std::vector<int32_t> words, std::vector<LineRecord> lines,
                            int32_t stackDepth) {
    auto* code = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
    code->wordCount = static_cast<int32_t>(words.size());
    code->code = static_cast<int32_t*>(ZuMalloc(static_cast<uint32_t>(words.size() * 4)));
    std::memcpy(code->code, words.data(), words.size() * 4);
    code->lineCount = static_cast<int32_t>(lines.size());
    code->lines = static_cast<LineRecord*>(ZuMalloc(static_cast<uint32_t>(lines.size() * 16)));
    std::memcpy(code->lines, lines.data(), lines.size() * 16);
    code->stackDepth = stackDepth;
    return code;
  }

  // The sample module:
  //   Option Explicit
  //   DefInt I
  //   Type Point: x As Long: y As Double: End Type
  //   Const Limit As Long = 42
  //   Const Greeting = "abc"
  //   Public Total As Double
  //   Private count As Integer
  //   Sub Move(ByVal dx As Long, p As Point)
  //     Dim i As Integer
  //   Again: ...
  //   End Sub
  BiSymbol* BuildSample(const char* moduleName = "Sample") {
    BiSymbol* module = EnterModule(moduleName);
    Number(module);
    ParseOptionDirective(module, "Option Explicit");
    module->kindWords.module.defTypes['I' - 'A'] = kTypeInteger;

    BiSymbol* point = ModuleType("Point", kTypeUserType);
    Number(point);
    point->line = 3;
    point->column = 1;
    BiSymbol** link = &point->kindWords.type.typeMembers;
    for (auto [name, code] : {std::pair{"x", kTypeLong}, std::pair{"y", kTypeDouble}}) {
      BiSymbol* member = NewSymbol(name, kSymbolTypeMember);
      Number(member);
      member->typeCode = code;
      member->typeSymbol = BuiltinTypeSymbol(code);
      member->size = TypeSize(code);
      member->parent = point;
      member->module = module;
      member->program = module->program;
      *link = member;
      link = &member->sibling;
    }
    LayOutUserType(point);

    BiSymbol* limit = Declare("Limit", kSymbolConstant);
    Number(limit);
    limit->typeCode = kTypeLong;
    limit->size = TypeSize(kTypeLong);
    limit->typeSymbol = BuiltinTypeSymbol(kTypeLong);
    const int32_t fortyTwo = 42;
    std::memcpy(limit->kindWords.constant.value, &fortyTwo, sizeof fortyTwo);

    BiSymbol* greeting = Declare("Greeting", kSymbolConstant);
    Number(greeting);
    greeting->typeCode = kTypeString;
    greeting->size = TypeSize(kTypeString);
    const BiString abc = CopyString("abc", 3);
    std::memcpy(greeting->kindWords.constant.value, &abc, sizeof abc);

    BiSymbol* total = ModuleVariableNumbered("Total", kTypeDouble, kStoragePublic);
    total->scopeLevel = kScopeProgram;
    total->flags |= kFlagPublicDeclared;
    ModuleVariableNumbered("count", kTypeInteger, kStorageModule)->line = 6;

    BiSymbol* move = Declare("Move", kSymbolProcedure);
    Number(move);
    move->typeCode = kTypeNone;
    move->flags |= kFlagDefined;
    move->line = 7;
    EnterDeclarationScope(move, kScopeProcedure);
    FrameVariable(move, "dx", kTypeLong, BuiltinTypeSymbol(kTypeLong), true);
    FrameVariable(move, "p", kTypeUserType, point, true, kFlagByRef);
    FrameVariable(move, "i", kTypeInteger, BuiltinTypeSymbol(kTypeInteger), false);
    LabelRecord* again = FindOrAddLabel(ZuStrDup("Again"), true, nullptr);
    again->codePosition = 1;
    again->savedByte = 5;
    CloseProcedureScope(move);
    move->kindWords.procedure.code = NewCode({kOpProcedureEntry, 0, move->objectNumber, kOpReturn},
                                             {{8, 0, 0, 0}, {9, 0, 3, 0}}, 6);
    EnterDeclarationScope(module, kScopeModule);
    return module;
  }

  // The header buffer and the symbol chunks of the module.
  Image Write(BiSymbol* module) {
    Image image;
    ChunkStream header;
    header.PushChunk(nullptr, 0);
    WriteModuleHeader(header, {module ? module->name : "", 0, 3});
    image.push_back(ChunkOf(header, 0));
    ChunkStream symbols;
    WriteModuleSymbols(module, symbols);
    for (uint32_t i = 0; i < symbols.ChunkCount(); ++i) image.push_back(ChunkOf(symbols, i));
    symbols.Free(true);
    header.Free(true);
    return image;
  }

  // Writes the module in a new save pass.
  Image WriteAgain(BiSymbol* module) {
    BumpSavePass();
    return Write(module);
  }

  // Reads the image as the program of this test, each buffer an exact-size
  // heap copy so that the sanitizer sees a byte read past one. With
  // uncheckedCode the code is not checked but listed there, as a program
  // does until all its modules are read.
  int32_t Read(const Image& image, BiSymbol** module, const char* moduleName = nullptr,
               std::vector<const BiSymbol*>* uncheckedCode = nullptr) {
    std::vector<std::unique_ptr<char[]>> copies;
    ChunkStream stream;
    for (const Bytes& buffer : image) {
      copies.push_back(std::make_unique<char[]>(buffer.size()));
      if (!buffer.empty()) std::memcpy(copies.back().get(), buffer.data(), buffer.size());
      stream.PushChunk(copies.back().get(), static_cast<uint32_t>(buffer.size()));
    }
    stream.SelectChunk(0);
    int32_t result = -1;
    try {
      ZuImageReadGuard reading;
      ReadModuleHeader(stream);
    } catch (const ZuReadFailure& failure) {
      *module = nullptr;
      failure_ = failure.reason;
      stream.Free(false);
      return -1;
    }
    result = ReadModuleSymbols(program_.c_str(), moduleName, stream, nullptr, nullptr, module,
                               &failure_, uncheckedCode);
    stream.Free(false);
    return result;
  }

  static Bytes ChunkOf(const ChunkStream& stream, uint32_t index) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.ChunkBuffer(index));
    return Bytes(data, data + stream.ChunkLength(index));
  }

  static void Remove(BiSymbol* module) {
    if (module) RemoveModuleSymbol(module);
  }

  // Removes the module, then destroys what the symbol tables keep past it
  // by design under the test's fixed numbers: external symbols lose only
  // their module, program-level types stay with their program.
  void RemoveAll(BiSymbol* module) {
    Remove(module);
    TypeTeardown teardown;
    for (int32_t number = kFirstNumber; number < kFirstNumber + kNumbersUsed; ++number) {
      if (BiSymbol* kept = ObjectSymbol(number)) {
        kept->flags &= ~kFlagDeclaredToHost;
        DestroySymbol(kept);
      }
    }
  }

  // A module header buffer as this engine writes it.
  static Bytes HeaderBuffer(const char* name, uint16_t pointerBits, const std::string& charset) {
    std::string blob(8, '\0');
    const uint16_t words[4] = {pointerBits, 1, 1, 1};
    std::memcpy(blob.data(), words, sizeof words);
    blob += charset;
    Golden header;
    header.Blob(blob.data(), blob.size()).Text(name).I32(0).I32(3);
    return header.bytes();
  }

  // A module "Hand", object ObjectNo(1), made by hand: its labels (in use,
  // capacity, labels; none by default), no class objects, the given
  // globals (none by default) and the given module symbol records.
  static Image HandImage(int32_t memberCount, const std::function<void(Golden&)>& members,
                         const std::function<void(Golden&)>& labels = nullptr,
                         int32_t globalCount = 0,
                         const std::function<void(Golden&)>& globals = nullptr) {
    Golden symbols;
    const int32_t defTypes[26] = {};
    symbols.Record("Hand", ObjectNo(1), kSymbolModule, 0, 0).Blob(defTypes, sizeof defTypes);
    if (labels) {
      labels(symbols);
    } else {
      symbols.I32(0).I32(0);
    }
    symbols.Bits(0, 1).Bits(0, 7).CloseBits().I32(0).I32(globalCount);
    if (globals) globals(symbols);
    symbols.I32(memberCount);
    if (members) members(symbols);
    return {HeaderBuffer("Hand", 64, CodePageCharsetName()), symbols.bytes()};
  }

  std::string failure_;
  int32_t nextNumber_ = kFirstNumber;
};
