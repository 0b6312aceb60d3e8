/*
 * Keeps option texts in order and owns the objects that hold them. Add wraps a text in a new
 * option and passes it through Insert, and RemoveNamed finds an option by its text and passes it
 * to Remove.
 */
#include "engine/ziinterp_options.h"

#include "foundation/zuclass.h"

ZuClassDescriptor* ZiOption::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiOption", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiOption::GetClassDescriptor() const { return ClassDescriptor(); }

ZuClassDescriptor* ZiOptions::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiOptions", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiOptions::GetClassDescriptor() const { return ClassDescriptor(); }

ZiOptions::~ZiOptions() {
  for (int32_t i = options_.Count() - 1; i >= 0; --i)
    delete static_cast<ZiOption*>(options_.GetAt(i));
}

int32_t ZiOptions::Insert(ZiOption* option, ZiOption* reference, bool before) {
  if (reference == nullptr) return options_.Append(option) != nullptr ? 1 : 0;
  int32_t at = options_.IndexOf(reference);
  if (at < 0) return 0;
  // With the reference at index 2, the option goes to index 2 when before is set and to index 3
  // otherwise.
  return options_.InsertAt(before ? at : at + 1, option);
}

int32_t ZiOptions::Add(const ZuString& text, ZiOption* reference, bool before) {
  auto* option = new ZiOption(text);
  int32_t result = Insert(option, reference, before);
  // Insert takes ownership only when it succeeds, so a refused option is deleted here.
  if (result == 0) delete option;
  return result;
}

int32_t ZiOptions::Remove(ZiOption* option) {
  int32_t at = options_.IndexOf(option);
  if (at < 0) return -1;
  options_.RemoveAt(at);
  delete option;
  return 0;
}

int32_t ZiOptions::RemoveNamed(const ZuString& text) {
  for (int32_t i = 0; i < options_.Count(); ++i) {
    auto* option = static_cast<ZiOption*>(options_.GetAt(i));
    // Returning straight after the removal keeps the loop from going on over a shortened list.
    if (option->Text().Equals(text)) return Remove(option);
  }
  return -1;
}
