/*
 * Each test assembles a short p-code procedure, runs it through the evaluation loop, and checks
 * two things: the memory the code was meant to change, and the cells a built-in popped off the
 * stack into captured. Memory reaches the code either as a parameter's frame offset or as the
 * number under which Storage registered a block, so both must exist before the instructions that
 * name them are emitted. SetCode then attaches the code and Run returns kRunFinished or the number
 * of the error that stopped it. Values that own text and end up in a test's hands are freed by
 * that test.
 */
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/bievdata.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The variable, constant and address instructions on hand-assembled p-code:
// typed loads and stores through every addressing form, inline constants,
// fixed-length Strings and in-place arithmetic.

namespace {

constexpr int32_t kCapture = 1;  // built-in slot that pops the top cell into captured

// Four bytes of text as one little-endian code word.
constexpr int32_t Word(const char (&text)[5]) {
  // Going through uint8_t keeps a character above 127 from sign-extending over the other bytes,
  // and the last byte is shifted as unsigned because it can reach the sign bit. "hell" gives
  // 0x6C6C6568. The parameter type takes exactly four characters and a terminator, so shorter text
  // is filled up with explicit \0.
  return static_cast<int32_t>(static_cast<uint8_t>(text[0]) |
                              static_cast<uint8_t>(text[1]) << 8 |
                              static_cast<uint8_t>(text[2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

class EvalData : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallDataInstructions();
    captured.clear();
    // top points one past the last pushed cell, so it is decremented before the read. The cell is
    // copied as it is, and whatever it owns is then the test's to free.
    OnBuiltIn(kCapture, [this](ValueCell*& top) { captured.push_back(*--top); });
  }

  void TearDown() override {
    // The numbers are given back while the base fixture is still set up.
    for (int32_t number : storageNumbers_) ClearObject(number);
    EvalLoopTest::TearDown();
  }

  // Registers test-owned memory as module storage.
  int32_t Storage(void* block) {
    // P-code operands are 32-bit words, so the code refers to the block by this number and not by
    // its pointer. The block stays the caller's and must live until Run has returned.
    int32_t number = ObjectNumber(block, kObjectStorage, true);
    storageNumbers_.push_back(number);
    return number;
  }

  static std::string Text(const BiString& s) {
    // The length field also carries flags such as BiStringTemporary, which the mask removes before
    // it is used as a count.
    return std::string(s.text, s.length & BiStringLengthMask);
  }

  // Cells in the order they were popped. Tests that loop over cases clear it between them, as they
  // check its exact size.
  std::vector<ValueCell> captured;

private:
  std::vector<int32_t> storageNumbers_;
};

// Expected values are held as raw bytes, so one comparison serves integers and floating-point
// types alike.
struct ScalarCase {
  const char* name;
  int32_t type;
  int32_t low;   // the constant's words
  int32_t high;  // second word of 8-byte constants
  int64_t bits;  // the value's bytes
  int size;
};

// Negative values appear in bits without sign extension, matching what Bits returns: -2 as an
// Integer is 0xFFFE, and -70000 as a Long is 4294897296.
const ScalarCase kScalars[] = {
    {"Integer", kTypeInteger, -2, 0, 0xFFFE, 2},
    {"Long", kTypeLong, -70000, 0, static_cast<uint32_t>(-70000), 4},
    {"Single", kTypeSingle, 0x3FC00000, 0, 0x3FC00000, 4},  // 1.5
    {"Double", kTypeDouble, 0, 0x40090000, 0x4009000000000000, 8},  // 3.125
    {"Currency", kTypeCurrency, 12345, 0, 12345, 8},
};

void EmitConstant(PcodeAssembler& code, const ScalarCase& c) {
  if (c.size == 8) {
    // The opcode is the family's base plus the type code. An 8-byte constant takes two words, the
    // low one first.
    code.Emit(kOpFamilyConstant + c.type, {c.low, c.high});
  } else {
    code.Emit(kOpFamilyConstant + c.type, {c.low});
  }
}

int64_t Bits(const void* value, int size) {
  // Starting from zero leaves the bytes beyond size clear, so a 2-byte value compares equal to its
  // entry in the table.
  int64_t bits = 0;
  std::memcpy(&bits, value, static_cast<size_t>(size));
  return bits;
}

// Every scalar type through a frame slot, a by-reference slot, module
// storage and an address on the stack: stored, then loaded back.
TEST_F(EvalData, ScalarsStoreAndLoadThroughEveryAddressForm) {
  for (const ScalarCase& c : kScalars) {
    SCOPED_TRACE(c.name);
    BiSymbol* main = Procedure(c.name);
    // Each variable is eight bytes wide so that it fits the largest type; only the first c.size
    // bytes are compared.
    int64_t byValue = 0, byReference = 0, module = 0;
    // The parameters are declared in the order in which Run receives their arguments, first by
    // value, then by reference.
    int32_t frame = Offset(Parameter(main, c.type, false));
    int32_t ref = Offset(Parameter(main, c.type, true));
    int32_t storage = Storage(&module);
    PcodeAssembler code(main->objectNumber);
    EmitConstant(code, c);
    // The constant is pushed once and handed on: each store pops what the load before it pushed,
    // so a form that damages the value also spoils the checks that follow.
    code.Emit(kOpFamilyStoreFrame + c.type, {frame}).Emit(kOpFamilyLoadFrame + c.type, {frame});
    code.Emit(kOpFamilyStoreRef + c.type, {ref, 0}).Emit(kOpFamilyLoadRef + c.type, {ref, 0});
    code.Emit(kOpFamilyStoreModule + c.type, {storage, 0});
    // This indirect load stays on the stack beneath the next two values and is therefore captured
    // last, as captured[2].
    code.Emit(kOpAddressModule, {storage, 0}).Emit(kOpFamilyLoadIndirect + c.type, {0});
    code.Emit(kOpAddressFrame, {frame}).Emit(kOpCallBuiltIn, {kCapture});  // frame slot address
    code.Emit(kOpFamilyLoadModule + c.type, {storage, 0}).Emit(kOpCallBuiltIn, {kCapture});
    code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpReturn);
    SetCode(main, code);
    ASSERT_EQ(Run(main, {&byValue, &byReference}), kRunFinished);
    EXPECT_EQ(Bits(&byReference, c.size), c.bits);
    EXPECT_EQ(Bits(&module, c.size), c.bits);
    ASSERT_EQ(captured.size(), 3u);
    // The slot belonged to the finished run's frame, so its address is only compared with null and
    // not read through.
    EXPECT_NE(captured[0].address, nullptr);
    EXPECT_EQ(Bits(&captured[1], c.size), c.bits);  // module load
    EXPECT_EQ(Bits(&captured[2], c.size), c.bits);  // indirect load
    captured.clear();
  }
}

// A store through an address below the value, at a member offset.
TEST_F(EvalData, IndirectStoreWritesAtTheMemberOffset) {
  BiSymbol* main = Procedure("Main");
  int32_t pair[2] = {0, 0};
  int32_t storage = Storage(pair);
  PcodeAssembler code(main->objectNumber);
  // The address is pushed before the value, leaving the value on top for the store.
  code.Emit(kOpAddressModule, {storage, 0}).Emit(kOpConstantLong, {77});
  code.Emit(kOpStoreIndirectLong, {4});
  // The address moves on to pair[1] and the store's offset of -4 leads back to pair[0], which
  // shows that member offsets are signed.
  code.Emit(kOpAddressModule, {storage, 0}).Emit(kOpAddImmediateAddress, {4});
  code.Emit(kOpConstantInt32, {5}).Emit(kOpStoreIndirectInt32, {-4}).Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(pair[0], 5);
  EXPECT_EQ(pair[1], 77);
}

// String stores copy a constant's text and adopt a temporary; loads push
// the variable's own text without copying.
TEST_F(EvalData, StringStoresCopyConstantsAndLoadsShareTheText) {
  BiSymbol* main = Procedure("Main");
  int32_t ref = Offset(Parameter(main, kTypeString, true));
  BiString variable{SharedEmptyText(), 0, 0};
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpLoadRefString, {ref, 0}).Emit(kOpCallBuiltIn, {kCapture});
  // The operands are the length in bytes and then the text, four characters to a word, so "hello"
  // needs two words. The empty constant further down has no text words.
  code.Emit(kOpConstantString, {5, Word("hell"), Word("o\0\0\0")});
  code.Emit(kOpStoreRefString, {ref, 0});
  code.Emit(kOpLoadRefString, {ref, 0}).Emit(kOpCallBuiltIn, {kCapture});
  code.Emit(kOpConstantString, {0});
  code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(Run(main, {&variable}), kRunFinished);
  EXPECT_EQ(Text(variable), "hello");
  EXPECT_EQ(variable.text[5], '\0');
  ASSERT_EQ(captured.size(), 3u);
  EXPECT_EQ(captured[0].string.text, SharedEmptyText());
  // Both cells point at the same text, so it is freed once, through the variable.
  EXPECT_EQ(captured[1].string.text, variable.text);
  // The length is compared without the mask, so a temporary flag would make this fail.
  EXPECT_EQ(captured[1].string.length, 5u);  // not temporary
  EXPECT_EQ(captured[2].string.length, 0u);
  FreeString(variable.text, variable.length);
}

TEST_F(EvalData, StringConstantsStoredImmediatelyAreCopiedAndReplaceTheOldText) {
  BiSymbol* main = Procedure("Main");
  // The old text is a copy of its own, not a literal, because the store replaces it.
  BiString variable = CopyString("old", 3);
  int32_t storage = Storage(&variable);
  PcodeAssembler code(main->objectNumber);
  // The operands are storage, offset, length and text; nothing passes over the stack.
  code.Emit(kOpSetModuleString, {storage, 0, 3, Word("abc\0")}).Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(Text(variable), "abc");
  FreeString(variable.text, variable.length);
}

struct FixedCase {
  const char* name;
  int32_t length;
  std::string expected;
};

// A fixed-length String takes the text up to its length, padded with
// blanks; a load gives all its bytes as a temporary.
TEST_F(EvalData, FixedLengthStringsArePaddedAndTruncated) {
  const FixedCase cases[] = {{"padded", 5, "ab   "}, {"cut", 1, "a"}, {"exact", 2, "ab"}};
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    BiSymbol* main = Procedure(c.name);
    // The z filling makes untouched bytes visible, so the blanks checked below can only come from
    // the padding.
    char buffer[16] = "zzzzzzzzzzzzzzz";
    int32_t storage = Storage(buffer);
    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpConstantString, {2, Word("ab\0\0")});
    code.Emit(kOpStoreModuleFixedString, {storage, 0, c.length});
    code.Emit(kOpLoadModuleFixedString, {storage, 0, c.length}).Emit(kOpCallBuiltIn, {kCapture});
    // The operands are storage, offset 8, field length 3, text length 1 and the text. Offset 8
    // lies past the longest field stored at the start, 5 bytes, so both results can be checked
    // after one run.
    code.Emit(kOpSetModuleFixedString, {storage, 8, 3, 1, Word("q\0\0\0")}).Emit(kOpReturn);
    SetCode(main, code);
    ASSERT_EQ(Run(main), kRunFinished);
    EXPECT_EQ(std::string(buffer, c.length), c.expected);
    EXPECT_EQ(std::string(buffer + 8, 3), "q  ");
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(Text(captured[0].string), c.expected);
    EXPECT_NE(captured[0].string.length & BiStringTemporary, 0u);
    // The load made a temporary that nothing else owns once it is captured.
    FreeTemporaryString(captured[0].string.text, captured[0].string.length);
    captured.clear();
  }
}

