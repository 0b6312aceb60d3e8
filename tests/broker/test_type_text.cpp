/*
 * Checks the texts ZynTypeText gives for types and the lines ZynReportConversionFailure logs for a
 * failed conversion. Compound types build their text from their target's, so the expected strings
 * grow out of one array and one struct that other types refer to. Each test starts with the log
 * directed to broker.log, which Log() reads back as lines once the code under test has written to
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynarray.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynfundamental.h"
#include "broker/zynpointer.h"
#include "broker/zynreference.h"
#include "broker/zynsafearray.h"
#include "broker/zynstruct.h"
#include "foundation/zulog.h"
#include "tests/broker/type_fixture.h"

namespace {

class TypeTextTest : public TypeTest {
protected:
  void SetUp() override {
    TypeTest::SetUp();
    ZuLogSetFile(Path("broker.log").c_str(), 1, 1);
  }
  std::vector<std::string> Log() { return Lines(Path("broker.log")); }
};

ZynType* B(int32_t index) { return ZynBuiltInType(index); }

TEST_F(TypeTextTest, TextsByTypeCode) {
  // The upper bound printed is lower + extent - 1, so lowers 0 and 1 with extents 3 and 2 give
  // [0..2][1..2].
  const int32_t lowers[] = {0, 1}, extents[] = {3, 2};
  Held<ZynArray> grid(new ZynArray(ZuIntern("Grid"), B(ZynSubSignedLong), 2, lowers, extents));
  Held<ZynOleSafeArray> safe(new ZynOleSafeArray(ZuIntern("Safe"), B(ZynIndexBString), B(ZynIndexGenericPointer)));
  Held<ZynStruct> point(new ZynStruct(ZuIntern("Point")));
  Held<ZynReference> ref(new ZynReference(ZuIntern("R"), point.get(), nullptr));
  Held<ZynPointer> ptr(new ZynPointer(ZuIntern("P"), grid.get()));
  Held<ZynClass> cls(new ZynClass(ZuIntern("Shape"), 0));
  Held<ZynFunctionPtr> callback(new ZynFunctionPtr(ZuIntern("Callback"), nullptr));
  struct Case {
    ZynBase* type;
    const char* text;
  } cases[] = {
      {nullptr, "<unknown>"},
      {B(ZynSubDouble), "Double"},
      {B(ZynIndexString), "String"},
      {grid.get(), "SignedLong[0..2][1..2]"},
      {safe.get(), "sequence<bstring>"},
      {point.get(), "struct Point"},
      {ref.get(), "struct Point&"},
      {ptr.get(), "SignedLong[0..2][1..2]*"},
      {B(ZynIndexGenericPointer), "Void*"},
      {cls->Type(), "ObjectRef Shape"},
      {B(ZynIndexObjectReference), "ObjectRef <unknown>"},
      {callback.get(), "funcptr Callback"},
      {cls.get(), "Shape"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZynTypeText(c.type), c.text);
}

TEST_F(TypeTextTest, AFailedConversionNamesItsTypes) {
  ZuLogSetLevelMask(ZU_LOG_ERROR);
  Held<ZynArray> three(new ZynArray(ZuIntern("Three"), B(ZynSubSignedShort), 1, 3));
  // Position 2 is worded as an argument and -1 as the return value. The target stands left of the
  // arrow and the source right, in both the position line and the type line.
  ZynReportConversionFailure(5, three.get(), 2, B(ZynIndexVariant), -1, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "ERROR: Dimensions or bounds of source and target params do not match:",
                       "ERROR:     argument 2 <== return",
                       "ERROR:     SignedShort[1..3] <== VARIANT",
                       "ERROR:     (Error occurred after call to foreign method)",
                   }));
}

}  // namespace
