#include "runtime/bierror_builtins.h"

#include <string>

#include "foundation/zuerror.h"
#include "values/bistringvalue.h"

VARIANT* ZbiBuiltIn_CVErr(VARIANT* result, int32_t value) {
  VariantInit(result);
  if (value < 0 || value > 65535) {
    RaiseError(5);
    return result;
  }
  result->vt = VT_ERROR;
  result->scode = value;
  return result;
}

BiString ZbiBuiltIn_Error_(int16_t number) {
  const char* message = RunTimeHooks.messageText(number);
  std::string text = message ? message : "";
  text.resize(static_cast<size_t>(StripMessageArgs(text.data())));
  return TemporaryStringOf(text);
}

int32_t StripMessageArgs(char* text) {
  size_t kept = 0;
  for (size_t at = 0; text[at] != '\0';) {
    if (text[at] != '%' || text[at + 1] != 's') {
      text[kept++] = text[at++];
      continue;
    }
    at += 2;
    if (kept > 0 && text[kept - 1] == '\'' && text[at] == '\'') {
      --kept;
      ++at;
    }
    if (text[at] == ' ') ++at;
  }
  while (kept > 0 && text[kept - 1] == ' ')
    --kept;
  text[kept] = '\0';
  return static_cast<int32_t>(kept);
}
