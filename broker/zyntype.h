#pragma once
#include <cstddef>
#include <cstdint>

#include "broker/zynbase.h"
#include "broker/zynbroker.h"
#include "broker/zyncodeword.h"

class ZynTypeRegistry;

// Type codes. The high four bits name the family: a type belongs to family
// F when its code OR 0x0F equals F, so characters and booleans are
// fundamentals and strings are sequences.
inline constexpr uint8_t ZynTypeAlias = 0x1F;
inline constexpr uint8_t ZynTypeCharacter = 0x21;
inline constexpr uint8_t ZynTypeEnumeration = 0x22;  // reserved: nothing makes one
inline constexpr uint8_t ZynTypeBoolean = 0x23;
inline constexpr uint8_t ZynTypeFundamental = 0x2F;
inline constexpr uint8_t ZynTypeUnion = 0x31;  // reserved: nothing makes one
inline constexpr uint8_t ZynTypeAny = 0x3F;
inline constexpr uint8_t ZynTypeString = 0x41;
inline constexpr uint8_t ZynTypeSequence = 0x4F;
inline constexpr uint8_t ZynTypeObjectRef = 0x5F;
inline constexpr uint8_t ZynTypeReference = 0x6F;
inline constexpr uint8_t ZynTypePointer = 0x7F;
inline constexpr uint8_t ZynTypeFunctionPtr = 0x8F;
inline constexpr uint8_t ZynTypeStruct = 0x9F;
inline constexpr uint8_t ZynTypeOpaque = 0xAF;  // reserved: nothing makes one

constexpr uint8_t ZynFamilyOf(uint8_t code) { return static_cast<uint8_t>(code | 0x0F); }

// Type flags.
inline constexpr uint16_t ZynTypeFlat = 0x0001;          // a value owns nothing
inline constexpr uint16_t ZynTypeNeedsInit = 0x0004;     // InitValue per element, not a zero fill
inline constexpr uint16_t ZynTypeIndirect = 0x0008;      // Unwrap gives the value it stands for
inline constexpr uint16_t ZynTypeMultiByteText = 0x0200;  // string of contiguous multibyte characters
inline constexpr uint16_t ZynTypeWideText = 0x0400;       // string of contiguous 16-bit units
inline constexpr uint16_t ZynTypeTerminated = 0x0800;     // NUL-terminated string
inline constexpr uint16_t ZynTypeNeedsLock = 0x1000;      // element access between Lock and Unlock
inline constexpr uint16_t ZynTypeMultiDim = 0x2000;       // DimensionCount must be asked
inline constexpr uint16_t ZynTypeFixedBounds = 0x4000;    // the type knows its extents
// Booleans: a converted value is checked with IsValidValue. Sequences:
// every element address comes from ElementAddress.
inline constexpr uint16_t ZynTypeChecked = 0x8000;

// Conversion flags.
inline constexpr uint32_t ZynConvertExact = 0x01;         // strict numbers, signs kept
inline constexpr uint32_t ZynConvertCharsNotNumbers = 0x02;
inline constexpr uint32_t ZynConvertByName = 0x03;        // either bit: members match by name too

// Failure kinds of a conversion.
inline constexpr int32_t ZynConvertIncompatible = 1;
inline constexpr int32_t ZynConvertOutOfRange = 2;
inline constexpr int32_t ZynConvertNoMemory = 3;
inline constexpr int32_t ZynConvertNoView = 4;
inline constexpr int32_t ZynConvertShapeMismatch = 5;
inline constexpr int32_t ZynConvertFailed = 19;

// Answers of CanConvertFrom.
inline constexpr int32_t ZynConvertNever = 0;
inline constexpr int32_t ZynConvertAlways = 1;
inline constexpr int32_t ZynConvertDepends = -1;

// A broker type: the size, alignment and executor code word of its values,
// how they are initialised, freed and compared, and how a value of another
// type converts into one. Every family derives from it.
class ZynType : public ZynToplevel {
public:
  ZynType(ZuAtom* name, uint8_t code);
  // Leaves the registry that gave the index; drops the referenced type.
  ~ZynType() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZynType* Type() override { return this; }
  // Passes a lifecycle event on to the referenced type.
  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;

