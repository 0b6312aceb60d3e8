#include <gtest/gtest.h>

#include "foundation/zulock.h"

namespace {

// Registers test locks on top of whatever unit locks the library already has,
// and checks the list through the newest entry and the links.
TEST(UnitLocks, ListKeepsNewestFirstAndJoinsNeighbours) {
  ZuLock a, b, c;
  ZuLock* before = ZuNewestLock();

  ZuRegisterLock(&a);
  ZuRegisterLock(&b);
  ZuRegisterLock(&c);
  EXPECT_EQ(ZuNewestLock(), &c);
  EXPECT_EQ(c.older, &b);
  EXPECT_EQ(b.older, &a);
  EXPECT_EQ(a.older, before);

  ZuUnregisterLock(&b);  // from the middle
  EXPECT_EQ(c.older, &a);
  EXPECT_EQ(a.newer, &c);

  ZuUnregisterLock(&c);  // the head
  EXPECT_EQ(ZuNewestLock(), &a);
  ZuUnregisterLock(&a);
  EXPECT_EQ(ZuNewestLock(), before);

  ZuRegisterLock(&b);  // registering again makes it the head
  EXPECT_EQ(ZuNewestLock(), &b);
  ZuUnregisterLock(&b);
  EXPECT_EQ(ZuNewestLock(), before);
}

TEST(UnitLocks, AreRecursive) {
  ZuLock lock;
  ZuLockGuard outer(lock);
  ZuLockGuard inner(lock);  // the holder may enter again without blocking
  SUCCEED();
}

}  // namespace
