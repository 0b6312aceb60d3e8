/*
 * Keeps a font's properties and the GDI record made from them in step. A changed value is stored
 * before Realize, which, unless changes are deferred, builds a new handle block first and only
 * then gives up the old one, carrying the reference count across. Records that components still
 * hold wait in replaced_ until a later Realize or the destructor frees them. A font whose
 * properties change also leaves the shared cache, where it is filed under its old description.
 */
#include "window/zwfont.h"

#include <vector>

#include "window/zwgdifont.h"

ZwFont::ZwFont(ZuString qualifier, ZuString name, float size, int16_t bold, int16_t italic,
               int16_t strikethru, int16_t underline)
    : qualifier_(qualifier),
      name_(name),
      size_(size),
      bold_(bold),
      italic_(italic),
      strikethru_(strikethru),
      underline_(underline) {
  Realize();
}

ZwFont::~ZwFont() {
  LeaveCache();
  if (handle_) ReleaseGdiFont(handle_->record);
  delete handle_;
  for (GdiFontRecord* record : replaced_) ReleaseGdiFont(record);
}

int32_t ZwFont::SetAll(ZuString qualifier, ZuString name, float size, int16_t bold,
                       int16_t italic, int16_t strikethru, int16_t underline) {
  LeaveCache();
  qualifier_ = qualifier;
  name_ = name;
  size_ = size;
  bold_ = bold;
  italic_ = italic;
  strikethru_ = strikethru;
  underline_ = underline;
  Realize();
  return 0;
}

template <class Value>
int32_t ZwFont::Change(Value ZwFont::*field, Value value) {
  Value previous = this->*field;
  this->*field = value;
  // The cache is left only after success: on failure the restored value matches the cached key
  // again.
  if (Realize() != 0) {
    this->*field = previous;
    return -1;
  }
  LeaveCache();
  return 0;
}

int32_t ZwFont::SetFlag(int16_t ZwFont::*flag, int16_t value) {
  if (this->*flag == value) return 0;
  return Change(flag, value);
}

int32_t ZwFont::SetBold(int16_t value) { return SetFlag(&ZwFont::bold_, value); }
int32_t ZwFont::SetItalic(int16_t value) { return SetFlag(&ZwFont::italic_, value); }
int32_t ZwFont::SetStrikethru(int16_t value) { return SetFlag(&ZwFont::strikethru_, value); }
int32_t ZwFont::SetUnderline(int16_t value) { return SetFlag(&ZwFont::underline_, value); }

int32_t ZwFont::SetQualifier(const char* /*qualifier*/) { return 0; }

int32_t ZwFont::SetName(const char* name) {
  if (!name) return -1;
  if (name_.EqualsCStr(name)) return 0;
  return Change(&ZwFont::name_, ZuString(name));
}

int32_t ZwFont::SetSize(float size) {
  if (!IsFontSize(size)) return -1;
  if (size == size_) return 0;
  return Change(&ZwFont::size_, size);
}

void ZwFont::AddRef() {
  if (handle_) ++handle_->count;
}

void ZwFont::Release() {
  if (!handle_ || --handle_->count > 0) return;
  // A font changed since it was cached has no key there any more, so its last Release destroys it
  // instead of keeping it for reuse.
  if (!RetireFont(this)) delete this;
}

GdiFontRecord* ZwFont::GetGdiFont() const { return handle_ ? handle_->record : nullptr; }

int32_t ZwFont::Realize() {
  if (deferred_) return 0;
  auto* fresh = new ZwFontHandle{0, nullptr};
  if (CreateGdiFont(fresh) != 0) {
    delete fresh;
    return -1;
  }
  if (handle_) {
    // CreateGdiFont set the count to 0, so the old count is copied over; without it the Release
    // calls of the present owners would not balance.
    fresh->count = handle_->count;
    Replace(handle_->record);
    delete handle_;
  }
  handle_ = fresh;
  return 0;
}

int32_t ZwFont::CreateGdiFont(ZwFontHandle* handle) {
  // Underline comes before strikethru here, the reverse of the ZwFont constructor; both are
  // int16_t, so a swap would still compile.
  GdiFontRecord* record =
      ::CreateGdiFont(name_.Text(), size_, bold_, italic_, underline_, strikethru_);
  if (!record) return -1;
  handle->record = record;
  handle->count = 0;
  return 0;
}

int32_t ZwFont::ApplyChanges() {
  if (!deferred_) return 0;
  // Cleared first, because Realize returns at once while the flag is set.
  deferred_ = 0;
  return Realize();
}

void ZwFont::Replace(GdiFontRecord* record) {
  std::erase_if(replaced_, [](GdiFontRecord* kept) {
    if (kept->GetHandle()->Held()) return false;
    ReleaseGdiFont(kept);
    return true;
  });
  if (record->GetHandle()->Held()) {
    replaced_.push_back(record);
  } else {
    ReleaseGdiFont(record);
  }
}

void ZwFont::LeaveCache() { LeaveFontCache(this); }
