/*
 * Fills an SQLCA in steps: SqlcaClear sets it to success, SqlcaSetError overwrites code, tokens
 * and state, and SqlcaPadTokens comes last because setting an error zero-fills the tokens again.
 */
#include <algorithm>
#include <cstring>

#include "dbclient/sqlda.h"

void SqlcaClear(sqlca* ca) {
  std::memset(ca, 0, sizeof *ca);
  std::memcpy(ca->sqlcaid, "SQLCA   ", sizeof ca->sqlcaid);
  ca->sqlcabc = sizeof *ca;
  std::memcpy(ca->sqlstate, "00000", sizeof ca->sqlstate);
}

void SqlcaSetError(sqlca* ca, int32_t code, const char* tokens, const char* state) {
  ca->sqlcode = code;
  size_t length = tokens == nullptr ? 0 : strnlen(tokens, sizeof ca->sqlerrmc);
  std::memset(ca->sqlerrmc, 0, sizeof ca->sqlerrmc);
  if (length > 0) std::memcpy(ca->sqlerrmc, tokens, length);
  ca->sqlerrml = static_cast<int16_t>(length);
  // A null state leaves the earlier one standing.
  if (state != nullptr) std::memcpy(ca->sqlstate, state, strnlen(state, sizeof ca->sqlstate));
}

void SqlcaPadTokens(sqlca* ca) {
  // A length of -1 counts as 0, so the whole field is scanned.
  const size_t length = static_cast<size_t>(std::clamp<int>(ca->sqlerrml, 0, sizeof ca->sqlerrmc));
  std::replace(ca->sqlerrmc + length, ca->sqlerrmc + sizeof ca->sqlerrmc, '\0', ' ');
}
