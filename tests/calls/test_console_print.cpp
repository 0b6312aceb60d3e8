/*
 * Checks the console print routine by capturing standard output and taking the native call error
 * afterwards, then checks how the routine is registered as a function of an adapter.
 */
#include <gtest/gtest.h>

#include "broker/zynadapter.h"
#include "broker/zynfunction.h"
#include "calls/zbiconsoleprint.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zunativecallerror.h"
#include "symbols/biprintitems.h"
#include "tests/broker/type_fixture.h"

namespace {

using ConsolePrintTest = TypeTest;

TEST_F(ConsolePrintTest, ItemsAreWrittenInOrder) {
  struct Case {
    const char* expected;
    void (*print)();
  };
  // The first argument counts all that follow, item kinds included: text "x", three spaces and
  // text "y" make 6. A negative space count and a null text print nothing and raise no error.
  const Case cases[] = {
      {"a\tb\n",
       [] { ConsolePrint(6, kPrintText, "a", kPrintNextZone, kPrintText, "b", kPrintLineEnd); }},
      {"x   y", [] { ConsolePrint(6, kPrintText, "x", kPrintSpc, 3, kPrintText, "y"); }},
      {"\t\t|", [] { ConsolePrint(4, kPrintTab, 2, kPrintText, "|"); }},
      {"", [] { ConsolePrint(2, kPrintSpc, -3); }},
      {"", [] { ConsolePrint(2, kPrintText, static_cast<const char*>(nullptr)); }},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    EXPECT_EQ(ZuTakeNativeCallError(), 0);
  }
}

TEST_F(ConsolePrintTest, AnItemOfAnotherKindStopsWithError51) {
  testing::internal::CaptureStdout();
  // 9 is not a known item kind. The text before it stays written, and the line end after it is
  // never reached.
  ConsolePrint(4, kPrintText, "a", 9, kPrintLineEnd);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a");
  EXPECT_EQ(ZuTakeNativeCallError(), kInternalError);
}

TEST_F(ConsolePrintTest, PrintIsAVariadicCodedFunctionOfTheCodeAdapter) {
  auto* adapter = new ZynCodeAdapter(broker_.get(), ZuIntern("BasicInterpreter"), 0, 0);
  adapter->AddRef();
  RegisterConsolePrint(adapter);
  auto* print = static_cast<ZynFunction*>(
      adapter->Lookup(ZuIntern("print"), 1, -1, -1, 0, 1, 0x3F, nullptr));
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(print->Flags() & ZynFunctionVariadic);
  EXPECT_EQ(print->Type(), Builtin(0));
  void* self = nullptr;
  uint16_t callFlags = 0;
  // The registered implementation must be the very function that the tests above call directly.
  EXPECT_EQ(print->GetImplementation(nullptr, nullptr, &self, &callFlags),
            reinterpret_cast<void*>(&ConsolePrint));
  EXPECT_EQ(callFlags, 65);
  print->Release();
  adapter->Release();
}

}  // namespace