// Variant constants, the inline BSTR included, stored into a Variant that
// held a BSTR already; a Date out of the Date range is stored as a Double.
TEST_F(EvalData, VariantConstantsAndStores) {
  BiSymbol* main = Procedure("Main");
  int32_t ref = Offset(Parameter(main, kTypeVariant, true));
  VARIANT variable{};
  variable.vt = VT_BSTR;
  variable.bstrVal = SysAllocString(u"old");
  VARIANT date{};
  date.vt = VT_DATE;
  // This is above 2958465, the last day number an OLE Date can hold.
  date.date = 3000000.0;
  int32_t dateWords[4];
  std::memcpy(dateWords, &date, sizeof(date));
  PcodeAssembler code(main->objectNumber);
  // Four words of the Variant itself are followed by the BSTR's length in bytes and its UTF-16
  // text, two characters to a word: "hi" is 4 bytes in one word.
  code.Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 4, 'h' | 'i' << 16});
  code.Emit(kOpStoreRefVariant, {ref, 0});
  code.Emit(kOpLoadRefVariant, {ref, 0, 1}).Emit(kOpCallBuiltIn, {kCapture});
  code.Emit(kOpConstantVariant, {dateWords[0], dateWords[1], dateWords[2], dateWords[3]});
  code.Emit(kOpStoreRefVariant, {ref, 0}).Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(Run(main, {&variable}), kRunFinished);
  EXPECT_EQ(variable.vt, VT_R8);
  EXPECT_EQ(variable.dblVal, 3000000.0);
  ASSERT_EQ(captured.size(), 1u);
  ASSERT_EQ(captured[0].variant.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(captured[0].variant.bstrVal), u"hi");
  // By now the variable holds the Double, yet the captured "hi" was still readable: it is a
  // separate BSTR that the test must clear.
  ClearVariant(&captured[0].variant);
}

