/*
 * Converts and measures text values held behind a pointer-sized slot, in three storage forms:
 * BSTR, NUL-terminated UTF-16 and NUL-terminated code-page bytes. The base class's ConvertFrom
 * drives a conversion: it frees the old target when assigning, resolves the source, settles null
 * and empty text itself, and hands the rest to the target class's StoreText. StoreText gets its
 * characters through WideText or NarrowText, which ask the source type how its text is stored, and
 * allocates memory that the same class's FreeValue releases.
 */
#include "broker/zynstring.h"

#include <cstring>

#include "broker/zyncharacter.h"
#include "broker/zyntyperegistry.h"
#include "foundation/zuclass.h"
#include "platform/codepage.h"
#include "platform/oleauto.h"

namespace {

// Counts units up to the first zero unit, so the text must be non-null and terminated.
size_t WideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

ZynString::ZynString(ZuAtom* name, ZynType* representation, ZynType* element, uint16_t textFlags,
                     int32_t maxLength, int32_t index)
    : ZynSequence(name, representation, element, ZynTypeString), maxLength_(maxLength) {
  SetTypeFlags(textFlags);
  if (index != -1) SetFixedIndex(index);
}

ZuClassDescriptor* ZynString::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynString", &ZynSequence::ClassDescriptor);
}

ZuClassDescriptor* ZynString::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynString::Equals(ZynType* other) {
  if (!ZynType::Equals(other)) return 0;
  return static_cast<ZynString*>(other)->maxLength_ == maxLength_ ? 1 : 0;
}

int32_t ZynString::IsNull(void* value) { return TextOf(value) ? 0 : 1; }

int32_t ZynString::UnitCount(void* value) {
  void* text = TextOf(value);
  if (!text) return 0;
  if (!IsWide()) return static_cast<int32_t>(std::strlen(static_cast<char*>(text)));
  // A terminated text is scanned, while a BSTR carries its own length, so zero units inside a BSTR
  // are counted.
  if (HasTypeFlags(ZynTypeTerminated))
    return static_cast<int32_t>(WideLength(static_cast<char16_t*>(text)));
  return static_cast<int32_t>(SysStringLen(static_cast<BSTR>(text)));
}

// Takes each storage unit as one character, so a surrogate pair counts as two. ZynCString
// overrides this because its characters can span several bytes.
int32_t ZynString::CharacterCount(void* value, int32_t* units) {
  const int32_t count = UnitCount(value);
  if (units) *units = count;
  return count;
}

int32_t ZynString::Bounds(void* value, int32_t* extents, int32_t* lowers) {
  if (extents) extents[0] = UnitCount(value);
  if (lowers) lowers[0] = 0;
  return maxLength_;
}

void* ZynString::ElementAddress(void* value, const int32_t* indexes) {
  auto* text = static_cast<char*>(TextOf(value));
  if (!text) return nullptr;
  // Index 3 lies 6 bytes in for wide text and 3 bytes in for narrow text. The 64-bit product keeps
  // large indexes from overflowing. The index is not checked against the length, so the caller
  // must keep it in range.
  return text + (IsWide() ? 2 : 1) * int64_t{indexes[0]};
}

int32_t ZynString::WideCharAt(void* value, int32_t position, char16_t* wide, int32_t* next) {
  const auto* text = static_cast<const char16_t*>(TextOf(value));
  if (!text) return 0;
  *wide = text[position];
  *next = position + 1;
  return 1;
}

int32_t ZynString::MultiByteCharAt(void* value, int32_t position, char* bytes, int32_t* next) {
  const auto* text = static_cast<const char16_t*>(TextOf(value));
  if (!text) return 0;
  *next = position + 1;
  return ZynEncodeUnit(text[position], bytes);
}

// Terminated wide targets accept any string type outright. A code-page target does so only for
// code-page sources; its other string sources depend on the value, as do all string sources of a
// BSTR target.
int32_t ZynString::CanConvertFrom(ZynType* source, uint32_t) {
  source = ZynStripAliases(source);
  if (!source || source->Code() != ZynTypeString) return ZynOtherSourceAnswer(source);
  if (IsWide() && !HasTypeFlags(ZynTypeTerminated)) return ZynConvertDepends;  // BSTR
  if (IsWide()) return ZynConvertAlways;
  return source->HasTypeFlags(ZynTypeMultiByteText) ? ZynConvertAlways : ZynConvertDepends;
}

