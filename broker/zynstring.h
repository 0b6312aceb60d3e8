#pragma once
#include <cstdint>
#include <string>

#include "broker/zynsequence.h"

// Text behind a pointer-sized handle: the elements are characters.
class ZynString : public ZynSequence {
public:
  ZynString(ZuAtom* name, ZynType* representation, ZynType* element, uint16_t textFlags,
            int32_t maxLength, int32_t index);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Also the maximum length.
  int32_t Equals(ZynType* other) override;
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  // Converts the text of another string.
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  int32_t IsNull(void* value) override;
  // The units, lower bound 0; answers the maximum length.
  int32_t Bounds(void* value, int32_t* extents, int32_t* lowers) override;
  void* ElementAddress(void* value, const int32_t* indexes) override;

  // Characters of the text (their storage units in *units); 0 when an
  // invalid character is met.
  virtual int32_t CharacterCount(void* value, int32_t* units);
  // Storage units (bytes or 16-bit units) of the text.
  virtual int32_t UnitCount(void* value);
  // The character at the unit position as one 16-bit unit and the next
  // position; 1, or 0 when it has none.
  virtual int32_t WideCharAt(void* value, int32_t position, char16_t* wide, int32_t* next);
  // The character's code-page bytes (room for CodePageMaxCharLen) and the
  // next position; their count, 0 when it has none.
  virtual int32_t MultiByteCharAt(void* value, int32_t position, char* bytes, int32_t* next);

  int32_t MaxLength() const { return maxLength_; }
  bool IsWide() const { return HasTypeFlags(ZynTypeWideText); }

protected:
  // The text pointer the value holds.
  static void* TextOf(void* value) { return value ? *static_cast<void**>(value) : nullptr; }
  // Stores text made from the source's units into the target handle;
  // 0 or a failure kind.
  virtual int32_t StoreText(ZynString* source, void* value, int32_t units, void* target) = 0;
  // The source's first units as UTF-16 or as code-page text; ok false
  // when a character does not convert.
  static std::u16string WideText(ZynString* source, void* value, int32_t units, bool* ok);
  static std::string NarrowText(ZynString* source, void* value, int32_t units, bool* ok);
  // An empty, non-null text; null when memory runs out.
  virtual void* EmptyText() = 0;

private:
  int32_t maxLength_;
};

// "bstring": an OLE BSTR or null.
class ZynBString : public ZynString {
public:
  ZynBString(ZynType* wideChar, ZynType* handle);
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
  void FreeValue(void* value, intptr_t extra) override;

protected:
  int32_t StoreText(ZynString* source, void* value, int32_t units, void* target) override;
  void* EmptyText() override;
};

// NUL-terminated UTF-16 text, bounded by a maximum length unless it is 0.
class ZynWideString : public ZynString {
public:
  ZynWideString(ZuAtom* name, ZynType* wideChar, ZynType* handle, int32_t maxLength,
                int32_t index = -1);
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
  void FreeValue(void* value, intptr_t extra) override;

protected:
  int32_t StoreText(ZynString* source, void* value, int32_t units, void* target) override;
  void* EmptyText() override;
};

// NUL-terminated code-page text, bounded by a maximum length in bytes
// unless it is 0.
class ZynCString : public ZynString {
public:
  ZynCString(ZuAtom* name, ZynType* multiByteChar, ZynType* handle, int32_t maxLength,
             int32_t index = -1);
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
  void FreeValue(void* value, intptr_t extra) override;
  int32_t CharacterCount(void* value, int32_t* units) override;
  int32_t WideCharAt(void* value, int32_t position, char16_t* wide, int32_t* next) override;
  int32_t MultiByteCharAt(void* value, int32_t position, char* bytes, int32_t* next) override;

protected:
  int32_t StoreText(ZynString* source, void* value, int32_t units, void* target) override;
  void* EmptyText() override;
};