// Variant constants stored immediately, into a frame slot and module storage.
TEST_F(EvalData, VariantConstantStoredImmediately) {
  BiSymbol* main = Procedure("Main");
  VARIANT variable{};
  int32_t storage = Storage(&variable);
  PcodeAssembler code(main->objectNumber);
  // After storage and offset come the Variant's four words, the byte count 6 and three characters
  // in two words, the upper half of the last one being zero.
  code.Emit(kOpSetModuleVariant, {storage, 0, VT_BSTR, 0, 0, 0, 6, 'a' | 'b' << 16, 'c'});
  code.Emit(kOpReturn);
  SetCode(main, code);
  ASSERT_EQ(Run(main), kRunFinished);
  ASSERT_EQ(variable.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(variable.bstrVal), u"abc");
  ClearVariant(&variable);
}

struct StepCase {
  const char* name;
  int32_t opcode;
  int32_t start;
  int32_t result;  // the run's result
  int32_t expected;
};

// In-place increments and decrements of module variables: an overflow
// raises 6 and leaves the value as it was.
TEST_F(EvalData, IncrementAndDecrementCheckOverflow) {
  // Incrementing a Long from 32767 to 32768 shows that it is not held to the Integer range. The
  // lowest Long is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const StepCase cases[] = {
      {"inc integer", kOpIncModuleInteger, 5, kRunFinished, 6},
      {"inc integer max", kOpIncModuleInteger, 32767, 6, 32767},
      {"dec integer min", kOpDecModuleInteger, -32768, 6, -32768},
      {"inc long", kOpIncModuleLong, 32767, kRunFinished, 32768},
      {"inc long max", kOpIncModuleLong, 2147483647, 6, 2147483647},
      {"dec long min", kOpDecModuleLong, -2147483647 - 1, 6, -2147483647 - 1},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    BiSymbol* main = Procedure(c.name);
    int32_t value = c.start;
    bool integer = c.opcode == kOpIncModuleInteger || c.opcode == kOpDecModuleInteger;
    if (integer) {
      int16_t narrow = static_cast<int16_t>(c.start);
      // An Integer variable occupies only the first two bytes of value, so it is written, and
      // later read back, as an int16_t.
      std::memcpy(&value, &narrow, 2);
    }
    int32_t storage = Storage(&value);
    PcodeAssembler code(main->objectNumber);
    code.Emit(c.opcode, {storage, 0}).Emit(kOpReturn);
    SetCode(main, code);
    // EXPECT lets the test go on after an error result, since the unchanged value is checked as
    // well.
    EXPECT_EQ(Run(main), c.result);
    int32_t after = value;
    if (integer) {
      int16_t narrow;
      std::memcpy(&narrow, &value, 2);
      after = narrow;
    }
    EXPECT_EQ(after, c.expected);
  }
}

