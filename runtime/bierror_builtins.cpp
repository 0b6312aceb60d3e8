/*
 * Builds error values and error texts. Error$ copies the hook's message and has the placeholder
 * stripper shorten that copy in place, so the hook's own text is not written to. The stripper
 * keeps a read and a write index in one buffer; writing never overtakes reading.
 */
#include "runtime/bierror_builtins.h"

#include <cstring>
#include <string>

#include "foundation/zuerror.h"
#include "values/bistringvalue.h"

VARIANT* ZbiBuiltIn_CVErr(VARIANT* result, int32_t value) {
  // Set up before the range check, so a refused value leaves Empty.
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
  // The stripper only writes a NUL; the resize brings the string's size into line.
  text.resize(static_cast<size_t>(StripMessageArgs(text.data())));
  return TemporaryStringOf(text);
}

namespace {

// The length of the placeholder that begins at text (0 when none does): a
// "%", digits, a precision and a length, then a conversion letter; "%%".
size_t PlaceholderLength(const char* text) {
  if (text[0] != '%') return 0;
  if (text[1] == '%') return 2;
  size_t length = 1 + std::strspn(text + 1, "0123456789.-lh");
  // NUL is tested first because strchr would find the list's own terminator. "%5.2f" spans 3
  // characters after the "%" and gives 5.
  return text[length] && std::strchr("sdiuxXcfeEgG", text[length]) ? length + 1 : 0;
}

bool IsTrailingSpace(char c) { return c == ' ' || c == '\n' || c == '\r'; }

}  // namespace

int32_t StripMessageArgs(char* text) {
  size_t kept = 0;
  for (size_t at = 0; text[at] != '\0';) {
    const size_t placeholder = PlaceholderLength(text + at);
    if (placeholder == 0) {
      text[kept++] = text[at++];
      continue;
    }
    at += placeholder;
    // The opening quote is already copied, so stepping back removes it.
    if (kept > 0 && text[kept - 1] == '\'' && text[at] == '\'') {
      --kept;
      ++at;
    }
    if (text[at] == ' ') ++at;
  }
  while (kept > 0 && IsTrailingSpace(text[kept - 1]))
    --kept;
  text[kept] = '\0';
  return static_cast<int32_t>(kept);
}
