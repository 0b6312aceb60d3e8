/*
 * Answers where a compile error points and which token it names, from two shared globals. The node
 * wins over the token, and SetCompilerErrorServices hands these functions to the error reporters.
 */
#include "compiler/bierrpos.h"

#include "compiler/bitoken.h"
#include "compiler/bitree.h"

ParseNode* ErrorPositionNode = nullptr;
TokenRecord* ErrorPositionToken = nullptr;

bool CompilerErrorPosition(BiSourcePosition* position) {
  if (ErrorPositionNode) {
    *position = ErrorPositionNode->position;
    return true;
  }
  if (ErrorPositionToken) {
    *position = ErrorPositionToken->position;
    return true;
  }
  return false;
}

TokenRecord* SyntaxErrorToken() {
  if (!ErrorPositionToken) {
    // A node left set would still take precedence in CompilerErrorPosition, so the reported
    // position would not match the token named.
    ErrorPositionNode = nullptr;
    ErrorPositionToken = CurrentToken();
  }
  TokenRecord* token = ErrorPositionToken;
  return token && token->code != kTokenEndOfInput ? token : nullptr;
}

bool TokenIsNamedConstant(const TokenRecord* token) {
  return token && (token->code == kTokenNumber || token->code == kTokenString) && token->symbol;
}

void SetCompilerErrorServices(ZuEngineServices& services) {
  services.errorPosition = CompilerErrorPosition;
  services.syntaxErrorToken = SyntaxErrorToken;
  services.tokenIsNamedConstant = TokenIsNamedConstant;
  services.tokenName = TokenName;
}
