#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "adapter/korvinel.h"
#include "adapter/spsql.h"
#include "broker/zyncodeword.h"
#include "broker/zynforeign.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlda.h"
#include "dbclient/sqlrun.h"
#include "dbclient/sqlruntime.h"
#include "foundation/zunativecallerror.h"
#include "tests/adapter/adapter_fixture.h"
#include "tests/foundation/throwing_raise.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"

namespace {

// The run-time SQL services and the adapter's routines as compiled code
// calls them: C functions bound by name, called by the foreign-call
// executor while p-code runs (run mode, run-time errors thrown).
class ServiceBoundaryTest : public AdapterTest {
protected:
  void SetUp() override {
    AdapterTest::SetUp();
    raise_.emplace();
  }
  void TearDown() override {
    raise_.reset();
    AdapterTest::TearDown();
  }

private:
  std::optional<ThrowingRaise> raise_;
};

// spcparray packs an array too large for a String: it raises 14 inside,
// and the executor answers 14 after the call, with the String untouched.
TEST_F(ServiceBoundaryTest, SpcparrayRaisesThroughTheExecutor) {
  int32_t element = 0;
  ArrayBound bound{0, 1};
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = 4;
  array.dataSize = 0x7FFFFFF0u;  // the record would pass the String limit
  array.data = &element;
  array.bounds = &bound;
  BiString cell = TemporaryStringOf("kept");
  cell.length &= BiStringLengthMask;
  BiString* cellAddress = &cell;
  ArrayDescriptor* arrayAddress = &array;
  int16_t mode = 0, elementType = 496;
  const uint32_t codes[] = {ZynCodePointer, ZynCodePointer, ZynCodeInt16, ZynCodeInt16};
  void* slots[] = {&cellAddress, &arrayAddress, &mode, &elementType};

  void* entry = EmbeddedSqlService("spcparray");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 4, 0, ZynCodeVoid, nullptr), 14);
  EXPECT_EQ(std::string(cell.text, cell.length), "kept");

  // A fitting array packs, and nothing is reported.
  array.dataSize = sizeof element;
  EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 4, 0, ZynCodeVoid, nullptr), 0);
  EXPECT_EQ(cell.length, 4u + 100u + sizeof element);
  FreeString(cell.text, cell.length);
}

// An SQL service that fails says so in the SQLCA, as its callers test;
// it raises nothing, so the executor reports nothing after the call.
TEST_F(ServiceBoundaryTest, AnSqlServiceReportsInItsSqlcaNotAsAnError) {
  SqlRunEnd(false, nullptr);  // no run open
  sqlca ca{};
  const char* programId = "NOPKG   ";
  int32_t reserved = 0;
  sqlca* caAddress = &ca;
  const uint32_t codes[] = {ZynCodePointer, ZynCodeInt32, ZynCodePointer};
  void* slots[] = {&programId, &reserved, &caAddress};
  void* entry = EmbeddedSqlService("sqlastrt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 3, 0, ZynCodeVoid, nullptr), 0);
  EXPECT_EQ(ca.sqlcode, kSqlcodeNoConnection);
  sqlastop(0);
}

}  // namespace