int32_t ZynString::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                               uint32_t, intptr_t extra) {
  auto* slot = static_cast<void**>(target);
  // With assign 0 the slot may be uninitialized, so its old content is read only when assigning.
  if (assign && *slot) FreeValue(target, extra);
  ZynResolvedSource resolved(source, value, ZynTypeSequence, this, extra);
  if (!resolved.Present() || resolved.Type()->Code() != ZynTypeString) {
    *slot = nullptr;
    return ZynConvertIncompatible;
  }
  auto* from = static_cast<ZynString*>(resolved.Type());
  const int32_t units = from->UnitCount(resolved.Value());
  // WideText and NarrowText need a non-null text, so zero units are settled here: a null source
  // gives a null target and success, an empty one gives a fresh empty text, or the no-memory code
  // if that allocation fails.
  if (units == 0) {
    *slot = from->IsNull(resolved.Value()) ? nullptr : EmptyText();
    return from->IsNull(resolved.Value()) || *slot ? 0 : ZynConvertNoMemory;
  }
  const int32_t failure = StoreText(from, resolved.Value(), units, target);
  // A failed store leaves null, so a later FreeValue finds no stale pointer.
  if (failure) *slot = nullptr;
  return failure;
}

// Chooses by the source's storage: wide text is copied, multibyte text is converted in one call,
// and other text goes character by character through the source's virtual WideCharAt. The units
// must not exceed the source's UnitCount.
std::u16string ZynString::WideText(ZynString* source, void* value, int32_t units, bool* ok) {
  *ok = true;
  void* text = TextOf(value);
  if (source->IsWide()) return std::u16string(static_cast<char16_t*>(text), static_cast<size_t>(units));
  if (source->HasTypeFlags(ZynTypeMultiByteText))
    return CodePageToUtf16(std::string_view(static_cast<char*>(text), static_cast<size_t>(units)), ok);
  std::u16string wide;
  for (int32_t position = 0; position < units;) {
    char16_t unit = 0;
    if (!source->WideCharAt(value, position, &unit, &position)) {
      *ok = false;
      break;
    }
    wide += unit;
  }
  return wide;
}

std::string ZynString::NarrowText(ZynString* source, void* value, int32_t units, bool* ok) {
  *ok = true;
  void* text = TextOf(value);
  if (source->IsWide())
    return CodePageFromUtf16(std::u16string_view(static_cast<char16_t*>(text), static_cast<size_t>(units)), ok);
  if (source->HasTypeFlags(ZynTypeMultiByteText))
    return std::string(static_cast<char*>(text), static_cast<size_t>(units));
  std::string narrow;
  // Must have room for the longest code-page character, because MultiByteCharAt is not told the
  // buffer's size.
  char bytes[8];
  for (int32_t position = 0; position < units;) {
    const int32_t count = source->MultiByteCharAt(value, position, bytes, &position);
    // Stopping here also ends the loop for a source that leaves the position unchanged on failure.
    if (count <= 0) {
      *ok = false;
      break;
    }
    narrow.append(bytes, static_cast<size_t>(count));
  }
  return narrow;
}

// Wide text without the terminated flag is what marks a BSTR for UnitCount and CanConvertFrom.
ZynBString::ZynBString(ZynType* wideChar, ZynType* handle)
    : ZynString(ZuIntern("bstring"), handle, wideChar, ZynTypeWideText, 0, ZynIndexBString) {}

ZuClassDescriptor* ZynBString::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynBString", &ZynString::ClassDescriptor);
}

ZuClassDescriptor* ZynBString::GetClassDescriptor() const { return ClassDescriptor(); }

// SysFreeString accepts null, and clearing the slot means a second call frees nothing.
void ZynBString::FreeValue(void* value, intptr_t) {
  SysFreeString(static_cast<BSTR>(TextOf(value)));
  *static_cast<void**>(value) = nullptr;
}

// A zero-length BSTR is a real allocation, which keeps empty text distinct from null.
void* ZynBString::EmptyText() { return SysAllocStringLen(nullptr, 0); }

int32_t ZynBString::StoreText(ZynString* source, void* value, int32_t units, void* target) {
  bool ok = true;
  const std::u16string text = WideText(source, value, units, &ok);
  if (!ok) return ZynConvertFailed;
  BSTR made = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (!made) return ZynConvertNoMemory;
  *static_cast<BSTR*>(target) = made;
  return 0;
}

ZynWideString::ZynWideString(ZuAtom* name, ZynType* wideChar, ZynType* handle, int32_t maxLength,
                             int32_t index)
    : ZynString(name, handle, wideChar, ZynTypeWideText | ZynTypeTerminated, maxLength, index) {}

ZuClassDescriptor* ZynWideString::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynWideString", &ZynString::ClassDescriptor);
}

ZuClassDescriptor* ZynWideString::GetClassDescriptor() const { return ClassDescriptor(); }

