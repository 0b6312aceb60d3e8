#pragma once
#include <cstdint>

class ZynClass;
class ZynMixinBinding;

// What an object binding does with its instance when it is released.
inline constexpr int32_t ZynBindingKeeps = 0;     // nothing: the instance is someone else's
inline constexpr int32_t ZynBindingReleases = 1;  // the class's ReleaseInstance
inline constexpr int32_t ZynBindingDestroys = 2;  // the class's destructor, called on it

// A native instance bound to its class for calls: the self of a method.
// It holds the mixin binding of the class and, while an instance is bound,
// has entered it and keeps the storage words its mixins fill for the
// instance. Its mode says whether it owns the instance.
class ZynObjectBinding {
public:
  ZynObjectBinding() = default;
  // The instance of the class, owned by someone else (mode 0), through the
  // class's own mixin binding (no peer).
  ZynObjectBinding(void* instance, ZynClass* boundClass);
  // Releases the instance by its mode and drops the mixin binding.
  ~ZynObjectBinding();
  ZynObjectBinding(const ZynObjectBinding&) = delete;
  ZynObjectBinding& operator=(const ZynObjectBinding&) = delete;

  // Binds the instance through the mixin binding (a reference of its own;
  // the caller keeps its own) with a mode: enters the binding and has its
  // mixins fill the storage words from memberIndex on. What was bound
  // before is let go without releasing its instance.
  void Set(ZynMixinBinding* binding, void* instance, int32_t memberIndex, int32_t mode);
  // Gives the storage words back to their mixins; unless keepInstance,
  // gives the instance back as the mode says (a destructor's exception is
  // dropped); then instance and mode are cleared and the mixin binding is
  // left. The mixin binding stays held.
  void Release(bool keepInstance);

  ZynMixinBinding* Binding() const { return binding_; }
  ZynClass* Class() const;
  void* Instance() const { return instance_; }
  int32_t Mode() const { return mode_; }
  // The storage word of that index, filled by its mixin; 0 when none.
  intptr_t StorageWord(int32_t index) const;

private:
  void FreeStorage();

  ZynMixinBinding* binding_ = nullptr;  // one reference
  void* instance_ = nullptr;
  int32_t mode_ = ZynBindingKeeps;
  intptr_t* storage_ = nullptr;  // the binding's StorageCount words, or none
  int32_t firstStored_ = 0;      // the words from here on were filled
  bool entered_ = false;
};
