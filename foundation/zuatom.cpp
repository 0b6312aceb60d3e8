#include "foundation/zuatom.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/zualloc.h"
#include "foundation/zulock.h"
#include "foundation/zustring.h"
#include "platform/codepage.h"

namespace {

// Guards the name table.
constinit ZuLock g_atomLock;
ZuUnitLockRegistration ZuAtomLockInit(g_atomLock);

constexpr int32_t kBucketCount = 1024;

// Folds UTF-16 text with Unicode simple case folding, code point by code
// point; a lone surrogate stays as it is.
std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (code >= 0xD800 && code < 0xE000) {
      folded.push_back(static_cast<char16_t>(code));
      continue;
    }
    code = UnicodeSimpleFold(code);
    if (code >= 0x10000) {
      folded.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      folded.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      folded.push_back(static_cast<char16_t>(code));
    }
  }
  return folded;
}

// Sum of the string hash's values of the low bytes of the characters, so the
// narrow and the wide form of one name fall into the same bucket.
int32_t HashWide(std::u16string_view text) {
  uint32_t sum = 0;
  for (char16_t c : text) sum += ZuHashByte(static_cast<uint8_t>(c & 0xFF));
  return static_cast<int32_t>(sum % kBucketCount);
}

}  // namespace

// The process-wide name table: 1,024 buckets, each a list of atoms with the
// newest first. Created on first use, never freed. Every member runs under
// the atom lock.
struct ZuNameTable {
  static inline ZuAtom** buckets = nullptr;

  static bool Ready() {
    if (!buckets) buckets = static_cast<ZuAtom**>(ZuCalloc(kBucketCount, sizeof(ZuAtom*)));
    return buckets != nullptr;
  }

  static ZuAtom* FindNarrow(int32_t bucket, int32_t length, const char* text) {
    for (ZuAtom* atom = buckets[bucket]; atom; atom = atom->next_)
      if (atom->length_ == length && std::strcmp(atom->text_, text) == 0) return atom;
    return nullptr;
  }

  static ZuAtom* FindWide(int32_t bucket, std::u16string_view wide) {
    for (ZuAtom* atom = buckets[bucket]; atom; atom = atom->next_)
      if (atom->converted_ && atom->length_ == static_cast<int32_t>(wide.size()) &&
          wide == std::u16string_view(atom->wideText_))
        return atom;
    return nullptr;
  }

  // Links a new atom at the head of its bucket; a NULL canonical atom makes
  // the atom its own. The atom and its two texts share one block. NULL when
  // memory runs out.
  static ZuAtom* Add(int32_t bucket, const char* text, std::u16string_view wide, bool converted,
                     ZuAtom* canonical) {
    const size_t textBytes = std::strlen(text) + 1;
    const size_t wideBytes = (wide.size() + 1) * sizeof(char16_t);
    const size_t size = sizeof(ZuAtom) + wideBytes + textBytes;
    void* memory = size <= UINT32_MAX ? ZuMalloc(static_cast<uint32_t>(size)) : nullptr;
    if (!memory) return nullptr;
    auto* wideCopy = reinterpret_cast<char16_t*>(static_cast<char*>(memory) + sizeof(ZuAtom));
    std::copy(wide.begin(), wide.end(), wideCopy);
    wideCopy[wide.size()] = 0;
    char* textCopy = reinterpret_cast<char*>(wideCopy) + wideBytes;
    std::memcpy(textCopy, text, textBytes);

    ZuAtom* atom = new (memory) ZuAtom;
    atom->length_ = static_cast<int32_t>(wide.size());
    atom->text_ = textCopy;
    atom->wideText_ = wideCopy;
    atom->canonical_ = canonical ? canonical : atom;
    atom->bucket_ = bucket;
    atom->converted_ = converted;
    atom->next_ = buckets[bucket];
    buckets[bucket] = atom;
    return atom;
  }

  // The canonical atom for a converted name: NULL when the name is already
  // folded (the new atom will be its own), else the atom of the folded form,
  // created as its own canonical atom when absent. Sets *failed when memory
  // runs out.
  static ZuAtom* CanonicalOf(std::u16string_view wide, bool* failed) {
    const std::u16string folded = FoldCase(wide);
    if (folded == wide) return nullptr;
    const int32_t bucket = HashWide(folded);
    if (ZuAtom* found = FindWide(bucket, folded)) return found;
    ZuAtom* created = Add(bucket, CodePageFromUtf16(folded).c_str(), folded, true, nullptr);
    if (!created) *failed = true;
    return created;
  }

  // Creates the atom of a converted name; text is its narrow form.
  static ZuAtom* Create(int32_t bucket, const char* text, std::u16string_view wide) {
    bool failed = false;
    ZuAtom* canonical = CanonicalOf(wide, &failed);
    return failed ? nullptr : Add(bucket, text, wide, true, canonical);
  }

  static ZuAtom* Intern(const char* name) {
    ZuLockGuard guard(g_atomLock);
    if (!Ready()) return nullptr;
    bool converted = true;
    const std::u16string wide = CodePageToUtf16(name, &converted);
    if (!converted) {
      // Keep the bytes, so the same name finds this atom again.
      if (ZuAtom* found = FindNarrow(0, 0, name)) return found;
      return Add(0, name, std::u16string_view(), false, nullptr);
    }
    const int32_t bucket = HashWide(wide);
    if (ZuAtom* found = FindNarrow(bucket, static_cast<int32_t>(wide.size()), name)) return found;
    return Create(bucket, name, wide);
  }

  static ZuAtom* InternW(const char16_t* name) {
    ZuLockGuard guard(g_atomLock);
    if (!Ready()) return nullptr;
    const std::u16string_view wide(name);
    const int32_t bucket = HashWide(wide);
    if (ZuAtom* found = FindWide(bucket, wide)) return found;
    return Create(bucket, CodePageFromUtf16(wide).c_str(), wide);
  }
};

// The text conversions allocate from the standard heap; when that runs out,
// the answer is NULL as for the name table's own blocks.
ZuAtom* ZuIntern(const char* name) {
  try {
    return ZuNameTable::Intern(name);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ZuAtom* ZuInternW(const char16_t* name) {
  try {
    return ZuNameTable::InternW(name);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
