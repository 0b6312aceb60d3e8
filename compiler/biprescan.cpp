#include "compiler/biprescan.h"

#include <cstdint>
#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zustrutil_walk.h"

namespace {

// One token of the light tokenizer: [start, end), empty at the end of the
// text, with the line continuations swallowed in front of it.
struct PreToken {
  const char* start;
  const char* end;
  uint32_t continuations;
};

struct PreScanContext {
  const char* input;     // the next character to tokenize
  char* output;          // the next free byte of the output block
  char* outputLimit;     // the byte kept for the terminating NUL
  const char* copyFrom;  // the first source character not yet copied
  const char* statementEnd;  // where the copy of a header stops
  char terminator;           // the line end written after a header
  uint32_t lineCount;        // newlines written after a header: one per body line
  bool inClass;              // between a Class header and its End Class
  PreToken token;
};

// A state machine that recognises one kind of procedure, from state 0
// until it reaches its success state (or failure, one beyond).
struct PreScanMachine {
  int success;
  int (*step)(int state, PreScanContext& context);
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsTypeSuffix(char c) { return c && std::strchr("!#$%&@", c); }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text starts with the lower-case word, in any case.
bool StartsWithWord(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    if (AsciiLower(*text) != *word) return false;
  }
  return true;
}

void SkipToLineEnd(const char*& p) {
  while (*p && *p != '\n') ++p;
}

// Bytes of the character at p, at least 1, never past the NUL.
int CharBytes(const char* p) {
  int length = ZuTextCharLen(p);
  if (length < 1) return 1;
  for (int i = 1; i < length; ++i) {
    if (!p[i]) return i;
  }
  return length;
}

bool IsWordToken(const PreToken& token) { return token.end > token.start && IsLetter(*token.start); }

bool IsWord(const PreToken& token, const char* word) {
  return IsWordToken(token) && static_cast<size_t>(token.end - token.start) == std::strlen(word) &&
         StartsWithWord(token.start, word);
}

bool IsChar(const PreToken& token, char c) { return token.end - token.start == 1 && *token.start == c; }
bool IsNewline(const PreToken& token) { return IsChar(token, '\n'); }
bool IsLineEnd(const PreToken& token) { return IsNewline(token) || IsChar(token, ':'); }
bool IsEndOfText(const PreToken& token) { return token.end == token.start; }

// After "%rem": the block comment up to the line that starts with
// "%endrem". Its line ends count as continuations; p is left at the line
// end of the "%endrem" line (or the end of the text).
const char* SkipBlockComment(const char* p, uint32_t& continuations) {
  SkipToLineEnd(p);
  while (*p == '\n') {
    ++p;
    ++continuations;
    const char* q = p;
    while (IsBlank(*q)) ++q;
    bool last = *q == '%' && StartsWithWord(q + 1, "endrem");
    SkipToLineEnd(p);
    if (last) break;
  }
  return p;
}

// After "_": whether it continues the statement (blanks, perhaps a comment,
// then the line end); if so p is left after the line end.
bool SkipLineContinuation(const char*& p) {
  const char* q = p + 1;
  while (IsBlank(*q)) ++q;
  if (*q == '\'') SkipToLineEnd(q);
  if (*q == '\r' && q[1] == '\n') ++q;
  if (*q != '\n') return false;
  p = q + 1;
  return true;
}

const char* StringTokenEnd(const char* p) {
  ++p;
  while (*p && *p != '\n') {
    if (*p == '"') {
      if (p[1] != '"') return p + 1;
      p += 2;
    } else {
      p += CharBytes(p);
    }
  }
  return p;
}

// The light tokenizer: the token at p, and the position after it.
const char* NextPreToken(const char* p, PreToken& token) {
  token.continuations = 0;
  for (;;) {
    while (IsBlank(*p) || (*p == '\r' && p[1] == '\n')) ++p;
    const char* start = p;
    char c = *p;
    if (IsLetter(c)) {
      while (IsWordChar(*p)) ++p;
      if (IsTypeSuffix(*p)) ++p;
      if (p - start == 3 && StartsWithWord(start, "rem")) {
        SkipToLineEnd(p);  // a Rem statement: the rest of the line is a comment
        continue;
      }
    } else if (IsDigit(c)) {
      while (IsDigit(*p)) ++p;
      if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p;
      }
    } else if (c == '"') {
      p = StringTokenEnd(p);
    } else if (c == '\'') {
      SkipToLineEnd(p);
      continue;
    } else if (c == '%' && StartsWithWord(p + 1, "rem") && !IsWordChar(p[4])) {
      p = SkipBlockComment(p, token.continuations);
      continue;
    } else if ((c == '<' || c == '>') && p[1] == '=') {
      p += 2;
    } else if (c == '_' && SkipLineContinuation(p)) {
      ++token.continuations;
      continue;
    } else if (c) {
      p += CharBytes(p);
    }
    token.start = start;
    token.end = p;
    return p;
  }
}

