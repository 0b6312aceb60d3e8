/*
 * Runs one instruction at a time through RunOn, which builds and runs a fresh procedure, then
 * checks the run's result and the cell it leaves in captured. The built-ins share operands, next
 * and captured with the tests, and RunOn resets all three, so a result has to be read, and any
 * text it owns released, before the next run. Numeric rows go through CheckNumeric, String results
 * through TakeText, and Variant and C string results are checked and freed in the tests. The
 * selected code page and the text comparison hook live outside the fixture, so the tests that
 * change them put them back.
 */
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/bievops.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "tests/values/variant_samples.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The operator, comparison and conversion instructions on hand-assembled
// p-code: operands come from a built-in slot, the result is captured by
// another.

namespace {

constexpr int32_t kCapture = 1;  // pops the top cell into captured
constexpr int32_t kOperand = 2;  // pushes the next of operands

// Makes a String operand that counts as a temporary, so an instruction that takes it can be
// responsible for freeing its text. ConstantTextCell below is the counterpart for text that must
// not be freed.
ValueCell TextCell(const char* text) {
  ValueCell cell{};
  cell.string = TemporaryStringOf(text);
  return cell;
}

class EvalOps : public EvalLoopTest {
protected:
  // The base set-up runs first because the handlers are registered on what it prepares. Both
  // lambdas hold this, so they are tied to the fixture object of the current test.
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallOperatorInstructions();
    captured.clear();
    operands.clear();
    next = 0;
    // The top pointer stands one past the last cell: a pop moves it back before reading, a push
    // writes and then moves it on.
    OnBuiltIn(kCapture, [this](ValueCell*& top) { captured.push_back(*--top); });
    // No bound is checked here; RunOn emits exactly as many of these calls as there are operands.
    OnBuiltIn(kOperand, [this](ValueCell*& top) { *top++ = operands[next++]; });
  }

  // Runs the instruction over the operands (the left one first); the run's
  // result, with the value left on the stack in captured when it succeeds.
  int32_t RunOn(std::vector<ValueCell> values, std::initializer_list<AsmOperand> instruction) {
    // The state is set before the run because the built-ins read it while the code executes.
    // Clearing captured drops the old cells without freeing text they point to.
    operands = std::move(values);
    next = 0;
    captured.clear();
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    // Operands are pushed in vector order, so for {7, -2} the 7 lies below the -2 and is the left
    // operand.
    for (size_t i = 0; i < operands.size(); ++i) code.Emit(kOpCallBuiltIn, {kOperand});
    std::vector<AsmOperand> words(instruction);
    Emit(code, words);
    // The capture sits behind the instruction under test. When that instruction raises an error
    // the run ends before reaching it, and captured stays empty.
    code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpReturn);
    SetCode(main, code);
    return Run(main);
  }

  // The upper bits of length are not part of the count, so the mask has to be applied before
  // length is used as a size.
  static std::string Text(const BiString& s) { return std::string(s.text, s.length & BiStringLengthMask); }

  // The captured String's text; the String is freed.
  std::string TakeText() {
    // A non-fatal check, since gtest's fatal ones need a function returning void; the empty test
    // after it keeps captured[0] from being read when nothing was captured.
    EXPECT_EQ(captured.size(), 1u);
    if (captured.empty()) return "";
    BiString s = captured[0].string;
    std::string text = Text(s);
    // The text is copied out first, and the unmasked length is handed over. Clearing captured
    // afterwards leaves no cell pointing at the freed block, so a second call for the same run
    // fails its check.
    FreeTemporaryString(s.text, s.length);
    captured.clear();
    return text;
  }

  std::vector<ValueCell> captured;
  std::vector<ValueCell> operands;
  size_t next = 0;

private:
  // Returns void because FAIL() needs it. The first word is the opcode and the second, if there is
  // one, its operand, such as the form of a number-to-text conversion.
  static void Emit(PcodeAssembler& code, const std::vector<AsmOperand>& words) {
    switch (words.size()) {
      case 1: code.Emit(words[0].value); break;
      case 2: code.Emit(words[0].value, {words[1]}); break;
      default: FAIL() << "instructions here have at most one operand";
    }
  }
};

// One row for CheckNumeric. When result is an error number, value and size are not looked at,
// which is why those rows leave value as {}.
struct NumericCase {
  const char* name;
  std::vector<ValueCell> operands;
  int32_t opcode;
  int32_t result;    // the run's result: 0 or the error raised
  ValueCell value;   // the result when the run finishes
  int size;          // its bytes compared
};

