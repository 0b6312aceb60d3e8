#pragma once
#include <cstring>
#include <string>

#include "dbclient/tq5sqleproc.h"

// A stored procedure Stretch that upper-cases its text.
inline constexpr char kUpperCaseStretch[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(s As String, ind() As Integer, ca As Ca)
  s = UCase$(s)
End Sub
)";

// Calls the procedure ("path!entry") through the procedure server with the
// text in a CHAR variable of 10 bytes: the text it gives back, or the
// error.
inline std::string CallTextProcedure(const std::string& procedure, const char* text) {
  char value[10] = {}, answer[10] = {};
  std::strncpy(value, text, sizeof value - 1);
  alignas(sqlda) char inBytes[SqldaSize(1)] = {};
  alignas(sqlda) char outBytes[SqldaSize(1)] = {};
  sqlda* in = reinterpret_cast<sqlda*>(inBytes);
  sqlda* out = reinterpret_cast<sqlda*>(outBytes);
  for (sqlda* area : {in, out}) {
    std::memcpy(area->sqldaid, "SQLDA   ", 8);
    area->sqln = area->sqld = 1;
  }
  in->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof value, value, nullptr, {}};
  out->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof answer, answer, nullptr, {}};
  sqlca ca;
  if (sqleproc_api(procedure.c_str(), nullptr, in, out, &ca) != 0)
    return "error " + std::to_string(ca.sqlcode) + " " + ca.sqlerrmc;
  return std::string(answer, strnlen(answer, sizeof answer));
}
