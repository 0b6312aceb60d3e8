#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// The Mid statements: characters (or bytes) of a variable replaced by the
// source's first ones, the variable keeping its character (byte) count.

namespace {

// Whether the arguments ask for a replacement; a temporary source is freed
// when they do not, and 5 raised when they are invalid.
bool Replaces(BiString source, int32_t start, int32_t length, uint32_t variableCount) {
  if (length > 0 && start >= 1 && static_cast<uint32_t>(start) <= variableCount) return true;
  FreeTemporaryString(source.text, source.length);
  if (length != 0) RaiseError(kInvalidArgument);
  return false;
}

// MidB$, and Mid$ in a single-byte page: the variable's bytes in place.
void ReplaceBytes(BiString* variable, BiString source, int32_t start, int32_t length) {
  uint32_t size = variable->length & BiStringLengthMask;
  if (!Replaces(source, start, length, size)) return;
  ScopedString owned(source);
  size_t room = size - static_cast<uint32_t>(start - 1);
  size_t count = std::min({static_cast<size_t>(length), room, owned.Text().size()});
  std::memmove(variable->text + start - 1, owned.Text().data(), count);
}

// Mid$ in a multibyte page: the characters of the source may have other
// byte lengths than those they replace, so the text is built anew.
void ReplaceCharacters(BiString* variable, BiString source, int32_t start, int32_t length) {
  const char* text = variable->text;
  uint32_t size = variable->length & BiStringLengthMask;
  uint32_t characters = CountMultiByteChars(text, size);
  if (!Replaces(source, start, length, characters)) return;
  ScopedString owned(source);
  std::string_view with = owned.Text();
  uint32_t available = characters - static_cast<uint32_t>(start - 1);
  uint32_t sourceCharacters = CountMultiByteChars(with.data(), static_cast<uint32_t>(with.size()));
  uint32_t count = std::min({static_cast<uint32_t>(length), available, sourceCharacters});
  uint32_t begin = CharacterOffset(text, size, static_cast<uint32_t>(start - 1));
  uint32_t end = begin + CharacterOffset(text + begin, size - begin, count);
  uint32_t taken = CharacterOffset(with.data(), static_cast<uint32_t>(with.size()), count);
  std::string replaced = std::string(text, begin);
  replaced.append(with.substr(0, taken)).append(text + end, size - end);
  if (replaced.size() == size) {
    std::memcpy(variable->text, replaced.data(), size);
    return;
  }
  BiString result = TemporaryStringOf(replaced);
  if ((result.length & BiStringLengthMask) != replaced.size()) return;  // the raise returned
  FreeString(variable->text, variable->length);
  variable->text = result.text;
  variable->length = result.length & BiStringLengthMask;
}

// The Variant forms: the variable's text with the characters replaced,
// stored back as a new text.
void ReplaceInVariant(VARIANT* variable, VARIANT source, int32_t start, int32_t length) {
  ScopedVariant owned;
  owned.value = source;
  if (length == 0) return;
  if (length < 0 || start < 1) {
    owned.Clear();
    RaiseError(kInvalidArgument);
    return;
  }
  ScopedVariant current;
  InitCopyVariant(&current.value, variable);
  if (!MakeText(&current.value) || !MakeText(&owned.value)) return;
  std::u16string_view text = BstrText(current.value);
  std::u16string_view with = BstrText(owned.value);
  size_t characters = WideCharacterCount(text);
  if (static_cast<size_t>(start) > characters) {
    owned.Clear();
    current.Clear();
    RaiseError(kInvalidArgument);
    return;
  }
  size_t count = std::min({static_cast<size_t>(length), characters - (start - 1),
                           WideCharacterCount(with)});
  size_t begin = WideCharacterOffset(text, static_cast<size_t>(start - 1));
  size_t end = begin + WideCharacterOffset(text.substr(begin), count);
  std::u16string replaced(text.substr(0, begin));
  replaced.append(with.substr(0, WideCharacterOffset(with, count))).append(text.substr(end));
  owned.Clear();
  current.Clear();
  ClearVariant(variable);
  SetBstr(variable, replaced);
}

}  // namespace

void ZbiBuiltIn_MidStmt(VARIANT* variable, VARIANT source, int32_t start, int32_t length) {
  ReplaceInVariant(variable, source, start, length);
}

void ZbiBuiltIn_MidBStmt(VARIANT* variable, VARIANT source, int32_t start, int32_t length) {
  ReplaceInVariant(variable, source, start, length);
}

void ZbiBuiltIn_MidStmt_(BiString* variable, BiString source, int32_t start, int32_t length) {
  if (SingleBytePage()) ReplaceBytes(variable, source, start, length);
  else ReplaceCharacters(variable, source, start, length);
}

void ZbiBuiltIn_MidBStmt_(BiString* variable, BiString source, int32_t start, int32_t length) {
  ReplaceBytes(variable, source, start, length);
}
