/*
 * Keeps a counted, key-ordered list of adapters and finds names through it. Add and Remove change
 * the list through Insert and RemoveAt, which pair each entry's memory with one reference on its
 * adapter. Lookup sends a name that begins with "/" to the broker through LookupPath and asks the
 * adapters in list order for any other. Which adapter answers therefore depends on the order that
 * Add maintains.
 */
#include "calls/zbisearchlist.h"

#include <string>

#include "broker/zynadapter.h"
#include "broker/zynbroker.h"
#include "broker/zynpath.h"
#include "foundation/zualloc.h"
#include "foundation/zuatom.h"
#include "platform/codepage.h"

namespace {

constexpr int32_t kRestrictingKey = -1;
// Lookups ignore case, take any version, may load and stay in the adapter.
constexpr int32_t kCaseInsensitive = 1;
constexpr int32_t kAnyVersion = -1;
constexpr int32_t kOwnMembersOnly = 1;

}  // namespace

ZbiSearchList::~ZbiSearchList() {
  for (int32_t i = Count() - 1; i >= 0; --i) RemoveAt(i);
}

// Takes the adapter's reference itself, so callers must not add one. A null adapter is allowed and
// is stored as it is.
void ZbiSearchList::Insert(int32_t index, ZynAdapter* adapter, int32_t count, int32_t key) {
  auto* entry = static_cast<Entry*>(ZuMalloc(sizeof(Entry)));
  if (!entry) return;
  *entry = {adapter, count, key};
  if (adapter) adapter->AddRef();
  // A negative result means the entry was not stored, so its reference and memory are given back.
  if (entries_.InsertAt(index, entry) < 0) {
    ZynRelease(adapter);
    ZuFree(entry);
  }
}

void ZbiSearchList::RemoveAt(int32_t index) {
  auto* entry = static_cast<Entry*>(entries_.RemoveAt(index));
  if (!entry) return;
  ZynRelease(entry->adapter);
  ZuFree(entry);
}

int32_t ZbiSearchList::Add(ZynAdapter* adapter, int32_t key, int32_t count) {
  if (key == kRestrictingKey) {
    if (Count() > 0 && EntryAt(0)->key == kRestrictingKey) {
      Entry* first = EntryAt(0);
      // Counted up before the old adapter is released: if both are the same object, releasing
      // first could destroy it.
      if (adapter) adapter->AddRef();
      ZynRelease(first->adapter);
      first->adapter = adapter;
    } else {
      Insert(0, adapter, 1, kRestrictingKey);
    }
    return 0;
  }
  int32_t index = 0;
  for (; index < Count(); ++index) {
    Entry* entry = EntryAt(index);
    if (entry->adapter == adapter && entry->key == key) {
      entry->count = count < 1 ? entry->count + 1 : count;
      return 0;
    }
  }
  // Passing over equal keys puts a new entry behind them, so adapters of one key are asked in the
  // order they were added. With keys -1, 1, 3, a new entry of key 1 goes to index 2.
  for (index = 0; index < Count() && EntryAt(index)->key <= key; ++index) {
  }
  Insert(index, adapter, count < 1 ? 1 : count, key);
  return 0;
}

int32_t ZbiSearchList::Remove(ZynAdapter* adapter, int32_t key) {
  for (int32_t i = 0; i < Count(); ++i) {
    Entry* entry = EntryAt(i);
    if (entry->adapter != adapter || entry->key != key) continue;
    // The key -1 entry is made with count 1 and never counted up, so one Remove takes it out.
    if (entry->count <= 1) RemoveAt(i);
    else --entry->count;
    return 0;
  }
  return -1;
}

void ZbiSearchList::RemoveKey(int32_t key) {
  // Walks downward because a removal shifts the later entries, which would make an upward walk
  // skip one.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (EntryAt(i)->key == key) RemoveAt(i);
  }
}

ZynToplevel* ZbiSearchList::LookupPath(const char* name, uint8_t filter) {
  if (!broker_) return nullptr;
  const std::u16string wide = CodePageToUtf16Lossless(name);
  ZynPath path;
  if (!ZynParsePath(wide.c_str(), &path)) return nullptr;
  ZynPathCursor cursor{&path};
  return broker_->ResolvePath(cursor, kCaseInsensitive, kAnyVersion, kAnyVersion, 0, filter,
                              nullptr);
}

ZynToplevel* ZbiSearchList::Lookup(const char* name, uint8_t filter) {
  if (!name || !*name) return nullptr;
  if (name[0] == '/') return LookupPath(name, filter);
  ZuAtom* atom = ZuIntern(name);
  for (int32_t i = 0; i < Count(); ++i) {
    Entry* entry = EntryAt(i);
    // An entry without an adapter ends the search for all entries behind it. With key -1 it thus
    // blocks every name except paths.
    if (!entry->adapter) return nullptr;
    if (ZynToplevel* found = entry->adapter->Lookup(atom, kCaseInsensitive, kAnyVersion,
                                                    kAnyVersion, 0, kOwnMembersOnly, filter,
                                                    nullptr))
      return found;
    if (entry->key == kRestrictingKey) return nullptr;
  }
  return nullptr;
}
