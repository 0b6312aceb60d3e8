/*
 * Runs ValText on the argument while a scoped holder keeps the string.
 */
#include "runtime/binumtext_builtins.h"

#include "values/binumtext.h"
#include "values/biscopedstring.h"

double ZbiBuiltIn_Val(BiString text) {
  ScopedString argument(text);
  return ValText(argument.Text());
}
