#pragma once
// Small parse trees, symbols and code blocks for the tests of the code
// generator, the optimizer and constant folding. Trees are built by hand
// with the parse-tree store; symbols are bare records with the fields the
// generator reads, freed (and their object numbers cleared) at tear-down.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiler/bidisasm.h"
#include "compiler/bifold.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "compiler/bitree.h"
#include "compiler_fixture.h"
#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "symbols/bisym_objects.h"
#include "values/bistringvalue.h"

class EmitterTest : public CompilerTest {
protected:
  void SetUp() override {
    CompilerTest::SetUp();
    ZuEngineServices services = ZuGetEngineServices();
    SetFoldingServices(services);
    ZuSetEngineServices(services);
  }

  void TearDown() override {
    ResetGenerator();
    for (CodeBlock* block : blocks_) {
      ZuFree(block->code);
      ZuFree(block->lines);
      ZuFree(block);
    }
    for (BiSymbol* symbol : symbols_) {
      if (symbol->objectNumber) ClearObject(symbol->objectNumber);
      ZuFree(symbol->name);
      ZuFree(symbol);
    }
    CompilerTest::TearDown();
  }

  // A symbol freed at tear-down.
  BiSymbol* Symbol(const char* name, int32_t kind, int32_t type = 0) {
    BiSymbol* symbol = NewSymbol(name, kind);
    symbol->typeCode = type;
    symbols_.push_back(symbol);
    SymbolObjectNumber(symbol);
    return symbol;
  }

  // A variable: a frame offset for storage class 4, else a storage number.
  BiSymbol* Variable(const char* name, int32_t type, int32_t storageClass, int32_t where,
                     uint32_t flags = 0) {
    BiSymbol* symbol = Symbol(name, kSymbolVariable, type);
    symbol->storageClass = storageClass;
    symbol->flags = flags;
    if (storageClass == kStorageFrame)
      symbol->kindWords.variable.offset = where;
    else
      symbol->kindWords.variable.storageNumber = where;
    return symbol;
  }

  BiSymbol* FrameVariable(const char* name, int32_t type, int32_t offset) {
    return Variable(name, type, kStorageFrame, offset);
  }

  static ParseNode* Node(int32_t kind, int32_t type, std::initializer_list<ParseNode*> children = {},
                         BiSymbol* symbol = nullptr) {
    ParseNode* node = NewNode(kind, nullptr, static_cast<uint32_t>(children.size()), children);
    node->type = type;
    node->symbol = symbol;
    return node;
  }

  static ParseNode* Read(BiSymbol* symbol) { return Node(kNodeVariableRead, symbol->typeCode, {}, symbol); }

  static ParseNode* Assign(BiSymbol* symbol, ParseNode* value) {
    return Node(kNodeAssignment, symbol->typeCode, {value}, symbol);
  }

  static ParseNode* Integer(int16_t value) {
    ParseNode* node = Node(ConstantKind(kTypeInteger), kTypeInteger);
    node->value.integer = value;
    return node;
  }

  static ParseNode* Long(int32_t value) {
    ParseNode* node = Node(ConstantKind(kTypeLong), kTypeLong);
    node->value.longValue = value;
    return node;
  }

  static ParseNode* Double(double value) {
    ParseNode* node = Node(ConstantKind(kTypeDouble), kTypeDouble);
    node->value.doubleValue = value;
    return node;
  }

  static ParseNode* String(const char* text) {
    ParseNode* node = Node(ConstantKind(kTypeString), kTypeString);
    node->value.string = TemporaryStringOf(text);
    return node;
  }

  static ParseNode* Variant(const VARIANT& value) {
    ParseNode* node = Node(ConstantKind(kTypeVariant), kTypeVariant);
    node->value.variant = value;
    return node;
  }

  // A statement boundary of that source line and statement index.
  static ParseNode* Statement(uint16_t line, int32_t index = 0) {
    BiSourcePosition position{line, 1, 0};
    ParseNode* node = NewNode(kNodeStatement, &position, 0);
    node->value.longValue = index;
    return node;
  }

  static ParseNode* Labelled(int32_t kind, int32_t label, int32_t type = 0) {
    ParseNode* node = Node(kind, type);
    node->value.longValue = label;
    return node;
  }

  // Links statements through next; the first one's previous is the last.
  static ParseNode* Chain(std::initializer_list<ParseNode*> statements) {
    return Chain(std::vector<ParseNode*>(statements));
  }

  static ParseNode* Chain(const std::vector<ParseNode*>& statements) {
    ParseNode* previous = nullptr;
    ParseNode* first = nullptr;
    for (ParseNode* statement : statements) {
      if (previous) {
        previous->next = statement;
        statement->previousStatement = previous;
      } else {
        first = statement;
      }
      previous = statement;
    }
    first->previousStatement = previous;
    return first;
  }

  // Generates a statement list and keeps the block for tear-down.
  CodeBlock* Generate(ParseNode* first) {
    CodeBlock* block = GenerateProcedure(first);
    blocks_.push_back(block);
    return block;
  }

  // The listing of the code generated for a statement list.
  std::string Listing(ParseNode* first) {
    CodeBlock* block = Generate(first);
    return DisassembleCode(block->code, block->wordCount, &Queries());
  }

  std::vector<int32_t> Words(ParseNode* first) {
    CodeBlock* block = Generate(first);
    return std::vector<int32_t>(block->code, block->code + block->wordCount);
  }

  static const CodeQueries& Queries() {
    static const CodeQueries queries{
        [](int32_t number) {
          const BiSymbol* symbol = ObjectSymbol(number);
          return symbol && symbol->kind == kSymbolProperty;
        },
        nullptr};
    return queries;
  }

  // Runs the generation of a statement list that must end the compile;
  // returns the internal error's or compile error's text.
  std::string FailingGeneration(ParseNode* first) {
    int32_t mode = GetInternalErrorMode();
    SetInternalErrorMode(-1);
    std::string text;
    try {
      Generate(first);
      ADD_FAILURE() << "the generation went through";
    } catch (const ZuCompileAbandon&) {
      text = GetInternalErrorMode() == 1 && CapturedInternalErrorText() ? CapturedInternalErrorText()
                                                                       : "";
      if (text.empty() && !messages().empty()) text = messages().back().text;
    }
    SetInternalErrorMode(mode);
    ResetGenerator();
    return text;
  }

private:
  std::vector<BiSymbol*> symbols_;
  std::vector<CodeBlock*> blocks_;
};
