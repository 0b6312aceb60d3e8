#pragma once
#include <cstdint>

#include "foundation/zuobject.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

// Option texts applied to every module created after them: one list each
// for the interpreter, a program and a module, applied in that order
// (ParseOptionDirective).

// One option directive text, for example "Option Explicit".
class ZiOption : public ZuObject {
public:
  explicit ZiOption(ZuString text) : text_(text) {}

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  const ZuString& Text() const { return text_; }

private:
  ZuString text_;
};

// An ordered list of options; it owns them.
class ZiOptions : public ZuObject {
public:
  ZiOptions() = default;
  // Deletes every option.
  ~ZiOptions() override;
  ZiOptions(const ZiOptions&) = delete;
  ZiOptions& operator=(const ZiOptions&) = delete;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Without a reference the option is appended; with one it goes in front
  // of the reference (before set) or right behind it. Nonzero once the
  // option is in the list; 0 when the reference is not in the list, and
  // the option is then the caller's still.
  virtual int32_t Insert(ZiOption* option, ZiOption* reference, bool before);
  // A new option of the text through Insert; Insert's result (the new
  // option is deleted again when it was not inserted).
  virtual int32_t Add(const ZuString& text, ZiOption* reference, bool before);
  // Takes the option out and deletes it: 0, or -1 when it is not listed.
  virtual int32_t Remove(ZiOption* option);
  // Removes the first option whose text is the text exactly: 0, or -1.
  virtual int32_t RemoveNamed(const ZuString& text);
  // The options in order (ZiOption pointers).
  virtual const ZuPtrArray& List() const { return options_; }

private:
  ZuPtrArray options_;
};