TEST_F(EvalData, FrameIncrementsAndImmediateArithmetic) {
  BiSymbol* main = Procedure("Main");
  int32_t frame = Offset(Parameter(main, kTypeLong, false));
  int32_t argument = 9;
  PcodeAssembler code(main->objectNumber);
  // The argument 9 goes to 10, 11 and back to 10.
  code.Emit(kOpIncFrameLong, {frame}).Emit(kOpIncFrameLong, {frame}).Emit(kOpDecFrameLong, {frame});
  code.Emit(kOpLoadFrameLong, {frame}).Emit(kOpCallBuiltIn, {kCapture});
  // 100 - 30 - 5 leaves 65 for the second capture.
  code.Emit(kOpConstantInteger, {100}).Emit(kOpAddImmediateInteger, {-30});
  code.Emit(kOpSubtractImmediateInteger, {5}).Emit(kOpCallBuiltIn, {kCapture});
  // This addition overflows and ends the run with 6, after both captures have been made.
  code.Emit(kOpConstantInteger, {32767}).Emit(kOpAddImmediateInteger, {1}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main, {&argument}), 6);
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].longValue, 10);
  EXPECT_EQ(captured[1].integer, 65);
}

TEST_F(EvalData, UnknownModuleStorageIsAnInternalError) {
  BiSymbol* main = Procedure("Main");
  PcodeAssembler code(main->objectNumber);
  // The number is a valid one, but it belongs to a procedure and not to module storage.
  code.Emit(kOpLoadModuleLong, {main->objectNumber, 0}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 51);
}

