/*
 * Looks up the process environment for BASIC code, by name through getenv or by position through a
 * routine taken from the built-in table. Both entry points share the name lookup; the Variant one
 * picks the path from the type tag and narrows wider numbers to a 16-bit position first. Results
 * go back as temporary Strings, also after an error has been raised.
 */
#include "runtime/bienviron_builtins.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

// Cuts spaces only, so a tab stays part of the name. "  PATH " has its first other character at 2
// and its last at 5, which keeps 4 characters.
std::string_view WithoutBlanks(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

BiString ValueOfVariable(BiString name) {
  ScopedString argument(name);
  // The copy supplies the terminating NUL that getenv needs and a view lacks.
  const std::string variable(WithoutBlanks(argument.Text()));
  if (variable.empty()) {
    RaiseError(kInvalidArgument);
    return TemporaryStringOf({});
  }
  const char* value = std::getenv(variable.c_str());
  return TemporaryStringOf(value ? value : "");
}

// The entry at a position, from the host's routine for Environ by index.
BiString EntryAt(int16_t position) {
  if (position < 1) {
    RaiseError(kInvalidArgument);
    return TemporaryStringOf({});
  }
  const auto entry = BuiltInRoutineAt<BuiltInSlot::EnvironIdx>();
  // The slot is looked up at each call and may be empty when no host routine was registered.
  if (!entry) RaiseMissingRoutine(static_cast<int32_t>(BuiltInSlot::EnvironIdx));
  return entry(position);
}

}  // namespace

BiString ZbiBuiltIn_Environ_(BiString name) { return ValueOfVariable(name); }

BiString ZbiBuiltIn_Environ(VARIANT nameOrIndex) {
  ScopedVariant argument;
  argument.value = nameOrIndex;
  int32_t error = 0;
  switch (argument.value.vt) {
    case VT_BSTR: return ValueOfVariable(VariantToString(&argument.value, false));
    case VT_I2: return EntryAt(argument.value.iVal);
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE: {
      VARIANT position;
      VariantInit(&position);
      ChangeVariantType(&position, &argument.value, VT_I2);
      return EntryAt(position.iVal);
    }
    case VT_NULL: error = kInvalidUseOfNull; break;
    case VT_ERROR: error = kTypeMismatch; break;
    default: error = kInvalidArgument; break;
  }
  RaiseError(error);
  return TemporaryStringOf({});
}
