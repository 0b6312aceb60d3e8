#include <cstring>
#include <string>

#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// LSet and RSet: a text aligned in a variable's current length.

namespace {

enum class Align { Left, Right };

// The String variable's own bytes are overwritten; its buffer and length
// never change. A source that does not fit keeps its whole characters from
// the left, left-aligned, whichever the alignment.
void SetString(BiString* variable, BiString source, Align align) {
  ScopedString owned(source);
  std::string_view text = owned.Text();
  uint32_t room = variable->length & BiStringLengthMask;
  auto length = static_cast<uint32_t>(text.size());
  uint32_t blanks = 0;
  uint32_t copied = length;
  if (length > room) copied = CharactersFitting(text.data(), length, room);
  else if (align == Align::Right) blanks = room - length;
  char* out = variable->text;
  std::memset(out, ' ', blanks);
  std::memmove(out + blanks, text.data(), copied);
  std::memset(out + blanks + copied, ' ', room - blanks - copied);
}

// The Variant forms align in the variable's characters.
void SetVariant(VARIANT* variable, VARIANT source, Align align) {
  ScopedVariant owned;
  owned.value = source;
  ScopedVariant current;
  InitCopyVariant(&current.value, variable);
  if (!MakeText(&current.value) || !MakeText(&owned.value)) return;
  std::u16string_view text = BstrText(owned.value);
  size_t room = WideCharacterCount(BstrText(current.value));
  size_t length = WideCharacterCount(text);
  std::u16string aligned;
  if (length >= room) {
    aligned = text.substr(0, WideCharacterOffset(text, room));
  } else if (align == Align::Right) {
    aligned.assign(room - length, u' ');
    aligned += text;
  } else {
    aligned = text;
    aligned.append(room - length, u' ');
  }
  owned.Clear();
  current.Clear();
  ClearVariant(variable);
  SetBstr(variable, aligned);
}

}  // namespace

void ZbiBuiltIn_LSet_(BiString* variable, BiString source) {
  SetString(variable, source, Align::Left);
}

void ZbiBuiltIn_RSet_(BiString* variable, BiString source) {
  SetString(variable, source, Align::Right);
}

void ZbiBuiltIn_LSet(VARIANT* variable, VARIANT source) { SetVariant(variable, source, Align::Left); }

void ZbiBuiltIn_RSet(VARIANT* variable, VARIANT source) {
  SetVariant(variable, source, Align::Right);
}

void ZbiBuiltIn_LSetRecord(void* target, int32_t targetSize, void* source, int32_t sourceSize) {
  int32_t size = targetSize < sourceSize ? targetSize : sourceSize;
  if (size > 0) std::memmove(target, source, static_cast<size_t>(size));
}
