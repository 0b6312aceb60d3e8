#include <algorithm>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bieverr.h"
#include "interpreter/bieverr_internal.h"

// Resume in its three forms and the statement lookups behind it.

namespace {

constexpr int32_t kResumeNext = -2;
constexpr int32_t kResumeStatement = -1;

const CodeBlock* FrameCode(const CallFrame* frame) {
  return frame ? ProcedureCode(frame->procedure) : nullptr;
}

// The first line record whose code index lies above index.
const LineRecord* RecordAfter(const CodeBlock* code, int32_t index) {
  const LineRecord* end = code->lines + code->lineCount;
  const LineRecord* begin = code->lines;
  return std::upper_bound(begin, end, index, [](int32_t i, const LineRecord& record) {
    return i < record.codeIndex;
  });
}

}  // namespace

int32_t StatementStartIndex(const CallFrame* frame, int32_t index) {
  const CodeBlock* code = FrameCode(frame);
  if (!code || !code->code || code->lineCount < 1) return -1;
  const LineRecord* record = code->lines;
  if (code->lineCount >= 2) {
    const LineRecord* after = RecordAfter(code, index);
    if (after != code->lines) record = after - 1;
  }
  return record->codeIndex;
}

int32_t NextStatementIndex(const CallFrame* frame, int32_t index) {
  const CodeBlock* code = FrameCode(frame);
  if (!code || !code->code || code->lineCount < 2) return -1;
  const LineRecord* after = RecordAfter(code, index);
  if (after == code->lines + code->lineCount) --after;
  return after->codeIndex;
}

int32_t* ResumeNextTarget(int32_t* pc) {
  CallFrame* frame = CurrentFrame();
  int32_t next = frame ? NextStatementIndex(frame, CodeIndex(frame, pc)) : -1;
  if (next < 0) InternalError(-1, __LINE__, __FILE__);
  return frame->codeBase + next;
}

bool RunResume(EvalRegisters& r) {
  CallFrame* frame = WithErrorFields(CurrentFrame());
  int32_t target = *r.pc++;
  if (!frame->inHandler) RaiseError(kResumeWithoutError);
  // Nothing follows the failing statement (it is the procedure's last, its
  // return): Resume Next would run it again and again, so the error leaves
  // the procedure as it would have without a handler here.
  int32_t* next = target == kResumeNext && !frame->resumeTarget
                      ? ResumeNextTarget(frame->statementPc)
                      : nullptr;
  if (next && next <= frame->statementPc) RaiseError(frame->handledError);
  frame->err = 0;
  frame->inHandler = false;
  if (target == kResumeNext) {
    if (frame->resumeTarget) {
      r.pc = frame->resumeTarget;
      frame->resumeTarget = nullptr;
    } else {
      r.pc = next;
    }
  } else if (target == kResumeStatement) {
    int32_t start = StatementStartIndex(frame, CodeIndex(frame, frame->statementPc));
    if (start < 0) InternalError(-1, __LINE__, __FILE__);
    r.pc = frame->codeBase + start;
  } else {
    r.pc = frame->codeBase + target;
  }
  return true;
}
