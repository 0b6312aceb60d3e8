#pragma once
#include <cstdint>

class ZynClass;

// What an object binding does with its instance when it is released.
inline constexpr int32_t ZynBindingKeeps = 0;     // nothing: the instance is someone else's
inline constexpr int32_t ZynBindingReleases = 1;  // the class's ReleaseInstance
inline constexpr int32_t ZynBindingDestroys = 2;  // the class's destructor, called on it

// A native instance bound to its class for calls: the self of a method.
// It holds a use reference on the class while it exists; its mode says
// whether it owns the instance.
class ZynObjectBinding {
public:
  ZynObjectBinding() = default;
  // The instance of the class, owned by someone else (mode 0).
  ZynObjectBinding(void* instance, ZynClass* boundClass);
  // Releases the instance by its mode and drops the class.
  ~ZynObjectBinding();
  ZynObjectBinding(const ZynObjectBinding&) = delete;
  ZynObjectBinding& operator=(const ZynObjectBinding&) = delete;

  // Binds another class and instance with a mode (the one held before is
  // dropped without releasing its instance).
  void Set(ZynClass* boundClass, void* instance, int32_t mode);
  // Unless keepInstance, gives the instance back as the mode says (a
  // destructor's exception is dropped); then instance and mode are
  // cleared. The class stays bound.
  void Release(bool keepInstance);

  ZynClass* Class() const { return class_; }
  void* Instance() const { return instance_; }
  int32_t Mode() const { return mode_; }

private:
  void Drop();

  ZynClass* class_ = nullptr;
  void* instance_ = nullptr;
  int32_t mode_ = ZynBindingKeeps;
};
