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