// Captured is taken by reference, so it is read after the RunOn call in the same argument list has
// filled it. A failed assertion leaves just this function, and the caller's loop goes on with the
// next row.
void CheckNumeric(const NumericCase& c, int32_t outcome, const std::vector<ValueCell>& captured) {
  EXPECT_EQ(outcome, c.result);
  if (c.result != kRunFinished) return;
  ASSERT_EQ(captured.size(), 1u);
  // Compares the cell's raw bytes, limited to the width of the result type, since the rest of the
  // cell is not part of the result. Floating-point results must therefore match bit for bit.
  EXPECT_EQ(std::memcmp(&captured[0], &c.value, static_cast<size_t>(c.size)), 0);
}

// Error 6 is overflow, 8 a result too small for the type and 11 a zero divisor. Integer 32767 + 1
// raises 6 while Long gives 32768; Double 1e-300 * 1e-10 is 1e-310, below the smallest normal
// Double, and raises 8. Zero divided by zero raises 6 for Integer, Double and Currency but 11 for
// Long.
TEST_F(EvalOps, TypedArithmeticChecksOverflowAndZeroDivisors) {
  // Currency cells hold the amount times 10000, so 15000 + 5000 is 1.5 + 0.5. Mod takes the sign
  // of the left operand (-7 Mod 3 is -1), and Long division drops the fraction (7 / -2 is -3).
  // Integer -32768 Mod -1 gives 0 although the matching division overflows to 32768 and raises 6.
  const NumericCase cases[] = {
      {"Integer 32767 + 1", {IntegerCell(32767), IntegerCell(1)}, kOpAddInteger, 6, {}, 2},
      {"Long 32767 + 1", {LongCell(32767), LongCell(1)}, kOpAddLong, 0, LongCell(32768), 4},
      {"Integer -3 - 4", {IntegerCell(-3), IntegerCell(4)}, kOpSubtractInteger, 0, IntegerCell(-7), 2},
      {"Long min - 1", {LongCell(-2147483647 - 1), LongCell(1)}, kOpSubtractLong, 6, {}, 4},
      {"Integer 200 * 200", {IntegerCell(200), IntegerCell(200)}, kOpMultiplyInteger, 6, {}, 2},
      {"Single max + max", {SingleCell(3e38f), SingleCell(3e38f)}, kOpAddSingle, 6, {}, 4},
      {"Double tiny * tiny", {DoubleCell(1e-300), DoubleCell(1e-10)}, kOpMultiplyDouble, 8, {}, 8},
      {"Double 1.5 * 2", {DoubleCell(1.5), DoubleCell(2)}, kOpMultiplyDouble, 0, DoubleCell(3), 8},
      {"Currency add", {CurrencyCell(15000), CurrencyCell(5000)}, kOpAddCurrency, 0, CurrencyCell(20000), 8},
      {"-32768 Mod -1", {IntegerCell(-32768), IntegerCell(-1)}, kOpModInteger, 0, IntegerCell(0), 2},
      {"5 Mod 0", {IntegerCell(5), IntegerCell(0)}, kOpModInteger, 11, {}, 2},
      {"-7 Mod 3", {LongCell(-7), LongCell(3)}, kOpModLong, 0, LongCell(-1), 4},
      {"Double 5.5 Mod 2", {DoubleCell(5.5), DoubleCell(2)}, kOpModDouble, 0, DoubleCell(1.5), 8},
      {"Double Mod 0", {DoubleCell(5.5), DoubleCell(0)}, kOpModDouble, 11, {}, 8},
      {"Double 0 / 0", {DoubleCell(0), DoubleCell(0)}, kOpDivideDouble, 6, {}, 8},
      {"Double 1 / 0", {DoubleCell(1), DoubleCell(0)}, kOpDivideDouble, 11, {}, 8},
      {"Integer 0 / 0", {IntegerCell(0), IntegerCell(0)}, kOpDivideInteger, 6, {}, 2},
      {"Long 0 / 0", {LongCell(0), LongCell(0)}, kOpDivideLong, 11, {}, 4},
      {"Long 1 / 0", {LongCell(1), LongCell(0)}, kOpDivideLong, 11, {}, 4},
      {"Currency 0 / 0", {CurrencyCell(0), CurrencyCell(0)}, kOpDivideCurrency, 6, {}, 8},
      {"Integer min / -1", {IntegerCell(-32768), IntegerCell(-1)}, kOpDivideInteger, 6, {}, 2},
      {"Long 7 / -2", {LongCell(7), LongCell(-2)}, kOpDivideLong, 0, LongCell(-3), 4},
      {"Single 1 / 4", {SingleCell(1), SingleCell(4)}, kOpDivideSingle, 0, SingleCell(0.25f), 4},
      {"Double 2 ^ 10", {DoubleCell(2), DoubleCell(10)}, kOpPowerDouble, 0, DoubleCell(1024), 8},
      {"12 And 10", {IntegerCell(12), IntegerCell(10)}, kOpAndInteger, 0, IntegerCell(8), 2},
      {"12 Or 3", {LongCell(12), LongCell(3)}, kOpOrLong, 0, LongCell(15), 4},
      {"12 Xor 10", {IntegerCell(12), IntegerCell(10)}, kOpXorInteger, 0, IntegerCell(6), 2},
      {"0 Eqv 0", {IntegerCell(0), IntegerCell(0)}, kOpEqvInteger, 0, IntegerCell(-1), 2},
      {"-1 Imp 0", {IntegerCell(-1), IntegerCell(0)}, kOpImpInteger, 0, IntegerCell(0), 2},
      {"Currency And", {CurrencyCell(6), CurrencyCell(3)}, kOpAndCurrency, 0, CurrencyCell(2), 8},
  };
  for (const NumericCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckNumeric(c, RunOn(c.operands, {c.opcode}), captured);
  }
}

