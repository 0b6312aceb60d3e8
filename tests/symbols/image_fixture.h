#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuexcept.h"
#include "foundation/zustrutil.h"
#include "runtime/bistring.h"
#include "symbols/bideftype.h"
#include "symbols/biimage.h"
#include "symbols/bilabel.h"
#include "symbols/biproc.h"
#include "symbols/biprocscope.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_options.h"
#include "teardown_fixture.h"

using Bytes = std::vector<uint8_t>;
// An image: its buffers in order.
using Image = std::vector<Bytes>;

// Module images of symbols declared through the symbol layer, written and
// read back with real destruction; every block a test makes must be gone at
// its end. Symbols get fixed object numbers, so the bytes do not depend on
// what other tests numbered before.
class ImageTest : public TeardownTest {
protected:
  static constexpr int32_t kFirstNumber = 700001;

  void SetUp() override {
    TeardownTest::SetUp();
    BumpSavePass();
    nextNumber_ = kFirstNumber;
  }

  void InstallServices(ZuEngineServices& services) override {
    TeardownTest::InstallServices(services);
    services.nativeService = [](const char* name) -> void* {
      return NamesEqual(name, "NativeBeep") ? reinterpret_cast<void*>(&NativeBeep) : nullptr;
    };
  }

  static void NativeBeep() {}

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
  BiSymbol* FrameVariable(BiSymbol* procedure, const char* name, int32_t typeCode,
                          BiSymbol* type, bool parameter, uint32_t flags = 0) {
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

  static void EnterScope(BiSymbol* scope, int32_t level) {
    ScopeState& state = SymbolScopeState();
    state.currentScope = scope;
    state.declarationContext = scope;
    state.declarationLevel = level;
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
    TypeLayout record{};
    EXPECT_TRUE(LayoutTypeMembers(point->kindWords.type.typeMembers, &record));
    point->size = record.size;
    point->kindWords.type.alignment = record.alignment;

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
    EnterScope(move, kScopeProcedure);
    FrameVariable(move, "dx", kTypeLong, BuiltinTypeSymbol(kTypeLong), true);
    FrameVariable(move, "p", kTypeUserType, point, true, kFlagByRef);
    FrameVariable(move, "i", kTypeInteger, BuiltinTypeSymbol(kTypeInteger), false);
    LabelRecord* again = FindOrAddLabel(ZuStrDup("Again"), true, nullptr);
    again->codePosition = 1;
    again->savedByte = 5;
    CloseProcedureScope(move);
    move->kindWords.procedure.code = NewCode({7, 1, 2}, {{8, 0, 0, 0}, {9, 0, 2, 0}}, 6);
    EnterScope(module, kScopeModule);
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
  // heap copy so that the sanitizer sees a byte read past one.
  int32_t Read(const Image& image, BiSymbol** module, const char* moduleName = nullptr) {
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
    result = ReadModuleSymbols(Program()->name, moduleName, stream, nullptr, nullptr, module);
    if (result != 0) failure_ = ImageReadFailure();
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

  std::string failure_;
  int32_t nextNumber_ = kFirstNumber;
};
