/*
 * Implements the shared state and lifetime of window-layer components: the ownership chain, the
 * refusal of bad values and the destroy listeners. Questions about the top owner and the
 * application climb owner_ through virtual calls, so an override on the way decides the answer.
 * Destruction relies on an order: RunDestroyListeners sets going_ and empties listeners_ while the
 * object is still whole, and the base destructor then frees any records left.
 */
#include "window/zwcomponent.h"

#include "foundation/zuclass.h"
#include "window/zwapplication.h"
#include "window/zwchecks.h"

void ComponentListener::Invoke(Component* component) {
  if (function_) function_(component, context_, 0);
}

void NotifyApplicationOfDestroy(Component* component, intptr_t /*context*/,
                                intptr_t /*reserved*/) {
  if (ZwApplication* application = component->GetApplication())
    application->NotifyDestroyed(component);
}

Component::Component(const char* name, Component* owner) : name_(name), owner_(owner) {
  // As the first record this listener runs last, so the application hears of the destruction after
  // the other listeners have run.
  AddDestroyListener(NotifyApplicationOfDestroy, 0);
}

Component::~Component() {
  for (int32_t i = 0; i < listeners_.Count(); ++i)
    delete static_cast<ComponentListener*>(listeners_.GetAt(i));
}

ZuClassDescriptor* Component::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "Component", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* Component::GetClassDescriptor() const { return ClassDescriptor(); }

intptr_t Component::MixinContext() {
  ZwApplication* application = GetApplication();
  return application ? application->MixinContext() : 0;
}

const char* Component::GetName() const { return name_.Text(); }

int32_t Component::SetName(const char* name) {
  if (!IsNonNull(name)) return Refuse();
  name_.AssignCStr(name);
  return 0;
}

Component* Component::GetOwner() const { return owner_; }

Component* Component::GetTopOwner() { return owner_ ? owner_->GetTopOwner() : this; }

const char* Component::GetUserText() const { return userText_.Text(); }

int32_t Component::SetUserText(const char* text) {
  userText_.AssignCStr(text ? text : "");
  return 0;
}

intptr_t Component::GetUserData() const { return userData_; }

int32_t Component::SetUserData(intptr_t data) {
  userData_ = data;
  return 0;
}

int16_t Component::GetIndex() const { return index_; }

int32_t Component::SetIndex(int16_t index) {
  if (!IsValidIndex(index)) return Refuse();
  index_ = index;
  return 0;
}

void Component::NoOperation() {}

Component* Component::GetSelf() { return this; }

int16_t Component::GetUserWord() const { return userWord_; }

void Component::SetUserWord(int16_t word) { userWord_ = word; }

ZwApplication* Component::GetApplication() {
  return owner_ ? owner_->GetApplication() : nullptr;
}

void Component::RunDestroyListeners() {
  // Set before the first call, so that a listener passing this component to Destroy does nothing.
  going_ = true;
  while (listeners_.Count() > 0) {
    // The last record is looked up afresh each turn, so a listener added during the run is called
    // too; removal is by pointer, which leaves that newcomer in place.
    auto* listener = static_cast<ComponentListener*>(listeners_.GetAt(listeners_.Count() - 1));
    listener->Invoke(this);
    listeners_.Remove(listener);
    delete listener;
  }
}

const ZwScaleContainer* Component::ScaleContainer() const { return nullptr; }

int32_t Component::AddDestroyListener(ZwListenerFunction function, intptr_t context) {
  auto* listener = new ComponentListener(function, context);
  // The class's operator new is noexcept, so exhausted memory gives NULL here instead of an
  // exception.
  if (!listener) return -1;
  if (!listeners_.Append(listener)) {
    delete listener;
    return -1;
  }
  return 0;
}

int32_t Component::DestroyListenerCount() const { return listeners_.Count(); }

void Component::Destroy(Component* component) {
  if (component && !component->going_) delete component;
}

// Answers -1 itself, so that a setter can report and return in one statement.
int32_t Component::Refuse() {
  if (ZwApplication* application = GetApplication()) application->ReportError(-1);
  return -1;
}
