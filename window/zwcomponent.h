#pragma once
#include <cstdint>

#include "foundation/zuobject.h"
#include "foundation/zualloc.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"

class Component;
class ZwApplication;
class ZwScaleContainer;

// A destroy listener's function: (component, context word, 0).
using ZwListenerFunction = void (*)(Component* component, intptr_t context, intptr_t reserved);

// One destroy listener of a component; records live in ZuMalloc blocks.
class ComponentListener {
public:
  ComponentListener(ZwListenerFunction function, intptr_t context)
      : function_(function), context_(context) {}
  virtual ~ComponentListener() = default;

  // Calls the function with (component, context, 0) when it is set.
  virtual void Invoke(Component* component);

  ZwListenerFunction Function() const { return function_; }
  intptr_t Context() const { return context_; }

  static void* operator new(std::size_t size) noexcept {
    return ZuMalloc(static_cast<uint32_t>(size));
  }
  static void operator delete(void* memory) { ZuFree(memory); }

private:
  ZwListenerFunction function_;
  intptr_t context_;
};

// The root of every object of the window layer: a name, an owner (the
// component that contains it, not owned), an index, free values for the
// application, the walk to the top owner, the link to the application
// object and the destroy listeners. Components live in ZuMalloc blocks (the
// object runtime's class operators).
//
// Every concrete class's destructor begins with RunDestroyListeners while
// the object is still whole, which marks the component as going; Component's
// own destructor frees the records that remain without calling them.
class Component : public ZuObject {
public:
  // A NULL name is the empty name. The default destroy listener, which
  // tells the application (NotifyDestroyed), is the first record.
  Component(const char* name, Component* owner);
  ~Component() override;

  // "Component", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
  // The application's own mixin context; 0 without an application.
  intptr_t MixinContext() override;

  // Setters answer 0, or -1 for a refused value, which is reported as
  // error -1 through the application when there is one and changes nothing.
  virtual const char* GetName() const;
  virtual int32_t SetName(const char* name);  // "" is a name; NULL is refused
  virtual Component* GetOwner() const;
  // The owner's top owner; the component itself without an owner.
  virtual Component* GetTopOwner();
  virtual const char* GetUserText() const;
  virtual int32_t SetUserText(const char* text);  // NULL is ""
  virtual intptr_t GetUserData() const;
  virtual int32_t SetUserData(intptr_t data);
  virtual int16_t GetIndex() const;
  virtual int32_t SetIndex(int16_t index);  // -1 (none) to 32767
  virtual void NoOperation();
  // The value event handlers receive as their first argument.
  virtual Component* GetSelf();
  virtual int16_t GetUserWord() const;
  virtual void SetUserWord(int16_t word);
  // The owner's application; NULL without an owner.
  virtual ZwApplication* GetApplication();
  // Marks the component as going, then calls, removes and frees every
  // listener, last first.
  virtual void RunDestroyListeners();
  // The component as a scale container, NULL when it is none: conversions
  // in its coordinates then go by the screen.
  virtual const ZwScaleContainer* ScaleContainer() const;

  // Appends a destroy listener; -1 when memory runs out.
  int32_t AddDestroyListener(ZwListenerFunction function, intptr_t context);
  int32_t DestroyListenerCount() const;

  // Deletes the component through its virtual destructor; nothing for NULL
  // or for a component whose destruction has begun: what its destructor
  // runs (a dialog's Cancel handler) may destroy it again.
  static void Destroy(Component* component);

protected:
  // Reports error -1 through the application and answers -1.
  int32_t Refuse();
  void SetOwner(Component* owner) { owner_ = owner; }

private:
  ZuString name_;
  Component* owner_;
  int16_t index_ = -1;
  ZuString userText_;
  intptr_t userData_ = 0;
  ZuPtrArray listeners_;
  int16_t userWord_ = 0;
  bool going_ = false;
};

// The default destroy listener's function: hands the component to its
// application's NotifyDestroyed.
void NotifyApplicationOfDestroy(Component* component, intptr_t context, intptr_t reserved);