void ReadToken(PreScanContext& context) { context.input = NextPreToken(context.input, context.token); }

// Tokens up to and including a newline or ":" (or the end of the text); the
// continuations met are added to count, and the token that ended the
// statement is left in last.
const char* SkipToStatementEnd(const char* p, uint32_t& count, PreToken& last) {
  do {
    p = NextPreToken(p, last);
    count += last.continuations;
  } while (!IsLineEnd(last) && !IsEndOfText(last));
  return p;
}

// The position after the statement that starts at p.
const char* StatementEnd(const char* p) {
  uint32_t ignored = 0;
  PreToken last;
  return SkipToStatementEnd(p, ignored, last);
}

void Write(PreScanContext& context, const char* text, size_t length) {
  size_t room = static_cast<size_t>(context.outputLimit - context.output);
  if (length > room) length = room;
  std::memcpy(context.output, text, length);
  context.output += length;
}

void WriteNewlines(PreScanContext& context, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) Write(context, "\n", 1);
}

void CopyStatement(PreScanContext& context) {
  if (!IsLineEnd(context.token)) context.input = StatementEnd(context.input);
  Write(context, context.copyFrom, static_cast<size_t>(context.input - context.copyFrom));
  context.copyFrom = context.input;
}

void CopyProcedureHeader(PreScanContext& context) {
  Write(context, "%decl ", 6);
  Write(context, context.copyFrom, static_cast<size_t>(context.statementEnd - context.copyFrom));
  Write(context, &context.terminator, 1);
  WriteNewlines(context, context.lineCount);
  context.copyFrom = context.input;
}

// Copies the declaration that ends at the statement end, its keyword
// Public or Global replaced by "%dglob", or Const by "%dcst".
void CopyDeclaration(PreScanContext& context) {
  const char* p = context.copyFrom;
  while (p < context.statementEnd && IsBlank(*p)) ++p;
  Write(context, context.copyFrom, static_cast<size_t>(p - context.copyFrom));
  auto keywordThenBlank = [&](const char* word) {
    size_t length = std::strlen(word);
    return static_cast<size_t>(context.statementEnd - p) > length && StartsWithWord(p, word) &&
           IsBlank(p[length]);
  };
  if (keywordThenBlank("public") || keywordThenBlank("global")) {
    Write(context, "%dglob", 6);
    p += 6;
  } else if (keywordThenBlank("const")) {
    Write(context, "%dcst", 5);
    p += 5;
  }
  Write(context, p, static_cast<size_t>(context.statementEnd - p));
  WriteNewlines(context, context.lineCount);
  context.copyFrom = context.input;
}

// A declaration: up to its line end, which the next step copies.
void Declaration(PreScanContext& context) {
  while (!IsLineEnd(context.token) && !IsEndOfText(context.token)) ReadToken(context);
  context.input = context.token.start;
  context.statementEnd = context.token.start;
  context.lineCount = 0;
  CopyDeclaration(context);
}

// A Dim statement leaves only its line ends.
void DropStatement(PreScanContext& context) {
  uint32_t count = context.token.continuations;
  PreToken last;
  context.input = SkipToStatementEnd(context.input, count, last);
  if (IsNewline(last)) ++count;
  WriteNewlines(context, count);
  context.copyFrom = context.input;
}

// A Public Type kept as it is, through its End Type line.
void KeepTypeBlock(PreScanContext& context) {
  while (!IsEndOfText(context.token)) {
    ReadToken(context);
    if (!IsWord(context.token, "end")) continue;
    ReadToken(context);
    if (IsWord(context.token, "type")) {
      context.input = StatementEnd(context.input);
      break;
    }
  }
  Write(context, context.copyFrom, static_cast<size_t>(context.input - context.copyFrom));
  context.copyFrom = context.input;
}