void ZynWideString::FreeValue(void* value, intptr_t) {
  Deallocate(TextOf(value));
  *static_cast<void**>(value) = nullptr;
}

void* ZynWideString::EmptyText() {
  // Reserves the full maximum plus the terminator: a limit of 10 gives 11 units, or 22 zeroed
  // bytes, and a limit of 0 gives just the terminator.
  const size_t units = static_cast<size_t>(MaxLength()) + 1;
  void* text = Allocate(units * 2);
  if (text) std::memset(text, 0, units * 2);
  return text;
}

int32_t ZynWideString::StoreText(ZynString* source, void* value, int32_t units, void* target) {
  bool ok = true;
  const std::u16string text = WideText(source, value, units, &ok);
  if (!ok) return ZynConvertFailed;
  // The limit counts UTF-16 units without the terminator: with a limit of 10, 10 units pass and
  // take 22 bytes, while 11 are refused before anything is allocated.
  if (MaxLength() > 0 && text.size() > static_cast<size_t>(MaxLength()))
    return ZynConvertShapeMismatch;
  auto* made = static_cast<char16_t*>(Allocate((text.size() + 1) * 2));
  if (!made) return ZynConvertNoMemory;
  std::memcpy(made, text.data(), text.size() * 2);
  made[text.size()] = 0;
  *static_cast<char16_t**>(target) = made;
  return 0;
}

ZynCString::ZynCString(ZuAtom* name, ZynType* multiByteChar, ZynType* handle, int32_t maxLength,
                       int32_t index)
    : ZynString(name, handle, multiByteChar, ZynTypeMultiByteText | ZynTypeTerminated, maxLength,
                index) {}

ZuClassDescriptor* ZynCString::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynCString", &ZynString::ClassDescriptor);
}

ZuClassDescriptor* ZynCString::GetClassDescriptor() const { return ClassDescriptor(); }

void ZynCString::FreeValue(void* value, intptr_t) {
  Deallocate(TextOf(value));
  *static_cast<void**>(value) = nullptr;
}

void* ZynCString::EmptyText() {
  const size_t bytes = static_cast<size_t>(MaxLength()) + 1;
  void* text = Allocate(bytes);
  if (text) std::memset(text, 0, bytes);
  return text;
}

// Walks the text by character length: one single-byte and one two-byte character give 2 characters
// and 3 units. An invalid character answers 0 with the units already set, which tells it apart
// from empty text, where the units are 0 too.
int32_t ZynCString::CharacterCount(void* value, int32_t* units) {
  const auto* text = static_cast<const char*>(TextOf(value));
  const int32_t bytes = UnitCount(value);
  if (units) *units = bytes;
  int32_t characters = 0;
  for (int32_t at = 0; at < bytes; ++characters) {
    const int length = CodePageCharLen(text + at, static_cast<size_t>(bytes - at));
    if (length <= 0) return 0;
    at += length;
  }
  return characters;
}

int32_t ZynCString::WideCharAt(void* value, int32_t position, char16_t* wide, int32_t* next) {
  const auto* text = static_cast<const char*>(TextOf(value));
  if (!text) return 0;
  const int32_t bytes = UnitCount(value);
  // An undecodable character still moves the next position on by one byte, so a scan can step past
  // it.
  const int32_t length =
      ZynDecodeCharacter(text + position, static_cast<size_t>(bytes - position), wide);
  *next = position + (length > 0 ? length : 1);
  return length > 0 ? 1 : 0;
}

int32_t ZynCString::MultiByteCharAt(void* value, int32_t position, char* bytes, int32_t* next) {
  const auto* text = static_cast<const char*>(TextOf(value));
  if (!text) return 0;
  const int length = CodePageCharLen(text + position, static_cast<size_t>(UnitCount(value) - position));
  // Unlike in WideCharAt, the next position is left untouched on failure.
  if (length <= 0) return 0;
  std::memcpy(bytes, text + position, static_cast<size_t>(length));
  *next = position + length;
  return length;
}

int32_t ZynCString::StoreText(ZynString* source, void* value, int32_t units, void* target) {
  bool ok = true;
  const std::string text = NarrowText(source, value, units, &ok);
  if (!ok) return ZynConvertFailed;
  // The limit applies to bytes after conversion: three two-byte characters make 6 bytes and fail a
  // limit of 5.
  if (MaxLength() > 0 && text.size() > static_cast<size_t>(MaxLength()))
    return ZynConvertShapeMismatch;
  auto* made = static_cast<char*>(Allocate(text.size() + 1));
  if (!made) return ZynConvertNoMemory;
  std::memcpy(made, text.data(), text.size());
  made[text.size()] = 0;
  *static_cast<char**>(target) = made;
  return 0;
}