// Negation and Abs overflow at the lowest value, as -32768 has no positive Integer counterpart.
// Sgn gives an Integer whatever the operand's type, hence the size of 2 in its rows. Fix cuts
// towards zero (-2.5 gives -2) and Int goes down (-2.5 gives -3); for Currency that is -25000 to
// -30000.
TEST_F(EvalOps, UnaryOperatorsWorkInPlace) {
  const NumericCase cases[] = {
      {"-Integer min", {IntegerCell(-32768)}, kOpNegateInteger, 6, {}, 2},
      {"-Long 5", {LongCell(5)}, kOpNegateLong, 0, LongCell(-5), 4},
      {"-Currency", {CurrencyCell(5)}, kOpNegateCurrency, 0, CurrencyCell(-5), 8},
      {"Abs Long min", {LongCell(-2147483647 - 1)}, kOpAbsLong, 6, {}, 4},
      {"Abs Integer -9", {IntegerCell(-9)}, kOpAbsInteger, 0, IntegerCell(9), 2},
      {"Abs Double", {DoubleCell(-2.5)}, kOpAbsDouble, 0, DoubleCell(2.5), 8},
      {"Sgn Double", {DoubleCell(-2.5)}, kOpSgnDouble, 0, IntegerCell(-1), 2},
      {"Sgn Long 0", {LongCell(0)}, kOpSgnLong, 0, IntegerCell(0), 2},
      {"Sgn Currency", {CurrencyCell(7)}, kOpSgnCurrency, 0, IntegerCell(1), 2},
      {"Not Integer", {IntegerCell(0)}, kOpNotInteger, 0, IntegerCell(-1), 2},
      {"Fix Double", {DoubleCell(-2.5)}, kOpFixDouble, 0, DoubleCell(-2), 8},
      {"Int Double", {DoubleCell(-2.5)}, kOpIntDouble, 0, DoubleCell(-3), 8},
      {"Int Currency", {CurrencyCell(-25000)}, kOpIntCurrency, 0, CurrencyCell(-30000), 8},
  };
  for (const NumericCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckNumeric(c, RunOn(c.operands, {c.opcode}), captured);
  }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
// rounding, so 32767.6 becomes 32768 and raises 6. For Single, 1e39 is too large (6) and 1e-39 too
// small (8), but an exact 0 passes. Null in a Variant raises 94.
TEST_F(EvalOps, ConversionsRoundHalfToEvenAndCheckRanges) {
  const NumericCase cases[] = {
      {"CInt 2.5", {DoubleCell(2.5)}, kOpToIntegerFromDouble, 0, IntegerCell(2), 2},
      {"CInt 3.5", {DoubleCell(3.5)}, kOpToIntegerFromDouble, 0, IntegerCell(4), 2},
      {"CInt -2.5", {SingleCell(-2.5f)}, kOpToIntegerFromSingle, 0, IntegerCell(-2), 2},
      {"CInt 32767.6", {DoubleCell(32767.6)}, kOpToIntegerFromDouble, 6, {}, 2},
      {"CInt Long 40000", {LongCell(40000)}, kOpToIntegerFromLong, 6, {}, 2},
      {"CInt Currency", {CurrencyCell(25000)}, kOpToIntegerFromCurrency, 0, IntegerCell(2), 2},
      {"CInt Variant 3.5", {VariantCell(R8(3.5))}, kOpToIntegerFromVariant, 0, IntegerCell(4), 2},
      {"CInt Variant Null", {VariantCell(Null())}, kOpToIntegerFromVariant, 94, {}, 2},
      {"CLng Integer", {IntegerCell(-5)}, kOpToLongFromInteger, 0, LongCell(-5), 4},
      {"CLng 1e10", {DoubleCell(1e10)}, kOpToLongFromDouble, 6, {}, 4},
      {"CLng 2.5", {DoubleCell(2.5)}, kOpToLongFromDouble, 0, LongCell(2), 4},
      {"type 5 from Long", {LongCell(7)}, kOpToInt32FromLong, 0, LongCell(7), 4},
      {"CCur Integer", {IntegerCell(3)}, kOpToCurrencyFromInteger, 0, CurrencyCell(30000), 8},
      {"CCur Double", {DoubleCell(1.5)}, kOpToCurrencyFromDouble, 0, CurrencyCell(15000), 8},
      {"CSng 1e39", {DoubleCell(1e39)}, kOpToSingleFromDouble, 6, {}, 4},
      {"CSng 1e-39", {DoubleCell(1e-39)}, kOpToSingleFromDouble, 8, {}, 4},
      {"CSng 0", {DoubleCell(0)}, kOpToSingleFromDouble, 0, SingleCell(0), 4},
      {"CDbl Currency", {CurrencyCell(12345)}, kOpToDoubleFromCurrency, 0, DoubleCell(1.2345), 8},
      {"CDbl Long", {LongCell(-9)}, kOpToDoubleFromLong, 0, DoubleCell(-9), 8},
  };
  for (const NumericCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckNumeric(c, RunOn(c.operands, {c.opcode}), captured);
  }
}

struct CompareCase {
  const char* name;
  int32_t opcode;
  std::vector<ValueCell> operands;
  int16_t expected;
};

// True is -1 and false 0, as an Integer for every operand type here. Binary String order goes by
// byte value: "a" is 0x61 and "B" is 0x42, so "ab" < "B" is false.
TEST_F(EvalOps, TypedComparisonsGiveIntegerTruth) {
  const CompareCase cases[] = {
      {"3 < 5", kOpLessInteger, {IntegerCell(3), IntegerCell(5)}, -1},
      {"5 <= 5", kOpLessEqualLong, {LongCell(5), LongCell(5)}, -1},
      {"1.5 > 2", kOpGreaterDouble, {DoubleCell(1.5), DoubleCell(2)}, 0},
      {"Single >=", kOpGreaterEqualSingle, {SingleCell(2), SingleCell(2)}, -1},
      {"Currency =", kOpEqualCurrency, {CurrencyCell(1), CurrencyCell(1)}, -1},
      {"Currency <>", kOpNotEqualCurrency, {CurrencyCell(1), CurrencyCell(1)}, 0},
      {"String =", kOpEqualString, {TextCell("abc"), TextCell("abc")}, -1},
      {"String binary ab < B", kOpLessString, {TextCell("ab"), TextCell("B")}, 0},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    // These assertions stand in the test body, so unlike in CheckNumeric the first failing run
    // ends the whole test.
    ASSERT_EQ(RunOn(c.operands, {c.opcode}), kRunFinished);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].integer, c.expected);
  }
}