// A line end ends the header: the body follows it.
bool EndsHeader(PreScanContext& context) {
  if (!IsLineEnd(context.token)) return false;
  context.statementEnd = context.token.start;
  context.terminator = *context.token.start;
  context.lineCount = 0;
  return true;
}

// After "(": the tokens up to the matching ")", which is left to be read.
void SkipParameters(PreScanContext& context) {
  int depth = 1;
  for (;;) {
    const char* before = context.input;
    ReadToken(context);
    if (IsEndOfText(context.token)) return;
    if (IsChar(context.token, '(')) ++depth;
    if (IsChar(context.token, ')') && --depth == 0) {
      context.input = before;
      return;
    }
  }
}

// After As: a type name, and further ones after ",".
bool ReadTypeName(PreScanContext& context) {
  ReadToken(context);
  if (!IsWordToken(context.token)) return false;
  for (;;) {
    PreToken next;
    const char* after = NextPreToken(context.input, next);
    if (!IsChar(next, ',')) return true;
    context.input = after;
    ReadToken(context);
    if (!IsWordToken(context.token)) return false;
  }
}

// The body states shared by the three machines: body, after End, after End
// and the closing word; success and failure follow them.
int BodyStep(int body, const char* closingWord, int state, PreScanContext& context) {
  const PreToken& token = context.token;
  const int afterEnd = body + 1, afterClosing = body + 2, success = body + 3, failure = body + 4;
  if (state == body) {
    if (IsWord(token, "end")) return afterEnd;
    if (IsNewline(token)) ++context.lineCount;
    return IsEndOfText(token) ? failure : body;
  }
  if (state == afterEnd) {
    if (IsWord(token, closingWord)) return afterClosing;
    if (IsNewline(token)) ++context.lineCount;
    return body;
  }
  if (IsNewline(token)) {
    ++context.lineCount;
    return success;
  }
  return IsChar(token, ':') || IsEndOfText(token) ? success : failure;
}

int SubHeaderMachine(int state, PreScanContext& context) {
  enum { kName, kAfterName, kParameters, kAfterParameters, kBody, kFailure = kBody + 4 };
  const PreToken& token = context.token;
  switch (state) {
    case kName:
      return IsWordToken(token) ? kAfterName : kFailure;
    case kAfterName:
      if (IsChar(token, '(')) {
        SkipParameters(context);
        return kParameters;
      }
      return EndsHeader(context) ? kBody : kFailure;
    case kAfterParameters:
      if (EndsHeader(context)) return kBody;
      return IsEndOfText(token) ? kFailure : kAfterParameters;
    case kParameters:
      return IsChar(token, ')') ? kAfterParameters : kFailure;
    default:
      return BodyStep(kBody, "sub", state, context);
  }
}

// The Function and Property headers after the name: parameters, an As
// clause, the line end. The states from afterName on are those of Function,
// shifted by the machine's offset.
int TypedHeaderStep(int offset, const char* closingWord, int state, PreScanContext& context) {
  enum { kAfterName = 1, kParameters, kAfterParameters, kAfterType, kBody, kFailure = kBody + 4 };
  const PreToken& token = context.token;
  switch (state - offset) {
    case kAfterName:
      if (IsChar(token, '(')) {
        SkipParameters(context);
        return offset + kParameters;
      }
      [[fallthrough]];
    case kAfterParameters:
      if (IsWord(token, "as")) return offset + (ReadTypeName(context) ? kAfterType : kFailure);
      [[fallthrough]];
    case kAfterType:
      return offset + (EndsHeader(context) ? kBody : kFailure);
    case kParameters:
      return offset + (IsChar(token, ')') ? kAfterParameters : kFailure);
    default:
      return BodyStep(offset + kBody, closingWord, state, context);
  }
}

int FunctionHeaderMachine(int state, PreScanContext& context) {
  if (state == 0) return IsWordToken(context.token) ? 1 : 9;
  return TypedHeaderStep(0, "function", state, context);
}

