#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zunativecallerror.h"
#include "symbols/builtin_slots.h"
#include "values/biscopedstring.h"

// Assert (slot 3), reached through the general call: the statement's text,
// the file name, the line, the count of conditions, then the conditions,
// each a word whose low 16 bits are tested. At the first false one the
// failure is written to the standard error stream and error 17 is raised.
// Called as a C function, it keeps the error in the native error slot.
void ZbiBuiltIn_Assert(BiString message, BiString file, int32_t line, int32_t count, ...) {
  ScopedString text(message);
  ScopedString fileName(file);
  va_list conditions;
  va_start(conditions, count);
  bool holds = true;
  for (int32_t i = 0; i < count && holds; ++i)
    holds = static_cast<int16_t>(va_arg(conditions, int)) != 0;
  va_end(conditions);
  if (holds) return;
  const std::string shownFile(fileName.Text());
  const std::string shownText(text.Text());
  std::fprintf(stderr, "The following assertion failed in %s at line %lu: %s\n", shownFile.c_str(),
               static_cast<unsigned long>(line), shownText.c_str());
  ZuSetNativeCallError(kCannotContinue);
}
