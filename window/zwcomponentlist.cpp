/*
 * Wraps a pointer array as a list of components, turning its results into 0 or -1 and guarding
 * reads by index.
 */
#include "window/zwcomponentlist.h"

ComponentList* ComponentList::Create() { return new ComponentList; }

int16_t ComponentList::Count(const ComponentList* list) {
  return list ? static_cast<int16_t>(list->components_.Count()) : 0;
}

Component* ComponentList::Item(const ComponentList* list, int16_t index) {
  // A NULL list counts 0, so this test refuses every index before list is dereferenced.
  if (index < 0 || index >= Count(list)) return nullptr;
  return static_cast<Component*>(list->components_.GetAt(index));
}

int32_t ComponentList::Add(Component* component) {
  return components_.Append(component) ? 0 : -1;
}

int32_t ComponentList::Remove(Component* component) {
  return components_.Remove(component) ? 0 : -1;
}