// With case ignored, "ab" sorts before "B" and the comparison that gave 0 above gives -1.
TEST_F(EvalOps, OptionCompareTextOrdersStringsWithoutCase) {
  bool (*previous)() = RunTimeHooks.compareTextQuery;
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { return true; });
  int32_t outcome = RunOn({TextCell("ab"), TextCell("B")}, {kOpLessString});
  // The former query is put back before anything is asserted, because a failing ASSERT returns at
  // once and would leave text comparison on for later tests.
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, previous);
  ASSERT_EQ(outcome, kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].integer, -1);
}

TEST_F(EvalOps, VariantOperatorsGoThroughTheTable) {
  // Two Integer Variants whose sum fits keep the Integer type: 1 + 2 is a VT_I2 of 3.
  ASSERT_EQ(RunOn({VariantCell(I2(1)), VariantCell(I2(2))}, {kOpAddVariant}), kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].variant.vt, VT_I2);
  EXPECT_EQ(captured[0].variant.iVal, 3);

  // A Variant comparison leaves a Variant holding an Integer truth value, not a bare Integer cell,
  // so the result is read through variant.
  ASSERT_EQ(RunOn({VariantCell(I2(32767)), VariantCell(I2(1))}, {kOpLessVariant}), kRunFinished);
  EXPECT_EQ(captured[0].variant.vt, VT_I2);
  EXPECT_EQ(captured[0].variant.iVal, 0);
  // Errors surface as the run's result just as with typed operands: 11 for the zero divisor, 94
  // for Null turned into a String.
  EXPECT_EQ(RunOn({VariantCell(R8(1)), VariantCell(R8(0))}, {kOpDivideVariant}), 11);
  EXPECT_EQ(RunOn({VariantCell(Null())}, {kOpToStringFromVariant, 0}), 94);
}

