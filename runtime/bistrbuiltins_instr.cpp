#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "platform/codepage.h"
#include "runtime/bicase.h"
#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// InStr and InStrB: where a text first holds another, from a start.

namespace {

VARIANT* LongResult(VARIANT* result, size_t position) {
  VariantInit(result);
  result->vt = VT_I4;
  result->lVal = static_cast<int32_t>(position);
  return result;
}

// The arguments checked in order: the compare mode, Null operands (a Null
// result), the start. False when the result is already given. The owned
// operands are cleared as a raise leaves.
bool UsableArguments(VARIANT* result, int32_t start, const VARIANT& text, const VARIANT& sought,
                     int32_t compare, bool* ignoreCase) {
  VariantInit(result);
  if (!ReadCompareMode(compare, ignoreCase)) return false;
  if (text.vt == VT_NULL || sought.vt == VT_NULL) {
    SetNull(result);
    return false;
  }
  if (start < 1) {
    RaiseError(kInvalidArgument);
    return false;
  }
  return true;
}

// The first position from start (1-based, in units that step() measures)
// at which the sought text matches; 0 when there is none.
template <typename Char, typename Step>
size_t Find(std::basic_string_view<Char> text, std::basic_string_view<Char> sought, size_t start,
            Step step) {
  size_t at = 0;
  size_t position = 1;
  for (; position < start && at < text.size(); ++position) at += step(text, at);
  if (position < start) return 0;
  if (sought.empty()) return at < text.size() ? start : 0;
  for (; at + sought.size() <= text.size(); ++position, at += step(text, at)) {
    if (text.compare(at, sought.size(), sought) == 0) return position;
  }
  return 0;
}

bool HasSurrogates(std::u16string_view text) { return LeadingNonSurrogates(text) < text.size(); }

// Find by characters, looking at surrogates only as far as the answer
// needs: while no surrogate comes before the start or before the match, a
// character is a unit there, and a match at a character is a match at a
// unit, so the first match of the units is the answer.
size_t FindCharacters(std::u16string_view text, std::u16string_view sought, size_t start) {
  size_t skipped = start - 1;
  if (HasSurrogates(text.substr(0, skipped))) return Find<char16_t>(text, sought, start, WideCharacterUnits);
  if (skipped > text.size()) return 0;
  if (sought.empty()) return skipped < text.size() ? start : 0;
  size_t found = text.find(sought, skipped);
  if (found == std::u16string_view::npos) return 0;
  if (HasSurrogates(text.substr(skipped, found - skipped)))
    return Find<char16_t>(text, sought, start, WideCharacterUnits);
  return found + 1;
}

// A byte folded to lower case: through the page's characters in a
// single-byte page; in a multibyte page only ASCII letters, so that no
// byte of a longer character changes.
char FoldByte(char byte) {
  if (!SingleBytePage()) return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
  std::string folded = MapTextCase(std::string_view(&byte, 1), TextCase::Lower);
  return folded.size() == 1 ? folded[0] : byte;
}

}  // namespace

VARIANT* ZbiBuiltIn_InStr(VARIANT* result, int32_t start, VARIANT text, VARIANT sought,
                          int32_t compare) {
  ScopedVariant ownedText, ownedSought;
  ownedText.value = text;
  ownedSought.value = sought;
  bool ignoreCase = false;
  if (!UsableArguments(result, start, ownedText.value, ownedSought.value, compare, &ignoreCase)) return result;
  if (!MakeText(&ownedText.value) || !MakeText(&ownedSought.value)) return result;
  std::u16string_view within = BstrText(ownedText.value);
  std::u16string_view wanted = BstrText(ownedSought.value);
  std::u16string foldedWithin, foldedWanted;
  if (ignoreCase) {
    foldedWithin = MapWideCase(within, TextCase::Lower);
    foldedWanted = MapWideCase(wanted, TextCase::Lower);
    within = foldedWithin;
    wanted = foldedWanted;
  }
  return LongResult(result, FindCharacters(within, wanted, static_cast<size_t>(start)));
}

VARIANT* ZbiBuiltIn_InStrB(VARIANT* result, int32_t start, VARIANT text, VARIANT sought,
                           int32_t compare) {
  ScopedVariant ownedText, ownedSought;
  ownedText.value = text;
  ownedSought.value = sought;
  bool ignoreCase = false;
  if (!UsableArguments(result, start, ownedText.value, ownedSought.value, compare, &ignoreCase)) return result;
  ScopedString within(VariantToString(&ownedText.value, true));
  ScopedString wanted(VariantToString(&ownedSought.value, true));
  std::string a(within.Text());
  std::string b(wanted.Text());
  if (ignoreCase) {
    for (char& byte : a) byte = FoldByte(byte);
    for (char& byte : b) byte = FoldByte(byte);
  }
  auto byteStep = [](std::string_view, size_t) -> size_t { return 1; };
  size_t position = Find<char>(a, b, static_cast<size_t>(start), byteStep);
  return LongResult(result, position);
}
