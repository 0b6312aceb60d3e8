#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "symbols/bidestroy.h"
#include "symbols/bisym_objects.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

// Hand-assembled p-code for the evaluator tests. Instructions are written
// as an opcode and its operand words; labels are bound where they stand
// and resolved when the block is built. Every instruction is checked to
// decode, by the opcode schema, at exactly the words it was given.

struct AsmLabel {
  int id;
};

// An operand word: a value, or the code index of a label.
struct AsmOperand {
  AsmOperand(int32_t value) : value(value) {}  // NOLINT: words are written as plain numbers
  AsmOperand(AsmLabel label) : label(label.id) {}  // NOLINT
  int32_t value = 0;
  int label = -1;
};

class PcodeAssembler {
public:
  // Starts a procedure's code with its header.
  explicit PcodeAssembler(int32_t objectNumber) { Emit(kOpProcedureEntry, {0, objectNumber}); }

  AsmLabel NewLabel() {
    bound_.push_back(-1);
    return AsmLabel{static_cast<int>(bound_.size() - 1)};
  }

  void Bind(AsmLabel label) { bound_[label.id] = Here(); }

  int32_t Here() const { return static_cast<int32_t>(words_.size()); }

  PcodeAssembler& Emit(int32_t opcode, std::initializer_list<AsmOperand> operands = {}) {
    starts_.push_back({Here(), static_cast<int32_t>(operands.size()) + 1});
    words_.push_back(opcode);
    for (const AsmOperand& operand : operands) {
      if (operand.label >= 0) fixups_.push_back({Here(), operand.label});
      words_.push_back(operand.value);
    }
    return *this;
  }

  // A statement starting here, for the line table.
  void Line(int32_t line) { lines_.push_back({line, 0, Here(), 0}); }

  // The code words with the labels resolved; each instruction decodes at
  // the length it was written with.
  std::vector<int32_t> Words() const {
    std::vector<int32_t> words = words_;
    for (const Fixup& fixup : fixups_) {
      EXPECT_GE(bound_[fixup.label], 0) << "label never bound";
      words[fixup.at] = bound_[fixup.label];
    }
    CodeQueries queries{IsProperty, nullptr};
    for (const Start& start : starts_) {
      EXPECT_EQ(InstructionLength(words.data(), static_cast<int32_t>(words.size()), start.index,
                                  &queries),
                start.length)
          << "opcode " << words[start.index] << " at " << start.index;
    }
    return words;
  }

  // A code block the caller frees with FreeCodeBlock.
  CodeBlock* Build(int32_t stackDepth = 8) const { return MakeCodeBlock(Words(), lines_, stackDepth); }

  static CodeBlock* MakeCodeBlock(const std::vector<int32_t>& words,
                                  const std::vector<LineRecord>& lines, int32_t stackDepth) {
    auto* block = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
    block->wordCount = static_cast<int32_t>(words.size());
    block->code = static_cast<int32_t*>(ZuMalloc(static_cast<uint32_t>(words.size() * 4)));
    std::memcpy(block->code, words.data(), words.size() * 4);
    block->lineCount = static_cast<int32_t>(lines.size());
    if (!lines.empty()) {
      block->lines = static_cast<LineRecord*>(ZuMalloc(static_cast<uint32_t>(lines.size() * 16)));
      std::memcpy(block->lines, lines.data(), lines.size() * 16);
    }
    block->stackDepth = stackDepth;
    return block;
  }

  static void FreeCodeBlock(CodeBlock* block) {
    if (block) ::FreeCodeBlock(block);
  }

  const std::vector<LineRecord>& Lines() const { return lines_; }

private:
  static bool IsProperty(int32_t number) {
    const BiSymbol* symbol = ObjectSymbol(number);
    return symbol && symbol->kind == kSymbolProperty;
  }

  struct Fixup {
    int32_t at;
    int label;
  };
  struct Start {
    int32_t index;
    int32_t length;
  };
  std::vector<int32_t> words_;
  std::vector<int32_t> bound_;
  std::vector<Fixup> fixups_;
  std::vector<Start> starts_;
  std::vector<LineRecord> lines_;
};
