#pragma once
#include <cstdint>

// An interned name, one per distinct text for the life of the process.
// Names compare equal when their atoms are the same pointer, and equal
// ignoring case when their canonical atoms are. The canonical atom is the
// atom of the name folded to lower case (ASCII plus Unicode simple folding,
// never the locale's), or the atom itself when the name is already folded.
// Atoms are immutable and never freed.
class ZuAtom {
public:
  // Length in characters of the wide form.
  int32_t Length() const { return length_; }
  // The multibyte form in the engine's code page.
  const char* Text() const { return text_; }
  // The UTF-16 form; empty for a name whose bytes do not convert.
  const char16_t* WideText() const { return wideText_; }
  ZuAtom* Canonical() const { return canonical_; }
  // Bucket of the name table, 0 to 1023.
  int32_t Bucket() const { return bucket_; }

private:
  friend struct ZuNameTable;
  ZuAtom() = default;

  int32_t length_ = 0;
  const char* text_ = nullptr;
  const char16_t* wideText_ = nullptr;
  ZuAtom* canonical_ = nullptr;
  ZuAtom* next_ = nullptr;  // next atom of the same bucket
  int32_t bucket_ = 0;
  bool converted_ = true;  // false when the narrow bytes had no wide form
};

// The atom of a narrow name (not NULL), created on first use; NULL only when
// memory runs out. A name whose bytes do not convert keeps its bytes, has
// length 0 and bucket 0, and is its own canonical atom.
ZuAtom* ZuIntern(const char* name);
// The atom of a wide name (not NULL): the same atom as ZuIntern of its
// narrow form.
ZuAtom* ZuInternW(const char16_t* name);
