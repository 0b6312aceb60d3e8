#pragma once
#include <cstdint>

#include "broker/zyntype.h"
#include "foundation/zutypedvalue.h"

// Sub-codes of the fundamental types: the registry index of the built-in
// fundamental whose representation a type has. 1 to 8 are integers of 32
// (1 to 4), 16 (5, 6) and 8 (7, 8) bits, odd ones signed.
enum ZynSubCode : int32_t {
  ZynSubVoid = 0,
  ZynSubSignedLong = 1,
  ZynSubUnsignedLong = 2,
  ZynSubSignedInt = 3,
  ZynSubUnsignedInt = 4,
  ZynSubSignedShort = 5,
  ZynSubUnsignedShort = 6,
  ZynSubSignedByte = 7,
  ZynSubUnsignedByte = 8,
  ZynSubFloat = 9,
  ZynSubDouble = 10,
  ZynSubLongDouble = 11,
  ZynSubCount = 12,
};

// Whether a conversion from the source sub-code into the target sub-code
// always succeeds: one table for ordinary conversions, one for exact ones
// (which keep signs).
bool ZynAlwaysConvertible(int32_t target, int32_t source, bool exact);

// A scalar type: a built-in number, or a type that takes the representation
// of a base type. Values are flat.
class ZynFundamental : public ZynType {
public:
  // With a base the layout and sub-code are the base's; without one they
  // follow from the code word (a sub-code other than -1 is also the
  // registry index).
  ZynFundamental(ZuAtom* name, ZynType* base, uint32_t codeWord, int32_t subCode);
  ~ZynFundamental() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  ZynType* Resolve() override { return base_; }
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  // Whether a converted value is one the type accepts; always for numbers.
  virtual int32_t IsValidValue(const void*) { return 1; }

  // Takes over the base's layout, code word and index as sub-code.
  void SetBase(ZynType* base);
  ZynType* Base() const { return base_; }
  int32_t SubCode() const { return subCode_; }
  // The sub-code as conversions read it: anything outside 0..11 is Void.
  int32_t ConversionSubCode() const;

protected:
  // The answer for a fundamental source when the target has the sub-code.
  static int32_t FundamentalAnswer(ZynType* source, int32_t targetSub, uint32_t flags);
  // Converts a fundamental value between sub-codes; 0 or a failure kind.
  static int32_t ConvertNumber(int32_t targetSub, int32_t sourceSub, const void* value,
                               void* target, bool exact);

private:
  ZynType* base_ = nullptr;
  int32_t subCode_;
};

// A boolean over an integer fundamental: 0 is false, the true value true.
class ZynBoolean : public ZynFundamental {
public:
  ZynBoolean(ZuAtom* name, ZynFundamental* integer, const ZuTypedValue& trueValue);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  int32_t IsValidValue(const void* value) override;

  // The true value at the boolean's width.
  uint32_t TrueBits() const;

private:
  ZuTypedValue trueValue_;
};

// The truth of a fundamental value of the given byte size: not 0; for 8
// bytes false when every bit but the top one is 0 (so -0.0 is false).
bool ZynValueIsTrue(const void* value, int32_t size);
// Reads and writes an integer of the sub-code's width (1 to 8).
uint32_t ZynReadIntegerBits(int32_t subCode, const void* value);
void ZynWriteIntegerBits(int32_t subCode, void* target, uint32_t bits);
