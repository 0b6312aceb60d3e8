#include <gtest/gtest.h>

#include <set>

#include "foundation/zuexitstatus.h"

namespace {

// Every code of the message range gets a status of its own that no other
// meaning of a status shares: 0 success, 1 usage or signal, 3 entry not
// found or fatal error, 4 run failed, 99 the builder's "no return code".
TEST(ExitStatus, MessageCodesMapToDistinctSmallStatuses) {
  std::set<int> seen;
  for (int32_t code = ZuFirstMessageStatusCode; code <= ZuLastMessageStatusCode; ++code) {
    int status = ZuExitStatus(code);
    EXPECT_GT(status, 4) << code;
    EXPECT_LT(status, 256) << code;
    EXPECT_NE(status, 99) << code;
    EXPECT_TRUE(seen.insert(status).second) << code << " shares status " << status;
  }
}

TEST(ExitStatus, KnownCodes) {
  struct Case {
    int32_t code;
    int status;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{99, 99},
                        Case{255, 255}, Case{1534, 34}, Case{1537, 37}, Case{1561, 61},
                        Case{1598, 98}, Case{1599, 187}, Case{1600, 100}, Case{1686, 186},
                        Case{-1, 255}, Case{256, 255}, Case{1533, 255}, Case{1687, 255}}) {
    EXPECT_EQ(ZuExitStatus(c.code), c.status) << c.code;
  }
}

}  // namespace
