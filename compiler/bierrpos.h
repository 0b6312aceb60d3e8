#pragma once
#include <cstdint>

#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"

struct ParseNode;

// Where a compile message points: the node when set, else the token. The
// builders set the pair before they may report an error; starting a token
// makes it the error token and clears the node.
extern ParseNode* ErrorPositionNode;
extern TokenRecord* ErrorPositionToken;

// The message at the node (the error position) or the token; the compile
// is abandoned.
template <typename... Args>
[[noreturn]] void ErrorAtNode(ParseNode* node, int32_t number, Args... args) {
  ErrorPositionNode = node;
  CompileError(number, args...);
  throw ZuCompileAbandon{1};
}
template <typename... Args>
[[noreturn]] void ErrorAtToken(TokenRecord* token, int32_t number, Args... args) {
  ErrorPositionNode = nullptr;
  ErrorPositionToken = token;
  CompileError(number, args...);
  throw ZuCompileAbandon{1};
}

// The answers to the error reporters' questions through the engine-services
// table.

// The position of the error node, else of the error token; false when
// neither is set.
bool CompilerErrorPosition(BiSourcePosition* position);
// The token a syntax error names. When no error token is set, the error node
// is cleared and the current token becomes the error token. Null at the end
// of input.
TokenRecord* SyntaxErrorToken();
// A numeric or String constant token that stands for a named constant.
bool TokenIsNamedConstant(const TokenRecord* token);

// Fills the table's errorPosition, syntaxErrorToken, tokenIsNamedConstant
// and tokenName entries with the compiler's answers.
void SetCompilerErrorServices(ZuEngineServices& services);
