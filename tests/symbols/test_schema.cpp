/*
 * Checks the tables that describe compiled code: which opcodes and built-in slots exist, their
 * names, and how many words an instruction takes. The opcode tests build code as vectors of 32-bit
 * words and pass them to the length and decode functions, with kQueries answering what the words
 * alone can't settle. A length of 0 stands for an instruction that can't be decoded. The slot
 * tests walk the built-in table by number and compare it with fixed lists, so renumbering a slot
 * shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/oleauto.h"
#include "symbols/builtin_slots.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"

namespace {

// Answers for code that calls procedure 7 as a property and has opcode 857
// planted under every breakpoint.
const CodeQueries kQueries = {
    [](int32_t objectNumber) { return objectNumber == 7; },
    [](int32_t) { return static_cast<int32_t>(kOpJump); },
};

// The words of a String constant: length word, text, a 0 byte, padding.
std::vector<int32_t> StringWords(const std::string& text) {
  // The zero fill supplies the 0 byte and the padding. For "abcd" the text and its 0 byte make
  // five bytes, which round up to two words, or three with the length word; an empty text has the
  // length word alone.
  std::vector<int32_t> words(StringConstantWords(text.size()), 0);
  words[0] = static_cast<int32_t>(text.size());
  std::memcpy(words.data() + 1, text.data(), text.size());
  return words;
}

std::vector<int32_t> Concat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Gives the vector's own size as the end of the code, so an instruction that needs more words than
// the test wrote must yield 0.
int32_t LengthOf(const std::vector<int32_t>& code, const CodeQueries* queries = &kQueries) {
  return InstructionLength(code.data(), static_cast<int32_t>(code.size()), 0, queries);
}

TEST(OpcodeSchema, ImplementsTheListedOpcodesAndTheTwoUnwritten) {
  std::span<const OpcodeInfo> table = OpcodeTable();
  EXPECT_EQ(table.size(), 420u);  // 418 listed, plus 5 and 253
  std::set<int32_t> numbers;
  for (const OpcodeInfo& info : table) {
    // insert().second is false for a number already seen, which catches two rows with one opcode.
    // The next check compares addresses, so the look-up must return the row itself.
    EXPECT_TRUE(numbers.insert(info.opcode).second) << info.opcode;
    EXPECT_EQ(OpcodeLookup(info.opcode), &info);
  }
  EXPECT_TRUE(numbers.count(kOpNop) && numbers.count(kOpConstantUserType));
  for (uint32_t invalid : {0u, 28u, 82u, 237u, 822u, 840u, 915u, 0x80000000u}) {
    EXPECT_EQ(OpcodeLookup(invalid), nullptr) << invalid;
  }
  int32_t valid = 0;
  // Adds 1 per hit. A gap that wrongly answered would push the sum above 420, and a row numbered
  // above 1000 would pull it below.
  for (uint32_t opcode = 0; opcode <= 1000; ++opcode) valid += OpcodeLookup(opcode) != nullptr;
  EXPECT_EQ(valid, 420);
}

// The constants are compared with literal numbers, so a shifted base or type code fails here
// although the code still compiles.
TEST(OpcodeSchema, FamilyMembersAreTheBasePlusTheirType) {
  struct Case {
    int32_t opcode;
    int32_t expected;
    const char* name;
  } cases[] = {
      {kOpStoreModuleInteger, 87, "StoreModuleInteger"},
      {kOpStoreFrameCString, 116, "StoreFrameCString"},
      {kOpSetFrameFixedString, 170, "SetFrameFixedString"},
      {kOpLoadRefObject, 236, "LoadRefObject"},
      {kOpConstantString, 250, "ConstantString"},
      {kOpAddImmediateAddress, 389, "AddImmediateAddress"},
      {kOpEqualObject, 653, "EqualObject"},
      {kOpToCStringFromString, 853, "ToCStringFromString"},
      {kOpJumpIfFalseLong, 871, "JumpIfFalseLong"},
      {kOpLenBLong, 911, "LenBLong"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.opcode, c.expected);
    ASSERT_NE(OpcodeLookup(c.opcode), nullptr) << c.name;
    EXPECT_STREQ(OpcodeLookup(c.opcode)->name, c.name);
  }
}

// Every opcode decodes from operand words that are all 0, and refuses to
// decode when its last word is cut off.
TEST(OpcodeSchema, EveryOpcodeHasANameAndDecodesWithinItsWords) {
  std::set<std::string> names;
  for (const OpcodeInfo& info : OpcodeTable()) {
    ASSERT_NE(info.name, nullptr);
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_LE(info.operandCount, kOpcodeMaxOperands);
    // Counts and text lengths are 0 here and add no further words, so sixteen words must be enough
    // for the forms tested.
    std::vector<int32_t> code(16, 0);
    code[0] = info.opcode;
    DecodedInstruction decoded;
    ASSERT_TRUE(DecodeInstruction(code.data(), 16, 0, &kQueries, &decoded)) << info.name;
    int32_t length = decoded.length;
    // A break needs at least two words, as in {kOpStepBreak, 40}. The next check cuts the limit by
    // one word; for a one-word instruction that leaves no code at all, which must also give 0.
    EXPECT_GE(length, 1 + (info.flags & kOpBreak ? 1 : 0)) << info.name;
    EXPECT_EQ(InstructionLength(code.data(), length - 1, 0, &kQueries), 0) << info.name;
  }
}

TEST(OpcodeSchema, LengthsOfConstants) {
  // An empty text takes the opcode and a length word of 0, with no word for the 0 byte. "abcd" and
  // "abcde" need 5 and 6 bytes, so both fill two text words: 1 + 1 + 2 = 4.
  EXPECT_EQ(LengthOf(Concat({{kOpConstantString}, StringWords("")})), 2);
  EXPECT_EQ(LengthOf(Concat({{kOpConstantString}, StringWords("abcd")})), 4);
  EXPECT_EQ(LengthOf(Concat({{kOpConstantString}, StringWords("abcde")})), 4);
  EXPECT_EQ(LengthOf({kOpConstantDouble, 0, 0x3FF00000}), 3);
  EXPECT_EQ(LengthOf({kOpConstantInteger, 5}), 2);
  // A frame constant assignment to a fixed-length String: offset, length, text.
  EXPECT_EQ(LengthOf(Concat({{kOpSetFrameFixedString, 8, 10}, StringWords("abcdefgh")})), 7);

  // Variants: four words; a BSTR adds its byte length and its text.
  EXPECT_EQ(LengthOf({kOpConstantVariant, VT_I2, 0, 7, 0}), 5);
  EXPECT_EQ(LengthOf({kOpConstantVariant, VT_BSTR, 0, 0, 0, 0}), 6);
  // The text starts at word 6, after the opcode, the four Variant words and the byte length 10.
  // Its three words hold 12 bytes, so two zero bytes follow the text: 1 + 4 + 1 + 3 = 9.
  std::vector<int32_t> hello = {kOpConstantVariant, VT_BSTR, 0, 0, 0, 10, 0, 0, 0};
  std::memcpy(hello.data() + 6, u"hello", 10);
  EXPECT_EQ(LengthOf(hello), 9);
  // Two operand words precede the Variant, so its type is at word 3: 1 + 2 + 4 + 1 + 1 = 9.
  EXPECT_EQ(LengthOf({kOpSetModuleVariant, 3, 0, VT_BSTR, 0, 0, 0, 2, 0x41}), 9);
}

TEST(OpcodeSchema, LengthsOfCountedAndConditionalOperands) {
  // A row's vector has exactly the expected number of words. On GoTo takes the opcode, the count 3
  // and three labels, 5 in all; On GoSub reaches 5 with two labels and its marker. Procedure 7
  // needs a word more than procedure 8 because kQueries calls it a property. Fixed-length String,
  // Variant and user-Type elements bring an extra word, which an element address does without.
  struct Case {
    const char* what;
    std::vector<int32_t> code;
    int32_t length;
  } cases[] = {
      {"On GoTo with three labels", {kOpOnGoTo, 3, 10, 20, 30}, 5},
      {"On GoSub with two labels and the marker", {kOpOnGoSub, 2, 10, 20, 16}, 5},
      {"GoSub", {kOpGoSub, 12, 16}, 3},
      {"constant-bounds element of two dimensions",
       {kOpConstantElementAddress, 2, 4, 1, 10, 0, 5, 0}, 8},
      {"general call of a member with two arguments",
       {kOpGeneralCall, 2, 3, 0, 44, kTypeLong, kTypeString | kTypeByRef, kTypeNone, 0}, 9},
      {"general call of New through the general path",
       {kOpGeneralCall, 1, 1, static_cast<int32_t>(BuiltInSlot::New), 9, kTypeLong, kTypeLong, 0},
       8},
      {"general call of Print #", {kOpGeneralCall, 0, 1, static_cast<int32_t>(BuiltInSlot::Print), 19, 0},
       6},
      {"built-in call", {kOpCallBuiltIn, static_cast<int32_t>(BuiltInSlot::Atn)}, 2},
      {"built-in call with a class", {kOpCallBuiltIn, static_cast<int32_t>(BuiltInSlot::New), 9}, 3},
      {"call of a property", {kOpCallProcedure, 1, 7, 1}, 4},
      {"call of a procedure", {kOpCallProcedure, 1, 8}, 3},
      {"member object of a form-like class", {kOpMemberObject, 1, 12}, 3},
      {"member object", {kOpMemberObject, 0}, 2},
      {"element load through a frame reference", {kOpLoadElement, kTypeInteger, 1, 16, 0, 2}, 6},
      {"fixed-length String element, address on the stack",
       {kOpLoadElement, kTypeFixedString, 3, 0, 1, 12}, 6},
      {"Variant element load", {kOpLoadElement, kTypeVariant, 2, 5, 0, 1, 1}, 7},
      {"user-Type element store", {kOpStoreElement, kTypeUserType, 0, 24, 0, 1, 30}, 7},
      {"element address has no extra word", {kOpElementAddress, kTypeUserType, 0, 24, 0, 1}, 6},
      {"one-subscript Variant load", {kOpLoadElement1Variant, 2, 5, 1}, 4},
      {"UBound with constant bounds", {kOpUBound, 4, 2, 10, 20}, 5},
      {"LBound of an array on the stack", {kOpLBound, 3}, 2},
      {"by-reference conversion of a fixed-length String",
       {kOpConvertReference, kTypeFixedString, kTypeVariant | kTypeByRef, 8}, 4},
      {"by-reference conversion", {kOpConvertReference, kTypeInteger, kTypeVariant | kTypeByRef}, 3},
      {"String of a Long", {kOpToStringFromLong, 16}, 2},
      {"String of a NUL-terminated string", {kOpToStringFromCString}, 1},
      {"step break over a jump", {kOpStepBreak, 40}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(LengthOf(c.code), c.length) << c.what;
}

TEST(OpcodeSchema, MalformedOrUndecidableInstructionsHaveNoLength) {
  // Counts and lengths come from the code itself and must be checked against the words that are
  // left: 0x7FFFFFFF must not wrap when rounded up to words, and a BSTR of 100 bytes can't fit in
  // the one word behind its length. With null queries, an instruction that needs an answer has no
  // length.
  struct Case {
    const char* what;
    std::vector<int32_t> code;
    const CodeQueries* queries;
  } cases[] = {
      {"invalid opcode", {28}, &kQueries},
      {"unknown location mode", {kOpLoadElement1Integer, 5, 0}, &kQueries},
      {"constant bounds outside the bound queries", {kOpArrayValue, 4, 1, 0}, &kQueries},
      {"negative String length", {kOpConstantString, -4, 0, 0}, &kQueries},
      {"String longer than the code", {kOpConstantString, 0x7FFFFFFF, 0}, &kQueries},
      {"BSTR longer than the code", {kOpConstantVariant, VT_BSTR, 0, 0, 0, 100, 0}, &kQueries},
      {"negative label count", {kOpOnGoTo, -1}, &kQueries},
      {"unknown call kind", {kOpGeneralCall, 0, 6, 0, 19, 0}, &kQueries},
      {"argument count beyond the code", {kOpGeneralCall, 1000, 2, 5, 19, 0}, &kQueries},
      {"property question without an answer", {kOpCallProcedure, 0, 7}, nullptr},
      {"breakpoint without its saved opcode", {kOpStepBreak, 40}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(LengthOf(c.code, c.queries), 0) << c.what;
  std::vector<int32_t> code = {kOpJump, 0};
  // The start must lie inside the code: 2 is just past its end and -1 before it.
  EXPECT_EQ(InstructionLength(code.data(), 2, 2, &kQueries), 0);
  EXPECT_EQ(InstructionLength(code.data(), 2, -1, &kQueries), 0);
}

TEST(OpcodeSchema, DecodedOperandsGiveTheirPositions) {
  // The instruction starts at word 1, behind a Nop, to show that operand positions count from the
  // start of the code. Its five words are 1 to 5, so the first operand is at 2 and the fourth, the
  // label, at 5.
  std::vector<int32_t> code = {kOpNop, kOpNextStepModuleDouble, 3, 8, 16, 0};
  DecodedInstruction decoded;
  ASSERT_TRUE(DecodeInstruction(code.data(), 6, 1, nullptr, &decoded));
  EXPECT_EQ(decoded.length, 5);
  ASSERT_EQ(decoded.info->operandCount, 4);
  EXPECT_EQ(decoded.operands[0].kind, OperandKind::StorageNumber);
  EXPECT_EQ(decoded.operands[0].index, 2);
  EXPECT_EQ(decoded.operands[3].kind, OperandKind::Label);
  EXPECT_EQ(decoded.operands[3].index, 5);
  EXPECT_TRUE(decoded.info->flags & kOpJumps);
}

TEST(BuiltInSlots, EachSlotOnceInOrder) {
  std::set<std::string> names;
  for (int32_t slot = 0; slot < kBuiltInSlotCount; ++slot) {
    const BuiltInSlotInfo* info = BuiltInSlotLookup(slot);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<int32_t>(info->slot), slot);
    EXPECT_TRUE(names.insert(info->name).second) << info->name;
  }
  EXPECT_EQ(BuiltInSlotLookup(-1), nullptr);
  EXPECT_EQ(BuiltInSlotLookup(kBuiltInSlotCount), nullptr);
  // Built-in call instructions carry the slot number as an operand word, so these two are pinned
  // as literals.
  EXPECT_EQ(static_cast<int32_t>(BuiltInSlot::Abs), 0);
  EXPECT_EQ(static_cast<int32_t>(BuiltInSlot::BindEvent), 177);
}

// Dereferences the look-up unchecked, relying on a row for each number below kBuiltInSlotCount,
// which EachSlotOnceInOrder asserts. The lambdas passed in must capture nothing to convert to a
// function pointer.
std::set<int32_t> SlotsWhere(bool (*test)(const BuiltInSlotInfo&)) {
  std::set<int32_t> slots;
  for (int32_t slot = 0; slot < kBuiltInSlotCount; ++slot) {
    if (test(*BuiltInSlotLookup(slot))) slots.insert(slot);
  }
  return slots;
}

TEST(BuiltInSlots, EmptyHostAndGeneralCallSlots) {
  EXPECT_EQ(SlotsWhere([](const BuiltInSlotInfo& s) { return s.shape == BuiltInShape::Opcode; }),
            (std::set<int32_t>{0, 2, 10, 11, 12, 13, 14, 15, 16, 18, 19, 52, 57, 68, 76, 85, 86,
                               112, 141, 145, 148, 149, 151, 163, 168}));
  EXPECT_EQ(SlotsWhere([](const BuiltInSlotInfo& s) { return s.host; }),
            (std::set<int32_t>{5, 20, 39, 65, 106}));
  EXPECT_EQ(
      SlotsWhere([](const BuiltInSlotInfo& s) { return s.shape == BuiltInShape::GeneralCall; }),
      (std::set<int32_t>{3, 64, 118}));
  EXPECT_EQ(SlotsWhere([](const BuiltInSlotInfo& s) {
              return BuiltInSlotTakesObjectNumber(static_cast<int32_t>(s.slot));
            }),
            (std::set<int32_t>{126, 174, 177}));
}

TEST(BuiltInSlots, CallingShapesOfTheLongestSignatures) {
  using enum BuiltInValue;
  struct Case {
    BuiltInSlot slot;
    const char* keyword;
    BuiltInValue result;
    std::vector<BuiltInValue> arguments;
  } cases[] = {
      {BuiltInSlot::Rate, "Rate", Double, {Double, Double, Double, Double, Long, Double}},
      {BuiltInSlot::Open, "Open", None, {String, Integer, Integer, Integer, Integer, Integer}},
      {BuiltInSlot::MsgBox, "MsgBox", Integer, {String, Long, String}},
      {BuiltInSlot::InStr, "InStr", Variant, {Long, Variant, Variant, Long}},
      {BuiltInSlot::Mid_Statement, "Mid$", None, {Long, String, Long, Long}},
      {BuiltInSlot::Format_, "Format$", String, {Integer, Long, String}},
      {BuiltInSlot::Date, "Date", Variant, {}},
  };
  for (const Case& c : cases) {
    const BuiltInSlotInfo* info = BuiltInSlotLookup(static_cast<int32_t>(c.slot));
    EXPECT_STREQ(info->keyword, c.keyword);
    EXPECT_EQ(info->result, c.result) << c.keyword;
    // argumentCount marks where the used arguments end, so their number is compared as well as
    // their types. Rate gives six; Date gives none, which compares two empty vectors.
    EXPECT_EQ(std::vector<BuiltInValue>(info->arguments, info->arguments + info->argumentCount),
              c.arguments)
        << c.keyword;
  }
}

}  // namespace
