/*
 * Builds the file statements and checks the argument list each passes to its run-time routine.
 * Arguments turns a call into text in the routine's order, so one string shows the converted
 * operands, the codes and the defaults filled in for omitted parts. SlotOf tells which routine is
 * called. Operands that can't be converted or have no stored form are checked by message number
 * through ErrorOf.
 */
#include "test_stmt_fixture.h"

#include "symbols/builtin_slots.h"

// The file statements: each a call of its run-time routine with the
// operands converted and the codes of its form.

namespace {

// A call's arguments in the routine's order: constants by value ("4" an
// Integer, "4&" a Long, "4n" the internal 32-bit integer), a missing
// argument "-", anything else in the expression shape.
std::string ArgumentText(const ParseNode* node) {
  // Long and Int32 constants share the longValue field, so only the suffix tells them apart in the
  // expected strings.
  switch (node->kind) {
    case ConstantKind(kTypeInteger): return std::to_string(node->value.integer);
    case ConstantKind(kTypeLong): return std::to_string(node->value.longValue) + "&";
    case ConstantKind(kTypeInt32): return std::to_string(node->value.longValue) + "n";
    case kNodeMissingArgument: return "-";
    default: return Shape(node);
  }
}

std::string Arguments(const ParseNode* call) {
  std::string text;
  // A call keeps its arguments last to first, so the loop counts down. Starting at childCount and
  // reading i - 1 keeps the unsigned index from wrapping below zero.
  for (uint32_t i = call->childCount; i > 0; --i) {
    if (!text.empty()) text += ", ";
    text += ArgumentText(call->children[i - 1]);
  }
  return text;
}

// A call that doesn't go to a built-in routine gives -1, so a slot number of another kind of
// routine can't match by chance.
int32_t SlotOf(const ParseNode* call) {
  CallRoutine routine = GetCallRoutine(call);
  return routine.kind == CallRoutineKind::BuiltIn ? routine.slot : -1;
}

class FilesTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("P");
    name_ = Variable("f", kTypeString);
    number_ = Variable("n", kTypeInteger);
  }

  // Open f [For mode] [Access access] As #1 [Len = length]
  ParseNode* Open(int32_t mode, int32_t access = kAccessNone, ParseNode* length = nullptr) {
    return BuildOpen(Keyword(kTokenOpen), Read(name_), mode, access, 0, Int(1), length);
  }

  // A fixed-length String variable of the length.
  static BiSymbol* FixedString(const char* name, int32_t length) {
    // The variable keeps the type kTypeString; the flag and size alone make it fixed-length, and
    // the statements then pass code 14 where a plain String passes 13.
    BiSymbol* variable = Variable(name, kTypeString);
    variable->flags |= kFlagFixedString;
    variable->size = length;
    return variable;
  }

  BiSymbol* name_ = nullptr;
  BiSymbol* number_ = nullptr;
};

// The arguments are name, mode, access, lock, file number and record length. An omitted length
// becomes 128 for Random and 512 for the other modes tried here. In the last case the Long 2 and
// the Double 64 both arrive as Integer constants.
TEST_F(FilesTest, OpenPassesItsCodesAndTheDefaultRecordLength) {
  ParseNode* random = Open(kOpenRandom);
  EXPECT_EQ(random->kind, kOpCallBuiltIn);
  EXPECT_EQ(random->type, kTypeNone);
  EXPECT_EQ(SlotOf(random), static_cast<int32_t>(BuiltInSlot::Open));
  EXPECT_EQ(Arguments(random), "var$, 4, 0, 0, 1, 128");
  EXPECT_EQ(Arguments(Open(kOpenBinary)), "var$, 32, 0, 0, 1, 512");
  EXPECT_EQ(Arguments(Open(kOpenAppend, kAccessWrite)), "var$, 8, 2, 0, 1, 512");
  EXPECT_EQ(Arguments(Open(kOpenRandom, kAccessReadWrite, Read(number_))),
            "var$, 4, 3, 0, 1, varI");
  EXPECT_EQ(Arguments(BuildOpen(Keyword(kTokenOpen), Read(name_), kOpenInput, kAccessRead, 4,
                                NewLongConstant(2, nullptr), NewDoubleConstant(64, nullptr))),
            "var$, 1, 1, 4, 2, 64");
}

// Input refuses any access that includes writing, and Output any that includes reading. Append
// differs from Output: it refuses Read alone but takes ReadWrite.
TEST_F(FilesTest, OpenRefusesAccessTheModeForbids) {
  struct Case {
    int32_t mode, access, message;
  };
  const Case cases[] = {{kOpenInput, kAccessWrite, -12},      {kOpenInput, kAccessReadWrite, -12},
                        {kOpenOutput, kAccessRead, -12},      {kOpenOutput, kAccessReadWrite, -12},
                        {kOpenAppend, kAccessRead, -12},      {kOpenAppend, kAccessReadWrite, 0},
                        {kOpenRandom, kAccessReadWrite, 0},   {kOpenBinary, kAccessRead, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { Open(c.mode, c.access); }), c.message) << c.mode << " " << c.access;
}

