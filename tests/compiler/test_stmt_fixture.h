#pragma once
// The statement builders' tests: a procedure body opened through the
// builders, the statement list read back as a compact text, and tokens of
// keywords and labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builder_fixture.h"
#include "compiler/biexpr.h"
#include "compiler/bigen.h"
#include "compiler/bistmt.h"
#include "compiler/bistmt_internal.h"
#include "expr_shape.h"
#include "symbols/bidestroy.h"

// One statement node as text: "L3" a label, "goto3", "jf3" and "jt3"
// jumps when false and when true, "|0" a statement boundary with its
// index; other nodes in the expression shape.
inline std::string StatementText(const ParseNode* node) {
  const int32_t value = node->value.longValue;
  const std::string number = std::to_string(value);
  switch (node->kind) {
    case 0: return "|" + number;
    case 1: return "L" + number;
    case 2: return "entry";
    case 3: return "return";
    case 16: return "gosub" + number;
    case 17: return "ret";
    case 26: return "resumeat" + number;
    case 27: return "fortest" + number + Shape(node).substr(std::strlen("k27"));
    case 28: return "next" + number;
    case 50: return "nextstep" + number;
    case 856: return "exit" + number;
    case 857: return "goto" + number;
    case 858: return "jt" + number + "(" + Shape(node->children[0]) + ")";
    case 865: return "jf" + number + "(" + Shape(node->children[0]) + ")";
    default: return Shape(node);
  }
}

// A statement chain as text, the nodes separated by blanks.
inline std::string ChainText(const ParseNode* chain) {
  std::string text;
  for (const ParseNode* node = chain; node; node = node->next) {
    if (!text.empty()) text += " ";
    text += StatementText(node);
  }
  return text;
}

class StatementTest : public BuilderTest {
protected:
  // Messages of statements without operands point at the token read last.
  void SetUp() override {
    BuilderTest::SetUp();
    ErrorPositionToken = Keyword(0);
  }

  // The symbols the test declared in the module go with it.
  void TearDown() override {
    ResetStatementBlocks();
    ResetGenerator();
    FreeLiveNodes();
    DestroySymbolsOfKind(module_, true);
    DestroySymbolsOfKind(module_, false);
    RemoveModuleSymbol(module_);
    BuilderTest::TearDown();
  }

  // A procedure whose body is open: head appended, scope entered.
  BiSymbol* Begin(const char* name, int32_t headKind = kTokenSub, int32_t type = kTypeNone) {
    BiSymbol* procedure = Procedure(name, type);
    procedure->value = headKind;
    OpenProcedure(procedure);
    AppendStatement(BeginProcedure(procedure, {1, 1, 0}));
    return procedure;
  }

  // The statement list of the open procedure, after its head.
  static std::string Body() {
    const stmt_internal::StatementBlock* block = stmt_internal::Statements().procedure;
    if (!block || !block->statements) return "";
    return ChainText(block->statements->next);
  }

  static TokenRecord* Keyword(int32_t code, uint16_t line = 1) {
    TokenRecord* token = NewToken();
    token->code = code;
    token->position = {line, 1, 1};
    return token;
  }

  static TokenRecord* Label(const char* name, uint16_t line = 1) {
    TokenRecord* token = NewIdentifierToken(name, 0);
    token->code = kTokenLabel;
    token->position = {line, 1, static_cast<uint16_t>(std::strlen(name))};
    return token;
  }

  // Appends a statement-boundary node at a keyword of the line.
  static void Boundary(uint16_t line = 1) { AppendStatement(NewStatementNodeAtToken(Keyword(0, line))); }

  static ParseNode* Read(BiSymbol* variable) { return NewVariableNode(variable, nullptr); }
  static ParseNode* Int(int16_t value) { return NewIntegerConstant(value, nullptr); }
};
