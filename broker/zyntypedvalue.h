#pragma once
#include <cstdint>

class ZynBase;
class ZynType;

// A value with its type that copies share: the handles of one value hold
// one counted record, and the last of them to let go frees the value when
// the record's flags say it owns it.
class ZynTypedValue {
public:
  ZynTypedValue() = default;
  // A record of the value word, typed by the object's type (a class gives
  // its object-reference type); destroy and release say that the last
  // release frees the value.
  ZynTypedValue(intptr_t value, ZynBase* object, bool destroy, bool release);
  ZynTypedValue(const ZynTypedValue& other) { Assign(other); }
  ZynTypedValue& operator=(const ZynTypedValue& other);
  ~ZynTypedValue() { Release(); }

  // Releases and makes a new record, as the constructor.
  void Set(intptr_t value, ZynBase* object, bool destroy, bool release);
  // Releases and shares the other handle's record.
  void Assign(const ZynTypedValue& other);
  void SetFlags(bool destroy, bool release);
  // Lets go of the record; the last handle frees an owned value (an
  // instance goes back to its class) and the record. The handle is left
  // empty.
  void Release();

  ZynType* Type() const { return type_; }
  // The address of the value word; null for an empty handle.
  void* Value() const { return record_ ? &record_->value : nullptr; }
  bool IsEmpty() const { return !record_; }

private:
  struct Record {
    intptr_t value;
    int32_t count;
    bool destroy;
    bool release;
    ZynType* type;
  };

  Record* record_ = nullptr;
  ZynType* type_ = nullptr;
};