// A Variant is accepted for a name or a file number and converted when the statement runs. An
// Integer as a name gives -121 and a String as a file number gives -118. The target type depends
// on the operand: Seek's position becomes a Long, Width's width a 32-bit integer.
TEST_F(FilesTest, OperandsAreCheckedAndConverted) {
  BiSymbol* v = Variable("v", kTypeVariant);
  EXPECT_EQ(Arguments(BuildOpen(Keyword(kTokenOpen), Read(v), kOpenOutput, 0, 0, Read(v), nullptr)),
            "to$(varV), 2, 0, 0, toI(varV), 512");
  EXPECT_EQ(ErrorOf([&] { BuildOpen(Keyword(kTokenOpen), Int(1), kOpenOutput, 0, 0, Int(1), nullptr); }),
            -121);
  EXPECT_EQ(ErrorOf([&] {
              BuildOpen(Keyword(kTokenOpen), Read(name_), kOpenOutput, 0, 0, Read(name_), nullptr);
            }),
            -118);
  EXPECT_EQ(Arguments(BuildName(Keyword(kTokenName), Read(name_), Read(v))), "var$, to$(varV)");
  EXPECT_EQ(ErrorOf([&] { BuildName(Keyword(kTokenName), Read(name_), Int(3)); }), -121);
  EXPECT_EQ(Arguments(BuildSeek(Keyword(kTokenSeek), Int(1), Read(number_))), "1, toL(varI)");
  EXPECT_EQ(Arguments(BuildWidth(Keyword(kTokenWidth), Read(v), Int(80))), "toI(varV), 80n");
}

// The count comes right after nothing else, so the routine knows how many numbers follow; Close
// without a list passes a count of 0.
TEST_F(FilesTest, CloseCountsItsFileNumbers) {
  EXPECT_EQ(Arguments(BuildClose(Keyword(kTokenClose), nullptr)), "0");
  EXPECT_EQ(Arguments(BuildClose(Keyword(kTokenClose), Chain({Int(1), NewLongConstant(2, nullptr)}))),
            "2, 1, 2");
}

// The last argument tells the forms apart: 0 for the whole file, 1 for one record, 2 for a range.
// A range without a start begins at record 1, whether the start is a null pointer or a
// missing-argument node.
TEST_F(FilesTest, LockFormsOfTheWholeFileARecordAndARange) {
  TokenRecord* lock = Keyword(kTokenLock);
  EXPECT_EQ(Arguments(BuildLockUnlock(lock, Int(1), nullptr, nullptr, false)), "1, 0&, 0&, 0");
  EXPECT_EQ(Arguments(BuildLockUnlock(lock, Int(1), Int(5), nullptr, false)), "1, 5&, 0&, 1");
  EXPECT_EQ(Arguments(BuildLockUnlock(lock, Int(1), Missing(), Int(9), true)), "1, 1&, 9&, 2");
  EXPECT_EQ(Arguments(BuildLockUnlock(lock, Int(1), nullptr, Int(9), true)), "1, 1&, 9&, 2");
  EXPECT_EQ(Arguments(BuildLockUnlock(lock, Int(1), Int(3), Int(9), true)), "1, 3&, 9&, 2");
  ParseNode* unlock = BuildLockUnlock(Keyword(kTokenUnlock), Int(1), nullptr, nullptr, false);
  EXPECT_EQ(SlotOf(unlock), static_cast<int32_t>(BuiltInSlot::Unlock));
}

// After the file number come the record, a flag for whether a record was given, the type code, the
// variable's address and its size. Record 7 gives 7& and 1n, while an omitted one gives 0& and 0n.
// An Integer passes size 2 and a String * 10 passes 10, but a Variant and a variable-length String
// pass 0.
TEST_F(FilesTest, GetAndPutPassTheRecordVariablesTypeAndSize) {
  TokenRecord* get = Keyword(kTokenGet);
  EXPECT_EQ(Arguments(BuildGetPut(get, Int(1), nullptr, Read(number_))), "1, 0&, 0n, 4, addrA, 2n");
  EXPECT_EQ(Arguments(BuildGetPut(get, Int(1), Missing(), Read(number_))), "1, 0&, 0n, 4, addrA, 2n");
  EXPECT_EQ(Arguments(BuildGetPut(get, Int(1), Int(7), Read(number_))), "1, 7&, 1n, 4, addrA, 2n");
  BiSymbol* fixed = FixedString("s", 10);
  ParseNode* call = BuildGetPut(get, Int(1), nullptr, Read(fixed));
  EXPECT_EQ(Arguments(call), "1, 0&, 0n, 14, addrA, 10n");
  BiSymbol* v = Variable("v", kTypeVariant);
  EXPECT_EQ(Arguments(BuildGetPut(Keyword(kTokenPut), Int(1), nullptr, Read(v))),
            "1, 0&, 0n, 1, addrA, 0n");
  EXPECT_EQ(Arguments(BuildGetPut(Keyword(kTokenPut), Int(1), nullptr, Read(name_))),
            "1, 0&, 0n, 13, addrA, 0n");
}

