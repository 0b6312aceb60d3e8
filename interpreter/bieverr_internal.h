#pragma once
#include <cstdint>

#include "interpreter/bithread.h"

// The statement lookups that Resume and error recovery share.

// The code index of a word of the frame's code.
inline int32_t CodeIndex(const CallFrame* frame, const int32_t* word) {
  return static_cast<int32_t>(word - frame->codeBase);
}

// The code index of the first word of the statement after the one that
// holds the word at index; the last statement's own when the word lies in
// it. -1 when the frame has no procedure or code, or the code fewer than
// two statements.
int32_t NextStatementIndex(const CallFrame* frame, int32_t index);
// The code index of the first word of the statement that holds the word at
// index (the first statement's when there are fewer than two); -1 when the
// frame has no procedure, code or statements.
int32_t StatementStartIndex(const CallFrame* frame, int32_t index);

// An error stopped the statement at the failing word of the frame: the
// Variants, temporary Strings and Objects that the statement had pushed
// below the failing instruction's operands (between the frame's depth and
// top) are let go. Nothing is freed where the statement's code cannot be
// followed to the failing word.
void FreeAbandonedValues(ThreadState* state, const CallFrame* frame, const int32_t* failing,
                         const ValueCell* top);