// String results are temporaries the test must free, which TakeText does; Variant results own a
// BSTR and need ClearVariant.
TEST_F(EvalOps, ConcatenationMakesANewTemporary) {
  ASSERT_EQ(RunOn({TextCell("ab"), TextCell("cd")}, {kOpConcatString}), kRunFinished);
  EXPECT_EQ(TakeText(), "abcd");
  ASSERT_EQ(RunOn({TextCell("x"), TextCell("")}, {kOpAddString}), kRunFinished);
  EXPECT_EQ(TakeText(), "x");

  // Null counts as empty text when joined to other text, so the result is "x" and not Null.
  ASSERT_EQ(RunOn({VariantCell(Null()), VariantCell(Str(u"x"))}, {kOpConcatVariant}), kRunFinished);
  ASSERT_EQ(captured.size(), 1u);
  ASSERT_EQ(captured[0].variant.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(captured[0].variant.bstrVal), u"x");
  // Has to come before the next RunOn, which would drop the cell and leak its BSTR.
  ClearVariant(&captured[0].variant);

  // A number operand is turned into text first, without a leading space: 5 and "x" give "5x".
  ASSERT_EQ(RunOn({VariantCell(I2(5)), VariantCell(Str(u"x"))}, {kOpConcatVariant}), kRunFinished);
  ASSERT_EQ(captured[0].variant.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(captured[0].variant.bstrVal), u"5x");
  ClearVariant(&captured[0].variant);
}

struct TextCase {
  const char* name;
  ValueCell operand;
  int32_t opcode;
  // The instruction's operand: 16 and 8 pick the base, 0 gives the CStr form and -10 the Str$
  // form, which puts a space before a number that is not negative.
  int32_t form;
  std::string expected;
};

// Hex$ shows the operand's own width, so Integer -1 gives four digits, FFFF.
TEST_F(EvalOps, NumbersBecomeTextByForm) {
  const TextCase cases[] = {
      {"Hex$ Integer -1", IntegerCell(-1), kOpToStringFromInteger, 16, "FFFF"},
      {"Oct$ Long 8", LongCell(8), kOpToStringFromLong, 8, "10"},
      {"Str$ Long 5", LongCell(5), kOpToStringFromLong, -10, " 5"},
      {"CStr Double", DoubleCell(2.5), kOpToStringFromDouble, 0, "2.5"},
      {"CStr Variant BSTR", VariantCell(Str(u"hi")), kOpToStringFromVariant, 0, "hi"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunOn({c.operand}, {c.opcode, c.form}), kRunFinished);
    EXPECT_EQ(TakeText(), c.expected);
  }
}

TEST_F(EvalOps, VariantConversionsConsumeTheirText) {
  // Numeric text is parsed and then rounded half to even, so "2.5" gives 2.
  ASSERT_EQ(RunOn({VariantCell(Str(u"2.5"))}, {kOpToIntegerFromVariant}), kRunFinished);
  EXPECT_EQ(captured[0].integer, 2);
  ASSERT_EQ(RunOn({TextCell("hello")}, {kOpToVariantFromString}), kRunFinished);
  ASSERT_EQ(captured[0].variant.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(captured[0].variant.bstrVal), u"hello");
  ClearVariant(&captured[0].variant);
  ASSERT_EQ(RunOn({IntegerCell(7)}, {kOpToVariantFromInteger}), kRunFinished);
  EXPECT_EQ(captured[0].variant.vt, VT_I2);
  EXPECT_EQ(captured[0].variant.iVal, 7);
}