// The refusals fall into three groups: an Object gives 425, address and C string variables give
// 13, and a constant or a whole array gives -163.
TEST_F(FilesTest, GetAndPutRefuseWhatHasNoRecordForm) {
  TokenRecord* get = Keyword(kTokenGet);
  BiSymbol* object = Variable("o", kTypeObject);
  EXPECT_EQ(ErrorOf([&] { BuildGetPut(get, Int(1), nullptr, Read(object)); }), 425);
  BiSymbol* address = Variable("a", kTypeAddress);
  EXPECT_EQ(ErrorOf([&] { BuildGetPut(get, Int(1), nullptr, Read(address)); }), 13);
  BiSymbol* text = Variable("z", kTypeCString);
  EXPECT_EQ(ErrorOf([&] { BuildGetPut(get, Int(1), nullptr, Read(text)); }), 13);
  EXPECT_EQ(ErrorOf([&] { BuildGetPut(get, Int(1), nullptr, Int(3)); }), -163);
  BiSymbol* array = Variable("r", kTypeArray, PredefinedTypeSymbol(kTypeInteger));
  EXPECT_EQ(ErrorOf([&] { BuildGetPut(Keyword(kTokenPut), Int(1), nullptr, Read(array)); }), -163);
}

// A count of the variables follows the file number, then a type code and an address for each: 4
// for the Integer, 13 for the String. A fixed-length String puts its length between the two, so
// its entry has three arguments.
TEST_F(FilesTest, InputPassesCodesAndReferences) {
  BiSymbol* text = Variable("t", kTypeString);
  ParseNode* input = BuildInput(Keyword(kTokenInput), Int(1), Chain({Read(number_), Read(text)}));
  EXPECT_EQ(SlotOf(input), static_cast<int32_t>(BuiltInSlot::Input));
  EXPECT_EQ(Arguments(input), "1, 2, 4, addrA, 13, addrA");
  BiSymbol* fixed = FixedString("s", 8);
  EXPECT_EQ(Arguments(BuildInput(Keyword(kTokenInput), Int(1), Chain({Read(fixed)}))),
            "1, 1, 14, 8n, addrA");
  BiSymbol* object = Variable("o", kTypeObject);
  EXPECT_EQ(ErrorOf([&] { BuildInput(Keyword(kTokenInput), Int(1), Chain({Read(object)})); }), -178);
  EXPECT_EQ(ErrorOf([&] { BuildInput(Keyword(kTokenInput), Int(1), Chain({Int(2)})); }), -163);
}

// No count is passed, since exactly one variable is allowed and a second gives -111. Type code,
// size and address follow the file number, and a Variant passes size 16 here, where Get and Put
// pass 0.
TEST_F(FilesTest, LineInputTakesOneStringOrVariant) {
  TokenRecord* lineInput = Keyword(kTokenLineInput);
  BiSymbol* v = Variable("v", kTypeVariant);
  BiSymbol* text = Variable("t", kTypeString);
  BiSymbol* fixed = FixedString("s", 10);
  ParseNode* call = BuildInput(lineInput, Int(1), Read(v));
  EXPECT_EQ(SlotOf(call), static_cast<int32_t>(BuiltInSlot::LineInput));
  EXPECT_EQ(Arguments(call), "1, 1, 16n, addrA");
  EXPECT_EQ(Arguments(BuildInput(lineInput, Int(1), Read(text))), "1, 13, 0n, addrA");
  EXPECT_EQ(Arguments(BuildInput(lineInput, Int(1), Read(fixed))), "1, 14, 10n, addrA");
  EXPECT_EQ(ErrorOf([&] { BuildInput(lineInput, Int(1), Chain({Read(v), Read(text)})); }), -111);
  EXPECT_EQ(ErrorOf([&] { BuildInput(lineInput, Int(1), Read(number_)); }), -205);
  BiSymbol* object = Variable("o", kTypeObject);
  EXPECT_EQ(ErrorOf([&] { BuildInput(lineInput, Int(1), Read(object)); }), -205);
}

}  // namespace
