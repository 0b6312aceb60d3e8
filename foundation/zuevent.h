#pragma once
#include <cstdint>

#include "foundation/zuptrarray.h"

// The part of an event after its code: the item array of the record the
// event carries, if it carries one. The payload borrows the array.
class ZuEventPayload {
public:
  explicit ZuEventPayload(ZuPtrArray* items = nullptr) : items_(items) {}

  // The record's items; NULL when the payload holds no record.
  ZuPtrArray* Items() const { return items_; }

private:
  ZuPtrArray* items_;
};

// The notification that ZuNotifier::OnEvent receives: an event code, then a
// payload.
class ZuEvent {
public:
  explicit ZuEvent(int32_t code, ZuPtrArray* items = nullptr) : code_(code), payload_(items) {}

  int32_t Code() const { return code_; }
  ZuEventPayload* Payload() { return &payload_; }
  const ZuEventPayload* Payload() const { return &payload_; }

private:
  int32_t code_;
  ZuEventPayload payload_;
};