// Day 3000000 lies past 2958465, the last day an OLE date can hold, so the type reported is the
// Double behind it although the operand is tagged as a date.
TEST_F(EvalOps, VarTypeReportsAnOutOfRangeDateAsDouble) {
  ASSERT_EQ(RunOn({VariantCell(Dt(3000000.0))}, {kOpVarType}), kRunFinished);
  EXPECT_EQ(captured[0].integer, VT_R8);
  ASSERT_EQ(RunOn({VariantCell(Str(u"a"))}, {kOpVarType}), kRunFinished);
  EXPECT_EQ(captured[0].integer, VT_BSTR);
}

// The character is given as the bytes it has in the locale's code page. Its code is the 16-bit
// value read as signed: the GBK bytes D6 D0 form 0xD6D0, or 54992, which is stored as -10544.
struct CodePageCase {
  const char* locale;
  std::string character;
  int16_t code;
};

// Chr$(Asc(c)) gives c back, in single-byte, UTF-8 and double-byte pages.
TEST_F(EvalOps, AscAndChrRoundTrip) {
  const CodePageCase cases[] = {
      {"C", "A", 65},
      {"C", "\xE9", 0xE9},
      {"C.utf8", "\xE2\x82\xAC", 8364},
      {"zh_CN.gbk", "\xD6\xD0", static_cast<int16_t>(0xD6D0)},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.locale);
    // Both instructions depend on the selected page, so it is set before either runs; the test
    // stops if the page cannot be selected.
    ASSERT_TRUE(CodePageSelect(c.locale));
    ASSERT_EQ(RunOn({TextCell(c.character.c_str())}, {kOpAsc}), kRunFinished);
    EXPECT_EQ(captured[0].integer, c.code);
    ASSERT_EQ(RunOn({IntegerCell(c.code)}, {kOpChr}), kRunFinished);
    EXPECT_EQ(TakeText(), c.character);
  }
  // The two checks below rely on the single-byte page: empty text has no first character, and 256
  // is one past the highest code, so both raise 5.
  ASSERT_TRUE(CodePageSelect("C"));
  EXPECT_EQ(RunOn({TextCell("")}, {kOpAsc}), 5);
  EXPECT_EQ(RunOn({IntegerCell(256)}, {kOpChr}), 5);
}

// Codes that are no character of the page raise 5; the 16-bit form of a
// real character above 32767 still comes back (the round trip above).
TEST_F(EvalOps, ChrRejectsCodesThatAreNoCharacter) {
  // Negative codes stand for their unsigned 16-bit value: -1 is 0xFFFF, -2 is 0xFFFE, and -0x0230
  // is 0x10000 - 0x0230 = 0xFDD0.
  struct {
    const char* locale;
    int16_t code;
  } const cases[] = {
      {"C", -1},          {"C", 256},           {"C.utf8", -1},
      {"C.utf8", -2},     {"C.utf8", -0x0230},  // U+FDD0, a noncharacter
      {"C.utf8", -0x2800},                      // U+D800, a surrogate
      {"zh_CN.gbk", -1},
  };
  for (const auto& c : cases) {
    // The locale alone would not identify a row, since several rows share one.
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.code));
    ASSERT_TRUE(CodePageSelect(c.locale));
    EXPECT_EQ(RunOn({IntegerCell(c.code)}, {kOpChr}), 5);
  }
  ASSERT_TRUE(CodePageSelect("C.utf8"));
  // 0xAC00 is -21504 as an Integer, yet it is a real character, so the sign alone must not cause a
  // rejection. The expected bytes are its UTF-8 form.
  ASSERT_EQ(RunOn({IntegerCell(static_cast<int16_t>(0xAC00))}, {kOpChr}), kRunFinished);
  EXPECT_EQ(TakeText(), "\xEA\xB0\x80");
  ASSERT_TRUE(CodePageSelect("C"));
}

