#include "runtime/binumtext_builtins.h"

#include "runtime/binumtext.h"
#include "runtime/biscopedstring.h"

double ZbiBuiltIn_Val(BiString text) {
  ScopedString argument(text);
  return ValText(argument.Text());
}