  // The type whose representation this one has; itself here.
  virtual ZynType* Resolve() { return this; }
  // Structural equality: 1 or 0.
  virtual int32_t Equals(ZynType* other);
  // 1 always, 0 never, -1 when the value decides.
  virtual int32_t CanConvertFrom(ZynType* source, uint32_t flags) = 0;
  // Converts the source value into the target; 0 or a failure kind. With
  // assign the target holds a value that is freed (or reused) first.
  virtual int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                              uint32_t flags, intptr_t extra) = 0;
  virtual void FreeValue(void* value, intptr_t extra);
  // Zero-fills the value.
  virtual void InitValue(void* value);
  // Whether the value is a null handle.
  virtual int32_t IsNull(void* value);
  // At least one byte from the type's allocator; null when memory runs out.
  virtual void* Allocate(size_t count);
  virtual void Deallocate(void* block);
  // The allocator: the one given, else the broker's, fixed on first use.
  virtual const ZynAllocatorInfo* Allocator();
  // The index in the type registry, assigned on first use; -1 without a
  // broker.
  virtual int32_t RegistryIndex();
  // What an indirect value stands for: the actual type (a new use
  // reference) and the actual value's address, owned when it is a
  // temporary the caller frees; none here.
  virtual ZynType* Unwrap(void* value, void** inner, int32_t* owned, ZynType* target,
                          intptr_t extra);

  uint8_t Code() const { return code_; }
  uint8_t Family() const { return ZynFamilyOf(code_); }
  uint16_t TypeFlags() const { return typeFlags_; }
  bool HasTypeFlags(uint16_t bits) const { return (typeFlags_ & bits) != 0; }
  bool IsFlat() const { return HasTypeFlags(ZynTypeFlat); }
  int32_t Size() const { return size_; }
  int32_t Alignment() const { return alignment_; }
  uint32_t CodeWord() const { return codeWord_; }
  ZynType* Referenced() const { return referenced_; }
  // The index as it stands, without assigning one.
  int32_t CachedIndex() const { return index_; }

  // The registry that assigned the index; the registry calls it.
  void SetRegistry(ZynTypeRegistry* registry, int32_t index);
  // Builds an array in place of a placeholder element, or a structure
  // member by member.
  void SetTypeFlags(uint16_t flags) { typeFlags_ = flags; }

protected:
  // Size and alignment follow from the code word.
  void SetCodeWord(uint32_t word);
  void SetLayout(int32_t size, int32_t alignment, uint32_t word);
  void SetFixedIndex(int32_t index) { index_ = index; }
  void SetTypeCode(uint8_t code) { code_ = code; }
  // Null leaves the choice to the broker.
  void SetAllocator(const ZynAllocatorInfo* allocator);
  // Holds a link reference on the new referenced type, dropping the old.
  void SetReferenced(ZynType* type);
  // Takes a link reference on a held object that is not the referenced type.
  void Link(ZynBase* held);
  void Unlink(ZynBase* held);

private:
  int32_t index_ = -1;
  uint32_t codeWord_ = ZynCodeNotPassable;
  uint16_t typeFlags_ = 0;
  int32_t alignment_ = -1;
  int32_t size_ = -1;
  uint8_t code_;
  // A copy: a type may outlive the broker whose allocator it took.
  ZynAllocatorInfo allocator_{};
  bool hasAllocator_ = false;
  ZynType* referenced_ = nullptr;
  ZynTypeRegistry* registry_ = nullptr;
};

// Takes a use reference on a type and gives it back; none passes through.
inline ZynType* ZynHold(ZynType* type) {
  if (type) type->AddRef();
  return type;
}

// The type an alias names, through any number of aliases.
ZynType* ZynStripAliases(ZynType* type);

// The source of a conversion as the converter sees it: aliases stripped and
// indirect values unwrapped to the actual type and value. Unwrapping stops
// after a level that gave an owned temporary, and after a level whose
// family is the one the converter names (so that such a source is unwrapped
// once). The temporary is freed when the resolution goes.
class ZynResolvedSource {
public:
  ZynResolvedSource(ZynType* source, void* value, uint8_t family, ZynType* target, intptr_t extra);
  ~ZynResolvedSource();
  ZynResolvedSource(const ZynResolvedSource&) = delete;
  ZynResolvedSource& operator=(const ZynResolvedSource&) = delete;

  ZynType* Type() const { return type_; }
  void* Value() const { return value_; }
  // Whether there is a type and a value.
  bool Present() const { return type_ && value_; }

private:
  ZynType* type_ = nullptr;
  void* value_ = nullptr;
  ZynType* unwrapped_ = nullptr;  // the use reference Unwrap gave
  bool owned_ = false;
  intptr_t extra_;
};

// The answer of CanConvertFrom for a source that the family does not
// handle: -1 when it is indirect (its value decides), else 0.
int32_t ZynOtherSourceAnswer(ZynType* source);