// The accented letter takes two bytes in UTF-8, so the same text has 5 characters and 6 bytes.
TEST_F(EvalOps, LenCountsCharactersAndLenBBytes) {
  ASSERT_TRUE(CodePageSelect("C.utf8"));
  ASSERT_EQ(RunOn({TextCell("h\xC3\xA9llo")}, {kOpLenLong}), kRunFinished);
  EXPECT_EQ(captured[0].longValue, 5);
  ASSERT_EQ(RunOn({TextCell("h\xC3\xA9llo")}, {kOpLenBLong}), kRunFinished);
  EXPECT_EQ(captured[0].longValue, 6);
  // A number in a Variant is measured by its text, "123", and the result is a Long Variant; Null
  // gives Null instead of an error.
  ASSERT_EQ(RunOn({VariantCell(I2(123))}, {kOpLenVariant}), kRunFinished);
  EXPECT_EQ(captured[0].variant.vt, VT_I4);
  EXPECT_EQ(captured[0].variant.lVal, 3);
  ASSERT_EQ(RunOn({VariantCell(Null())}, {kOpLenBVariant}), kRunFinished);
  EXPECT_EQ(captured[0].variant.vt, VT_NULL);
  ASSERT_TRUE(CodePageSelect("C"));
}

}  // namespace

namespace {

struct CStringCase {
  const char* name;
  ValueCell operand;
  int32_t opcode;
  int32_t result;
  // Left null in the row that raises an error, where no text is compared.
  const char* text;
};

// Points the cell straight at the literal, with a length that carries no flag bits, so it is not
// marked as a temporary. The const_cast just fits the field's type; the text must be neither
// written nor freed.
ValueCell ConstantTextCell(const char* text) {
  ValueCell cell{};
  cell.string = {const_cast<char*>(text), static_cast<uint32_t>(std::strlen(text)), 0};
  return cell;
}

// 853 and 841 make a new NUL-terminated block that the receiver owns; a
// temporary String or a Variant's text is freed.
TEST_F(EvalOps, CStringConversionsCopyTheText) {
  const CStringCase cases[] = {
      {"temporary String", TextCell("abc"), kOpToCStringFromString, kRunFinished, "abc"},
      {"constant String", ConstantTextCell("xyz"), kOpToCStringFromString, kRunFinished, "xyz"},
      {"empty String", ConstantTextCell(""), kOpToCStringFromString, kRunFinished, ""},
      {"text Variant", VariantCell(Str(u"hi")), kOpToCStringFromVariant, kRunFinished, "hi"},
      {"number Variant", VariantCell(I2(12)), kOpToCStringFromVariant, kRunFinished, "12"},
      {"Null", VariantCell(Null()), kOpToCStringFromVariant, 94, nullptr},
  };
  for (const CStringCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunOn({c.operand}, {c.opcode}), c.result);
    if (c.result != kRunFinished) continue;
    char* copy = captured[0].cString;
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, c.text);
    // Compares addresses without reading the operand's text, which may already have been freed by
    // the run.
    EXPECT_NE(copy, c.operand.string.text);
    ZuFree(copy);
  }
}

// In rows that raise an error, vt and date are placeholders that are not compared; date counts
// only when vt is VT_DATE.
struct DateCase {
  const char* name;
  ValueCell operand;
  int32_t result;
  VARTYPE vt;
  double date;
};

// CVDate: numbers and numeric text are day counts, date text is parsed,
// Null stays Null; text that is no date and days out of the Date range
// raise 13.
TEST_F(EvalOps, CVDateMakesDates) {
  const DateCase cases[] = {
      {"Integer", VariantCell(I2(2)), kRunFinished, VT_DATE, 2},
      {"numeric text", VariantCell(Str(u"123")), kRunFinished, VT_DATE, 123},
      {"Null", VariantCell(Null()), kRunFinished, VT_NULL, 0},
      {"not a date", VariantCell(Str(u"abc")), 13, VT_EMPTY, 0},
      {"out of range", VariantCell(R8(3000000)), 13, VT_EMPTY, 0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checks the result before captured is touched, because a run that raised 13 leaves it empty.
    ASSERT_EQ(RunOn({c.operand}, {kOpCVDate}), c.result);
    if (c.result != kRunFinished) continue;
    EXPECT_EQ(captured[0].variant.vt, c.vt);
    if (c.vt == VT_DATE) {
      EXPECT_EQ(captured[0].variant.date, c.date);
    }
  }
}

}  // namespace
