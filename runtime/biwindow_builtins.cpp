#include "runtime/biwindow_builtins.h"

#include <vector>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "runtime/bisendkeys.h"
#include "values/biscopedstring.h"

void ZbiBuiltIn_AppActivate(BiString title) {
  ScopedString argument(title);
  // An empty title is refused, and no window has any other.
  RaiseError(kInvalidArgument);
}

void ZbiBuiltIn_SendKeys(BiString keys, int32_t /*wait*/) {
  ScopedString argument(keys);
  std::vector<KeyStroke> strokes;
  if (!ParseSendKeys(argument.Text(), &strokes)) {
    RaiseError(kInvalidArgument);
    return;
  }
  // The keys are sound, but no foreground window takes them.
  RaiseError(kInvalidArgument);
}