int PropertyHeaderMachine(int state, PreScanContext& context) {
  const PreToken& token = context.token;
  if (state == 0) {
    if (IsWord(token, "get") || IsWord(token, "set") || IsWord(token, "let")) return 1;
    return IsWordToken(token) ? 2 : 10;
  }
  if (state == 1) return IsWordToken(token) ? 2 : 10;
  return TypedHeaderStep(1, "property", state, context);
}

int RunPreScanMachine(PreScanContext& context, const PreScanMachine& machine) {
  int state = 0;
  while (state < machine.success) {
    ReadToken(context);
    context.lineCount += context.token.continuations;
    state = machine.step(state, context);
  }
  return state;
}

const PreScanMachine kSubMachine = {7, SubHeaderMachine};
const PreScanMachine kFunctionMachine = {8, FunctionHeaderMachine};
const PreScanMachine kPropertyMachine = {9, PropertyHeaderMachine};

const PreScanMachine* ProcedureMachine(const PreToken& token) {
  if (IsWord(token, "sub")) return &kSubMachine;
  if (IsWord(token, "function")) return &kFunctionMachine;
  if (IsWord(token, "property")) return &kPropertyMachine;
  return nullptr;
}

void Procedure(PreScanContext& context, const PreScanMachine& machine) {
  if (RunPreScanMachine(context, machine) == machine.success)
    CopyProcedureHeader(context);
  else
    CopyStatement(context);
}

// Notes where a class's block starts and ends: at its header, and at an
// End Class.
void FollowClassBlock(int state, PreScanContext& context) {
  const PreToken& token = context.token;
  if (state <= 3 && IsWord(token, "class")) {
    context.inClass = true;
  } else if (state == 0 && IsWord(token, "end")) {
    PreToken next;
    NextPreToken(context.input, next);
    if (IsWord(next, "class")) context.inClass = false;
  }
}

// One step at statement level: 0 statement start, 1 after Static, 2 after
// Private, 3 after Public, 4 after Global, 5 after Default.
int PreScanStep(int state, PreScanContext& context) {
  const PreToken& token = context.token;
  FollowClassBlock(state, context);
  const PreScanMachine* machine = ProcedureMachine(token);
  if (machine && state <= 3) {
    Procedure(context, *machine);
    return 0;
  }
  switch (state) {
    case 0:
      if (IsWord(token, "const")) {
        Declaration(context);
        return 0;
      }
      if (IsWord(token, "dim")) {
        DropStatement(context);
        return 0;
      }
      if (IsWord(token, "default")) return 5;
      if (IsWord(token, "static")) return 1;
      if (IsWord(token, "private")) return 2;
      if (IsWord(token, "public")) return 3;
      if (IsWord(token, "global")) return 4;
      break;
    case 1:
      if (IsWord(token, "default")) return 5;
      if (IsWord(token, "private") || IsWord(token, "public")) return 2;
      break;
    case 2:
      if (IsWord(token, "default")) return 5;
      if (IsWord(token, "static")) return 1;
      break;
    case 3:
      if (IsWord(token, "default")) return 5;
      if (IsWord(token, "static")) return 1;
      if (IsWord(token, "type")) {
        KeepTypeBlock(context);
        return 0;
      }
      // A class's header line is kept; its body is reduced as any other,
      // but for its Public members, kept as they are, as its Private ones.
      if (IsWord(token, "class") || IsWord(token, "declare") || context.inClass) break;
      [[fallthrough]];
    case 4:
      if (IsWordToken(token)) {
        Declaration(context);
        return 0;
      }
      break;
    case 5:
      if (IsWord(token, "property")) {
        Procedure(context, kPropertyMachine);
        return 0;
      }
      break;
  }
  CopyStatement(context);
  return 0;
}

}  // namespace

char* PreScanDeclarations(const char* text) {
  if (!text || !*text) return nullptr;
  size_t length = std::strlen(text);
  if (length >= UINT32_MAX) return nullptr;
  auto* block = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(length + 1)));
  if (!block) return nullptr;
  PreScanContext context{};
  context.input = text;
  context.copyFrom = text;
  context.output = block;
  context.outputLimit = block + length;
  int state = 0;
  while (*context.input) {
    ReadToken(context);
    state = PreScanStep(state, context);
  }
  // Whatever a last keyword left uncopied.
  Write(context, context.copyFrom, static_cast<size_t>(context.input - context.copyFrom));
  *context.output = '\0';
  return block;
}
