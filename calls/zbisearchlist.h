#pragma once
#include <cstdint>

#include "foundation/zuptrarray.h"

class ZynAdapter;
class ZynBroker;
class ZynToplevel;

// The interpreter's ordered list of registry adapters in which the
// compiler looks names up, and the broker through which it resolves names
// that begin with "/". Entries are kept in ascending key order; the one
// entry of key -1 stands first and restricts a lookup to its adapter.
class ZbiSearchList {
public:
  ZbiSearchList() = default;
  // Releases every entry's adapter, last to first.
  virtual ~ZbiSearchList();
  ZbiSearchList(const ZbiSearchList&) = delete;
  ZbiSearchList& operator=(const ZbiSearchList&) = delete;

  // Key -1: the adapter takes the place of the key -1 entry's, or becomes
  // the first entry. Another key: the entry of that adapter and key counts
  // count + 1 when count is below 1, else count; without one a new entry
  // {adapter, max(count, 1), key} goes before the first greater key. The
  // list holds a use reference on each adapter. 0.
  virtual int32_t Add(ZynAdapter* adapter, int32_t key, int32_t count);
  // Counts the entry of that adapter and key down, removing it at 1 or
  // below; -1 when there is none, else 0.
  virtual int32_t Remove(ZynAdapter* adapter, int32_t key);
  virtual void RemoveKey(int32_t key);
  // The object of that name that passes the kind filter, with a new use
  // reference, or none. A name that begins with "/" is a path resolved
  // from the broker; any other is asked of the entries in order, and an
  // entry of key -1 that does not know it ends the search.
  virtual ZynToplevel* Lookup(const char* name, uint8_t filter);
  virtual void SetBroker(ZynBroker* broker) { broker_ = broker; }
  virtual ZynBroker* Broker() { return broker_; }

  int32_t Count() const { return entries_.Count(); }

private:
  struct Entry {
    ZynAdapter* adapter;
    int32_t count;
    int32_t key;
  };
  Entry* EntryAt(int32_t i) const { return static_cast<Entry*>(entries_.GetAt(i)); }
  void Insert(int32_t index, ZynAdapter* adapter, int32_t count, int32_t key);
  void RemoveAt(int32_t index);
  ZynToplevel* LookupPath(const char* name, uint8_t filter);

  ZuPtrArray entries_;
  ZynBroker* broker_ = nullptr;  // not counted
};
