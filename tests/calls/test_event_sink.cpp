#include <gtest/gtest.h>

#include "calls/bieventsink.h"
#include "symbols/biobjectref.h"

// The part-reference entries of an object: one per key handle, appended on
// first use and found again afterwards.

namespace {

TEST(EventSink, OneEntryPerKeyHandleMarkedAsAPart) {
  ObjectRef ref{};
  auto* first = reinterpret_cast<BiSymbol*>(0x1000);
  auto* second = reinterpret_cast<BiSymbol*>(0x2000);

  PartReferenceEntry* a = AddEventSink(&ref, 0x10, first);
  EXPECT_EQ(a->keyHandle, 0x10u);
  EXPECT_EQ(a->partClass, first);
  EXPECT_EQ(a->flags, PartReferenceMark);
  EXPECT_EQ(a->connection, nullptr);
  EXPECT_EQ(a->partHandle, 0u);

  PartReferenceEntry* b = AddEventSink(&ref, 0x20, second);
  ASSERT_NE(ref.partReferences, nullptr);
  EXPECT_EQ(ref.partReferences->count, 2u);
  EXPECT_EQ(b->partClass, second);

  // The key already there gives its entry, whatever class is asked for.
  PartReferenceEntry* again = AddEventSink(&ref, 0x10, second);
  EXPECT_EQ(again, &ref.partReferences->Entries()[0]);
  EXPECT_EQ(again->partClass, first);
  EXPECT_EQ(ref.partReferences->count, 2u);

  ReleaseEventSinks(&ref);
  EXPECT_EQ(ref.partReferences, nullptr);
}

}  // namespace
