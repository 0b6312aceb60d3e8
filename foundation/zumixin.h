#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/zuatom.h"
#include "foundation/zuinterface.h"

// The one-word owner part of a mixin key, passed by value; 0 means any owner.
class ZuMixinOwner {
public:
  constexpr ZuMixinOwner() = default;
  constexpr explicit ZuMixinOwner(intptr_t word) : word_(word) {}

  constexpr intptr_t Word() const { return word_; }
  constexpr bool IsAny() const { return word_ == 0; }
  constexpr bool operator==(const ZuMixinOwner&) const = default;

private:
  intptr_t word_ = 0;
};

// The static record of one mixin kind: its name, and the atom interned from
// the name on first use.
class ZuMixinId {
public:
  constexpr explicit ZuMixinId(const char* name) : name_(name) {}
  ZuMixinId(const ZuMixinId&) = delete;
  ZuMixinId& operator=(const ZuMixinId&) = delete;

  const char* Name() const { return name_; }
  // The name's atom; NULL only when memory runs out.
  ZuAtom* Atom();

private:
  const char* name_;
  std::atomic<ZuAtom*> atom_{nullptr};
};

// A companion object that a subsystem attaches to an object of another
// subsystem (its principal) through ZuExtensible::Mixin.
class ZuMixin : public ZuInterface {
public:
  explicit ZuMixin(ZuExtensible* principal = nullptr) : principal_(principal) {}

  ZuExtensible* Principal() override { return principal_; }
  // The principal as stored, whatever a subclass's Principal answers.
  ZuExtensible* StoredPrincipal() const { return principal_; }
  void SetPrincipal(ZuExtensible* principal) { principal_ = principal; }

private:
  ZuExtensible* principal_;
};
