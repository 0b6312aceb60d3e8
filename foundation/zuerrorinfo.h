#pragma once
#include <cstdint>

#include "foundation/zuobject.h"
#include "foundation/zustring.h"

// Error information: a code and a text. Each derived class answers its own
// kind (an interpreter error answers 101).
class ZuErrorInfo : public ZuObject {
public:
  explicit ZuErrorInfo(int32_t code, const ZuString& text = ZuString())
      : code_(code), text_(text) {}

  // "ZuErrorInfo", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  virtual int32_t Kind() const = 0;
  virtual int32_t Code() const { return code_; }
  // Stores a new reference to the text into out.
  virtual void Text(ZuString* out) const { out->Assign(text_); }
  // Stores the code and returns it.
  virtual int32_t SetCode(int32_t code) { return code_ = code; }

private:
  int32_t code_;
  ZuString text_;
};
