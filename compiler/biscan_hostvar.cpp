#include <cstdio>
#include <string>

#include "compiler/biparse.h"
#include "compiler/biscan.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "symbols/biresolve.h"
#include "symbols/bisym_table.h"

using namespace scan_internal;

BiSymbol* ScanHostVariable(int32_t first, BiSourcePosition* position) {
  const uint32_t line = SourceLine();
  const uint32_t column = SourceColumn() - 1;
  std::string name;
  int32_t c = first;
  for (; IsWordChar(c); c = ReadChar()) name += static_cast<char>(c);
  const int32_t suffix = SuffixType(c);
  if (suffix == 0) UngetChar(c);
  *position = {PositionNumber(line), PositionNumber(column),
               PositionNumber(SourceColumn() - column)};
  const bool known = LookupName(name.c_str(), nullptr, suffix, false, nullptr) != nullptr;
  TokenRecord* token = NewIdentifierToken(name.c_str(), 0);
  token->declaredType = suffix;
  token->position = *position;
  ResolveOrDeclareName(token);
  // The procedure records its use, as of a name written in its code: a
  // public variable of a later module takes its storage before the
  // statement's code names it.
  if (token->symbol != nullptr) RecordUseInProcedure(token->symbol);
  if (!known) std::printf("biscan HostVarName: %s \n", name.c_str());
  return token->symbol;
}
