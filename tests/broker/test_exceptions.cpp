/*
 * Pins down the texts and ownership rules of broker exceptions, and the reports written about
 * them. The plain tests call the text functions and the exception directly; those on
 * BrokerReportTest send the log to a file, choose a level mask, make a report and compare the
 * lines read back. Log() returns the whole file each time, so reports that the mask held back must
 * have left nothing before the next one is compared. Objects made here are reference counted and
 * start at 0, which decides who has to release what.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynexception.h"
#include "broker/zynlibrary.h"
#include "tests/broker/broker_fixture.h"

namespace {

TEST(BrokerException, CodeTexts) {
  struct Case {
    // Codes are 16 bits wide, so the -1 in the last case becomes 65535 and has a text of its own,
    // whereas 63 has none and falls back to "Unknown exception".
    uint16_t code;
    const char* text;
  } cases[] = {
      {0, "User defined exception"},
      {41, "The object was invalid"},
      {65, "The number of parameters passed was incorrect"},
      {91, "The persistent store could not be openned"},
      {502, "A cross object system conversion error occurred"},
      {1500, "An object system specific error occurred"},
      {63, "Unknown exception"},
      {static_cast<uint16_t>(-1), "A semantic conversion error occurred"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ZynExceptionText(c.code), c.text) << c.code;
}

TEST(BrokerException, ArgumentDesignations) {
  EXPECT_EQ(ZynArgumentDesignation(254), "return");
  EXPECT_EQ(ZynArgumentDesignation(-1), "return");
  EXPECT_EQ(ZynArgumentDesignation(255), "<none>");
  EXPECT_EQ(ZynArgumentDesignation(-2), "<none>");
  EXPECT_EQ(ZynArgumentDesignation(3), "argument 3");
}

TEST(BrokerException, FieldsAndOwnership) {
  ZynException* exception = ZynException::Create(61, 2, 1, 0);
  ASSERT_NE(exception, nullptr);
  int32_t flag = 0, argument = 0;
  // Starts at 9 so that the expected 0 proves Query wrote it. The values given to Create come back
  // as code 61, argument 2, flag 1 and completion 0, though Query takes its pointers in another
  // order.
  uint32_t completion = 9;
  EXPECT_EQ(exception->Query(&flag, &completion, &argument), 61);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(completion, 0u);
  EXPECT_EQ(argument, 2);
  // Null pointers are allowed for results the caller does not want; the code is still returned.
  EXPECT_EQ(exception->Query(nullptr, nullptr, nullptr), 61);
  EXPECT_EQ(exception->SystemCode(), 0u);
  EXPECT_TRUE(exception->Source().IsEmpty());
  EXPECT_EQ(exception->Cause(), nullptr);
  EXPECT_EQ(exception->Description(), nullptr);

  auto* cause = new ZynLibraryMember(ZuIntern("cause"), ZynKindClass, 0, 0, 0);
  // The test's own reference lets it read the count after the exception is gone: 1 here, 2 once
  // SetCause adds the exception's hold, and 1 again after the delete.
  cause->AddRef();
  exception->SetCause(cause);
  EXPECT_EQ(cause->References(), 2);
  delete exception;  // releases the cause
  EXPECT_EQ(cause->References(), 1);
  cause->Release();
}

class Description : public ZynDescription {
public:
  std::string Text() override { return "it went wrong"; }
};

class BrokerReportTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    ZuLogSetFile(Path("broker.log").c_str(), 1, 1);
  }
  // Reads the file anew on each call, so the answer holds everything logged since the test began.
  std::vector<std::string> Log() { return Lines(Path("broker.log")); }
};

TEST_F(BrokerReportTest, DisplayNames) {
  auto* adapter = new ZynSimpleAdapter(nullptr, ZuIntern("A"), 0, 0);
  adapter->AddRef();
  auto* function = new ZynLibraryMember(ZuIntern("F"), ZynKindFunction, 0, 0, 0);
  auto* klass = new ZynLibraryMember(ZuIntern("K"), ZynKindClass, 0, 0, 0);
  auto* method = new ZynLibraryMember(ZuIntern("M"), ZynKindFunction, 0x10, 0, 0);
  auto* unnamed = new ZynLibraryMember(ZuIntern(""), ZynKindFunction, 0, 0, 0);
  adapter->AddMember(function);
  adapter->AddMember(klass);
  adapter->AddMember(unnamed);
  // Containment in K, rather than membership in the adapter, is what makes the full function name
  // "::A::K M": the container's display name, a blank, then the method's own name. ZynDisplayName
  // alone gives just "M".
  ZynBase::Adopt(klass, method, ZynRefContainment);

  EXPECT_EQ(ZynDisplayName(nullptr), "<unknown>");
  EXPECT_EQ(ZynDisplayName(adapter), "::A");
  EXPECT_EQ(ZynDisplayName(function), "::A::F");
  EXPECT_EQ(ZynDisplayName(unnamed), "::A::<unspecified>");
  EXPECT_EQ(ZynDisplayName(method), "M");
  EXPECT_EQ(ZynFunctionDisplayName(method), "::A::K M");
  EXPECT_EQ(ZynFunctionDisplayName(function), "::A::F");
  EXPECT_EQ(ZynFunctionDisplayName(nullptr), "<unknown>");
  EXPECT_EQ(ZynTypeText(nullptr), "<unknown>");

  // The test holds no reference of its own to K, so the link is undone while the adapter still
  // keeps K alive; after the Release below, klass may no longer be used.
  ZynBase::Disown(klass, method, ZynRefContainment);
  adapter->Release();
}

TEST_F(BrokerReportTest, ExceptionReport) {
  auto* function = new ZynLibraryMember(ZuIntern("F"), ZynKindFunction, 0, 0, 0);
  function->AddRef();
  auto* cause = new ZynLibraryMember(ZuIntern("C"), ZynKindClass, 0, 0, 0);
  cause->SetExternalName(ZuWString(u"uid-7"));
  ZynException* exception = ZynException::Create(1500, -1, 0, 0);
  // The test takes no reference to this cause, so the exception has the only hold and the delete
  // at the end releases it.
  exception->SetCause(cause);
  exception->SetSource(ZuString("Calc"));
  exception->SetDescription(new Description);
  exception->SetSystemCode(255);

  ZuLogSetLevelMask(0);
  ZynReportException(ZU_LOG_WARNING, function, exception);
  EXPECT_TRUE(Log().empty());
  // The mask is tested bit by bit and is no threshold: with ERROR alone set, a WARNING report is
  // dropped.
  ZuLogSetLevelMask(ZU_LOG_ERROR);
  ZynReportException(ZU_LOG_WARNING, function, exception);  // not in the mask
  EXPECT_TRUE(Log().empty());

  ZuLogSetLevelMask(ZU_LOG_WARNING);
  // F belongs to no adapter, so the heading shows the bare name without "::". The system code
  // appears in decimal and hexadecimal, 255 and 0xff, and the cause's external name as its unique
  // ID.
  ZynReportException(ZU_LOG_WARNING, function, exception);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "WARNING: F raised the following exception:",
                       "WARNING:     An object system specific error occurred",
                       "WARNING:     Description: it went wrong",
                       "WARNING:     Source: Calc",
                       "WARNING:     Minor Code: 255 (0xff)",
                       "WARNING:     Cause: C (Unique ID uid-7)",
                   }));
  delete exception;
  function->Release();
}

TEST_F(BrokerReportTest, ConversionFailureReport) {
  ZuLogSetLevelMask(ZU_LOG_WARNING);
  ZynReportConversionFailure(1, nullptr, 0, nullptr, 1, 1);
  EXPECT_TRUE(Log().empty());  // only with ERROR in the mask

  ZuLogSetLevelMask(ZU_LOG_ERROR);
  // The last argument gives the direction: 1 prints ==> and the note "before call", 0 prints <==
  // and "after call", and -1 prints <==> with no note, so the third report has three lines instead
  // of four. Argument numbers go through the same designations as above, 254 and -1 both reading
  // "return", and a null type reads "<unknown>".
  ZynReportConversionFailure(2, nullptr, 3, nullptr, 254, 1);
  ZynReportConversionFailure(9, nullptr, 254, nullptr, -1, 0);
  ZynReportConversionFailure(5, nullptr, 255, nullptr, 2, -1);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "ERROR: Source param value exceeds the limits for target:",
                       "ERROR:     argument 3 ==> return",
                       "ERROR:     <unknown> ==> <unknown>",
                       "ERROR:     (Error occurred before call to foreign method)",
                       "ERROR: Type conversion from source to target param failed:",
                       "ERROR:     return <== return",
                       "ERROR:     <unknown> <== <unknown>",
                       "ERROR:     (Error occurred after call to foreign method)",
                       "ERROR: Dimensions or bounds of source and target params do not match:",
                       "ERROR:     <none> <==> argument 2",
                       "ERROR:     <unknown> <==> <unknown>",
                   }));
}

}  // namespace
