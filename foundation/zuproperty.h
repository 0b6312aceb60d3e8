#pragma once
#include <cstdint>

#include "foundation/zuinterface.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"
#include "foundation/zutypedvalue.h"

// The item kinds of the module options, in the order of a ZuOptionSet.
inline constexpr int32_t ZuPropertyKindOption = 10031;
inline constexpr int32_t ZuPropertyKindOptionCompatibility = 10032;
inline constexpr int32_t ZuPropertyKindOptionCompare = 10033;
inline constexpr int32_t ZuPropertyKindOptionBase = 10034;
inline constexpr int32_t ZuPropertyKindOptionTypeCheck = 10035;

// One value of a property: it writes its typed value and answers its key.
class ZuPropertyValue : public ZuInterface {
public:
  virtual void WriteTypedValue(ZuTypedValue& value) const = 0;
  virtual int32_t Key() const = 0;
};

// An item: a kind word and a list of ZuPropertyValue pointers, which the
// property does not own. Derived classes say how a value reads as text and
// which items change along with this one.
class ZuProperty : public ZuInterface {
public:
  explicit ZuProperty(int32_t kind) : kind_(kind) {}

  int32_t Kind() const { return kind_; }
  ZuPtrArray& Values() { return values_; }
  const ZuPtrArray& Values() const { return values_; }

  // Stores into out the text of one value: the last value for key -1,
  // otherwise the first whose key is the key; the empty text when there is
  // no such value.
  void GetValueText(ZuString& out, int32_t key) const;

  // Appends to items the items that change along with this one.
  virtual void ListLinkedItems(ZuPtrArray& items) const = 0;
  // Stores the text of a value of this item into text.
  virtual void FormatValueText(const ZuTypedValue& value, ZuString& text) const = 0;

private:
  int32_t kind_;
  ZuPtrArray values_;
};

// The five module-option items, in the order Option, Compatibility, Compare,
// Base, Type Check. The set borrows them.
class ZuOptionSet {
public:
  ZuOptionSet(ZuProperty* option, ZuProperty* compatibility, ZuProperty* compare,
              ZuProperty* base, ZuProperty* typeCheck)
      : option_(option),
        compatibility_(compatibility),
        compare_(compare),
        base_(base),
        typeCheck_(typeCheck) {}

  ZuProperty* Option() const { return option_; }
  ZuProperty* Compatibility() const { return compatibility_; }
  ZuProperty* Compare() const { return compare_; }
  ZuProperty* Base() const { return base_; }
  ZuProperty* TypeCheck() const { return typeCheck_; }

private:
  ZuProperty* option_;
  ZuProperty* compatibility_;
  ZuProperty* compare_;
  ZuProperty* base_;
  ZuProperty* typeCheck_;
};