struct ElementCase {
  const char* name;
  int16_t subscript;
  int32_t result;
};

// Elements of a one-dimensional array with bounds 3 to 5; a subscript out
// of them, or an array without bounds, raises 9.
TEST_F(EvalData, OneDimensionalElementsCheckTheirBounds) {
  const ElementCase cases[] = {{"lower", 3, kRunFinished}, {"upper", 5, kRunFinished},
                               {"below", 2, 9}, {"above", 6, 9}};
  for (const ElementCase& c : cases) {
    SCOPED_TRACE(c.name);
    BiSymbol* main = Procedure(c.name);
    int32_t data[3] = {0, 0, 0};
    // A bound is the lower limit followed by the element count, so {3, 3} means 3 to 5.
    ArrayBound bound{3, 3};
    ArrayDescriptor array{};
    array.dimensionCount = 1;
    array.elementSize = 4;
    array.dataSize = 12;
    array.data = data;
    array.bounds = &bound;
    int32_t storage = Storage(&array);
    PcodeAssembler code(main->objectNumber);
    // The subscript lies below the value for a store; a load finds it on top.
    code.Emit(kOpConstantInteger, {c.subscript}).Emit(kOpConstantLong, {42});
    code.Emit(kOpStoreElement1Long, {2, storage});
    code.Emit(kOpConstantInteger, {c.subscript}).Emit(kOpLoadElement1Long, {2, storage});
    code.Emit(kOpCallBuiltIn, {kCapture}).Emit(kOpReturn);
    SetCode(main, code);
    ASSERT_EQ(Run(main), c.result);
    // A refused subscript stops the run at the store, so nothing was captured and there is nothing
    // to clear.
    if (c.result != kRunFinished) continue;
    EXPECT_EQ(data[c.subscript - 3], 42);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].longValue, 42);
    captured.clear();
  }
  BiSymbol* main = Procedure("unbounded");
  // A zeroed descriptor has no dimensions and no bounds, so even subscript 0 is refused.
  ArrayDescriptor empty{};
  int32_t storage = Storage(&empty);
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpConstantInteger, {0}).Emit(kOpLoadElement1Integer, {2, storage}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 9);
}

// A Variant stored into an element follows the Date rule and is not leaked
// when the subscript is refused.
TEST_F(EvalData, VariantElementsAreMovedInOrFreed) {
  BiSymbol* main = Procedure("Main");
  VARIANT data[1]{};
  ArrayBound bound{0, 1};
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = sizeof(VARIANT);
  array.dataSize = sizeof(VARIANT);
  array.data = data;
  array.bounds = &bound;
  int32_t storage = Storage(&array);
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpConstantInteger, {0}).Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 2, 'z'});
  code.Emit(kOpStoreElement1Variant, {2, storage});
  // With one element from 0, subscript 1 is just outside. The first store has already been made
  // when this one ends the run with 9.
  code.Emit(kOpConstantInteger, {1}).Emit(kOpConstantVariant, {VT_BSTR, 0, 0, 0, 2, 'y'});
  code.Emit(kOpStoreElement1Variant, {2, storage}).Emit(kOpReturn);
  SetCode(main, code);
  EXPECT_EQ(Run(main), 9);
  ASSERT_EQ(data[0].vt, VT_BSTR);
  EXPECT_EQ(std::u16string(data[0].bstrVal), u"z");
  // Only "z" reached the array, so it is the one BSTR left for the test to clear.
  ClearVariant(&data[0]);
}

}  // namespace
