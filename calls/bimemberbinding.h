#pragma once
#include <cstdint>

#include "calls/bicallbinding.h"

struct BiSymbol;

// The binding of a member name to the class of the object a call is made
// on. Records bound for BASIC procedures and registry procedures are kept
// on the member's callCache list, one per class and accessor use; those of
// other members belong to the caller (BoundMember frees them).

// A bound member: the record, and whether the call owns it.
class BoundMember {
public:
  BoundMember() = default;
  BoundMember(CallCacheEntry* record, bool owned) : record_(record), owned_(owned) {}
  ~BoundMember();
  BoundMember(BoundMember&& other) noexcept : record_(other.record_), owned_(other.owned_) {
    other.record_ = nullptr;
  }
  BoundMember(const BoundMember&) = delete;
  BoundMember& operator=(const BoundMember&) = delete;
  BoundMember& operator=(BoundMember&& other) noexcept {
    if (this != &other) {
      this->~BoundMember();
      record_ = other.record_;
      owned_ = other.owned_;
      other.record_ = nullptr;
    }
    return *this;
  }
  CallCacheEntry* operator->() const { return record_; }
  explicit operator bool() const { return record_ != nullptr; }
  CallCacheEntry* Get() const { return record_; }

private:
  CallCacheEntry* record_ = nullptr;
  bool owned_ = false;
};

// Binds the member (by its name) to the object's class: a record made
// before for the same class whose accessor fits the call is reused (a Get
// accessor for a call whose result is used, a Let or Set accessor for one
// whose result type is 19, a member that is no accessor for either);
// otherwise the name is looked up in the class and its bases: a data
// member gives calling state 0, a BASIC procedure calling state 4 (a
// property its Let accessor, else its Set accessor, for a call without
// result, else its Get accessor). Empty when nothing can be bound. A
// member that a registry base class of the object's class has is no BASIC
// member: the binding is empty and, when asked for, that base class is
// given back, so the caller calls it on the object's part of that class.
BoundMember BindMember(BiSymbol* objectClass, BiSymbol* member, int32_t resultType,
                       BiSymbol** registryBase = nullptr);

// A BASIC procedure (kind 6) bound as calling state 4 to the class that
// declares it, with the accessor mode it has for the call; the record
// belongs to the caller.
CallCacheEntry* NewBasicBinding(BiSymbol* procedure, BiSymbol* owningClass, int32_t accessorMode);

// The error of a member that could not be bound: 422 naming the property
// (or the member) when the member belongs to a class or property, else 35.
[[noreturn]] void RaiseBindFailure(const BiSymbol* member);

// A registry member that no registry class's object is reached for, or
// a default property assignment on a registry object: not joined to the
// registry's member binding, raises 438.
[[noreturn]] void RaiseRegistryMemberNotJoined();
