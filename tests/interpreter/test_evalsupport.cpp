/*
 * Drives the evaluator with small hand-assembled pcode procedures and calls the text and String
 * routines directly, checking what each leaves behind. In most pcode tests one handler puts
 * operands on the evaluation stack, the instruction under test runs, and a second handler plays
 * the called procedure, looking at or changing what the instruction handed it. After the run the
 * test compares its own variables, symbols or array descriptor with the expected state. The
 * handlers reach these through captured references, so the objects have to outlive the run. String
 * results belong to the test, which frees them.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "symbols/biobjectref.h"
#include "symbols/biproccleanup.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "tests/platform/engine_locale.h"
#include "values/bistrcompare.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// The evaluator's support routines: by-reference write-backs (698, 699,
// 177), statement temporaries (175, 176), ReDim and Erase, the end of an
// expression procedure, the walk over object locals, and the text and
// String routines.

namespace {

// Slot numbers of the two built-in handlers. They become operands of kOpCallBuiltIn, so a handler
// has to be set with OnBuiltIn under the same number before the program runs.
constexpr int32_t kPush = 1;
constexpr int32_t kCallee = 2;

// In the handlers, top points one past the last used cell: pushing writes at top and then advances
// it, and a callee pops its argument with --top.
class EvalSupport : public EvalLoopTest {
protected:
  // Main: push (slot 1); the instruction under test; callee (slot 2); tail.
  BiSymbol* Program(std::initializer_list<std::pair<int32_t, std::vector<int32_t>>> middle,
                    std::initializer_list<std::pair<int32_t, std::vector<int32_t>>> tail) {
    BiSymbol* main = Procedure("Main");
    // The words run opcode first, then its operands. With a conversion {source, target} as middle
    // and a write-back {1} as tail, the result is entry, 0, object number, call 1, convert,
    // source, target, call 2, write-back, 1, return: 13 words.
    std::vector<int32_t> words = {kOpProcedureEntry, 0, main->objectNumber, kOpCallBuiltIn, kPush};
    for (const auto& [opcode, operands] : middle) {
      words.push_back(opcode);
      words.insert(words.end(), operands.begin(), operands.end());
    }
    // The callee call is always emitted, so a test with nothing to do there still has to set an
    // empty handler for slot 2.
    words.insert(words.end(), {kOpCallBuiltIn, kCallee});
    for (const auto& [opcode, operands] : tail) {
      words.push_back(opcode);
      words.insert(words.end(), operands.begin(), operands.end());
    }
    words.push_back(kOpReturn);
    main->kindWords.procedure.code = PcodeAssembler::MakeCodeBlock(words, {}, 8);
    return main;
  }

  // The length word also carries flag bits such as BiStringTemporary, so it has to be masked
  // before it can serve as a byte count.
  static std::string Text(const BiString& text) {
    return std::string(text.text, text.length & BiStringLengthMask);
  }
  // Converts to the engine's code page and leaves the BSTR with its owner; the length comes from
  // SysStringLen, not from a search for a NUL.
  static std::string Text(BSTR text) {
    return CodePageFromUtf16(std::u16string_view(text, SysStringLen(text)));
  }

  // Clears the old contents first, as overwriting bstrVal would leak the string it held. The new
  // BSTR then belongs to the variant.
  static void SetBstr(VARIANT* variant, const char16_t* text) {
    ClearVariant(variant);
    variant->vt = VT_BSTR;
    variant->bstrVal = SysAllocString(text);
  }
};

struct WriteBackCase {
  const char* name;
  int32_t source;
  int32_t target;
  std::function<void(void*)> callee;  // sees and changes the converted copy
};

// A variable passed by reference as another type: the callee sees a
// converted copy, which goes back to the variable after the call.
TEST_F(EvalSupport, ByReferenceCopiesGoBackToTheirVariables) {
  // Allocated, not a literal, because the write-back replaces the String's contents; whatever it
  // holds at the end is freed below.
  BiString text = CopyString("abc", 3);
  char fixed[5] = {'a', 'b', 'c', 'd', 'e'};
  int32_t number = 5;
  const WriteBackCase cases[] = {
      {"String as Variant", kTypeString, kTypeVariant | kTypeByRef,
       [](void* copy) {
         auto* v = static_cast<VARIANT*>(copy);
         EXPECT_EQ(Text(v->bstrVal), "abc");
         // The callee may change the type as well as the value: the String variable gets the Long
         // 42 back as the text "42".
         ClearVariant(v);
         v->vt = VT_I4;
         v->lVal = 42;
       }},
      {"fixed as Variant", kTypeFixedString, kTypeVariant | kTypeByRef,
       [](void* copy) {
         auto* v = static_cast<VARIANT*>(copy);
         EXPECT_EQ(Text(v->bstrVal), "abcde");
         SetBstr(v, u"xy");
       }},
      {"fixed as String", kTypeFixedString, kTypeString | kTypeByRef,
       [](void* copy) {
         auto* s = static_cast<BiString*>(copy);
         // Sees what the case before it wrote back: "xy" blank-filled to the five bytes of the
         // variable.
         EXPECT_EQ(Text(*s), "xy   ");
         // The length still carries the temporary flag, so StoreString takes over the buffer and
         // nothing is freed here.
         BiString q = TemporaryStringOf("q");
         StoreString(s, q.text, q.length);
       }},
      {"Long as Variant", kTypeLong, kTypeVariant | kTypeByRef,
       [](void* copy) {
         auto* v = static_cast<VARIANT*>(copy);
         EXPECT_EQ(v->vt, VT_I4);
         EXPECT_EQ(v->lVal, 5);
         // Written back into a Long, so the text "12" has to arrive as the number 12.
         SetBstr(v, u"12");
       }},
  };
  // Runs parallel to cases. The fixed buffer stands twice because two cases share it, which makes
  // their order matter.
  void* variables[] = {&text, fixed, fixed, &number};
  int index = 0;
  for (const WriteBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* variable = variables[index++];
    OnBuiltIn(kPush, [variable](ValueCell*& top) { PushAddress(top, variable); });
    OnBuiltIn(kCallee, [&c](ValueCell*& top) { c.callee((--top)->address); });
    std::vector<int32_t> operands = {c.source, c.target};
    // A fixed-length String has no length of its own in memory, so the instruction takes it as a
    // third operand, here the size of the buffer.
    if (c.source == kTypeFixedString) operands.push_back(5);
    BiSymbol* main = Program({{kOpConvertReference, operands}}, {{kOpWriteBack, {1}}});
    EXPECT_EQ(Run(main), kRunFinished);
  }
  EXPECT_EQ(Text(text), "42");
  EXPECT_EQ(std::string(fixed, 5), "q    ");
  EXPECT_EQ(number, 12);
  FreeString(text.text, text.length);
}

// An array element passed as a Variant goes back to the element by its
// index, also when the callee moved the array's data.
TEST_F(EvalSupport, ElementWriteBackFindsTheElementAfterTheDataMoved) {
  // Three elements of 4 bytes, with no bounds: the write-back is given a flat element index.
  ArrayDescriptor array{};
  array.dimensionCount = 1;
  array.elementSize = 4;
  array.dataSize = 12;
  AllocArrayData(&array);
  for (bool erase : {false, true}) {
    SCOPED_TRACE(erase);
    static_cast<int32_t*>(array.data)[1] = 20;
    OnBuiltIn(kPush, [&array](ValueCell*& top) {
      // Records array and index 1 to match the pushed address, data + 1. The address alone would
      // be useless after the callee has moved or freed the data.
      CurrentThreadState()->lastElement = {&array, 1, 0};
      PushAddress(top, static_cast<int32_t*>(array.data) + 1);
    });
    OnBuiltIn(kCallee, [&array, erase](ValueCell*& top) {
      auto* copy = static_cast<VARIANT*>((--top)->address);
      EXPECT_EQ(copy->lVal, 20);
      copy->lVal = 99;
      if (erase) {
        // With the data gone there is no element to write to; the run still has to finish normally
        // and leave data null.
        FreeArrayData(&array);
      } else {
        ResizeArrayData(&array, 20);
        // Set by hand after growing the block from 12 to 20 bytes, so that the descriptor agrees
        // with its data.
        array.dataSize = 20;
      }
    });
    BiSymbol* main =
        Program({{kOpConvertElementReference, {kTypeLong, kTypeVariant | kTypeByRef}}},
                {{kOpWriteBack, {1}}});
    EXPECT_EQ(Run(main), kRunFinished);
    if (erase) {
      EXPECT_EQ(array.data, nullptr);
      // Gives the descriptor data again after the erase, sized by the dataSize it still holds.
      AllocArrayData(&array);
    } else {
      EXPECT_EQ(static_cast<int32_t*>(array.data)[1], 99);
    }
  }
  FreeArrayData(&array);
}

// 175 gives the callee the address of a statement temporary (a copy of a
// String that is not temporary); 176 frees it.
TEST_F(EvalSupport, StatementTemporariesAreCopiesFreedAtStatementEnd) {
  char variable[] = "original";
  // Pushes a String cell whose length 8 has no temporary flag, which is what makes the instruction
  // copy it instead of taking it over.
  OnBuiltIn(kPush, [&variable](ValueCell*& top) {
    *top = {};
    (top++)->string = BiString{variable, 8, 0};
  });
  OnBuiltIn(kCallee, [&variable](ValueCell*& top) {
    auto* copy = static_cast<BiString*>((--top)->address);
    EXPECT_NE(copy->text, variable);
    EXPECT_EQ(Text(*copy), "original");
    // Replaces the copy's text by a longer one. The statement end then has to free this new
    // buffer, not the one first made, and the variable stays as it was.
    BiString changed = TemporaryStringOf("changed by the callee");
    StoreString(copy, changed.text, changed.length);
  });
  BiSymbol* main = Program({{kOpMakeTemporary, {kTypeString}}}, {{kOpStatementEnd, {}}});
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_STREQ(variable, "original");
}

// Holds one dynamic Long array: the symbol describes it to the instruction, the descriptor is its
// run-time storage. Both start fresh in each test.
class ReDimTest : public EvalSupport {
protected:
  void SetUp() override {
    EvalSupport::SetUp();
    element = Keep(NewSymbol("Long", kSymbolType));
    element->typeCode = kTypeLong;
    element->size = 4;
    array = Keep(NewSymbol("a", kSymbolVariable));
    array->typeCode = kTypeArray;
    array->flags = kFlagDefined | kFlagDynamicArray;
    array->typeSymbol = element;
    // Called for its effect on the symbol: the programs name the array by array->objectNumber.
    SymbolObjectNumber(array);
  }
  void TearDown() override {
    // Data and bounds are separate allocations, so both are released, and before the base class
    // takes down the engine.
    FreeArrayData(&descriptor);
    ZuFree(descriptor.bounds);
    EvalSupport::TearDown();
  }

  // ReDim [Preserve] a(bounds...): pairs {lower, upper} per dimension.
  int32_t ReDim(std::vector<std::pair<int16_t, int16_t>> bounds, bool preserve,
                int32_t elementSize = 4) {
    // For each dimension the upper bound goes on the stack before the lower, and the descriptor's
    // address comes last, on top. The bounds are captured by value, so the handler keeps its own
    // copy.
    OnBuiltIn(kPush, [this, bounds](ValueCell*& top) {
      for (const auto& [lower, upper] : bounds) {
        PushInteger(top, upper);
        PushInteger(top, lower);
      }
      PushAddress(top, &descriptor);
    });
    OnBuiltIn(kCallee, [](ValueCell*&) {});
    auto dimensions = static_cast<int32_t>(bounds.size());
    BiSymbol* main = Program(
        {{kOpReDim, {array->objectNumber, preserve ? 1 : 0, elementSize, dimensions}}}, {});
    return Run(main);
  }

  // Fetch this anew after a ReDim, since the data may have moved.
  int32_t* Elements() { return static_cast<int32_t*>(descriptor.data); }

  BiSymbol* element = nullptr;
  BiSymbol* array = nullptr;
  ArrayDescriptor descriptor{};
};

// The bounds 1 to 3 make 3 elements of 4 bytes, 12 in all. Growing to 1 to 5 keeps elements 0 and
// 2 and zeroes the added ones.
TEST_F(ReDimTest, PreserveKeepsTheElementsWhileTheLowerBoundStays) {
  ASSERT_EQ(ReDim({{1, 3}}, false), 0);
  EXPECT_EQ(descriptor.dimensionCount, 1);
  EXPECT_EQ(descriptor.dataSize, 12u);
  EXPECT_EQ(descriptor.elementType, element);
  Elements()[0] = 1;
  Elements()[2] = 3;
  ASSERT_EQ(ReDim({{1, 5}}, true), 0);
  EXPECT_EQ(descriptor.bounds[0].count, 5);
  EXPECT_EQ(Elements()[0], 1);
  EXPECT_EQ(Elements()[2], 3);
  EXPECT_EQ(Elements()[4], 0);
  // Preserve cannot move the lower bound from 1 to 2 (error 9) or go from one dimension to two
  // (error 4). Neither attempt may touch the five elements already there.
  EXPECT_EQ(ReDim({{2, 5}}, true), 9);
  EXPECT_EQ(ReDim({{1, 5}, {1, 2}}, true), 4);
  EXPECT_EQ(descriptor.bounds[0].count, 5);
  // Without Preserve the elements start afresh.
  ASSERT_EQ(ReDim({{0, 1}}, false), 0);
  EXPECT_EQ(Elements()[0], 0);
  EXPECT_EQ(descriptor.bounds[0].lower, 0);
}

// Sizes are counted in 64 bits against the 32-bit data size: a failed
// ReDim leaves the array as it was.
TEST_F(ReDimTest, BoundsThatDoNotFitAreRefusedAndChangeNothing) {
  ASSERT_EQ(ReDim({{1, 3}}, false), 0);
  void* data = descriptor.data;
  // An upper bound below the lower one is refused with 9.
  EXPECT_EQ(ReDim({{5, 4}}, false), 9);
  // The descriptor still has one dimension while three are asked for, and the result is 4, as with
  // the changed dimension count under Preserve, not the 7 expected for size.
  EXPECT_EQ(ReDim({{1, 32767}, {1, 32767}, {1, 32767}}, false), 4);
  descriptor.dimensionCount = 0;  // as a dynamic array without bounds would be
  FreeArrayData(&descriptor);
  // 32767 * 32767 * 65535 bytes is about 7 * 10^13, far beyond 32 bits, so the result is 7. The
  // dataSize of 12 from the first ReDim has to survive.
  EXPECT_EQ(ReDim({{1, 32767}, {1, 32767}}, false, 65535), 7);
  EXPECT_EQ(descriptor.dataSize, 12u);
  (void)data;
}

// Either flag alone is enough for a refusal, with error 96.
TEST_F(ReDimTest, OutsideArraysRefuseReDim) {
  descriptor.flags = ArrayFlagBorrowedStorage;
  EXPECT_EQ(ReDim({{1, 3}}, false), 96);
  descriptor.flags = ArrayFlagRegistryConstantData;
  EXPECT_EQ(ReDim({{1, 3}}, false), 96);
  // Cleared because TearDown passes this descriptor to FreeArrayData.
  descriptor.flags = 0;
}

TEST_F(ReDimTest, EraseFreesADynamicArray) {
  ASSERT_EQ(ReDim({{1, 3}}, false), 0);
  OnBuiltIn(kPush, [this](ValueCell*& top) { PushAddress(top, &descriptor); });
  BiSymbol* main = Program({{kOpErase, {array->objectNumber, 1}}}, {});
  OnBuiltIn(kCallee, [](ValueCell*&) {});
  EXPECT_EQ(Run(main), kRunFinished);
  EXPECT_EQ(descriptor.data, nullptr);
  EXPECT_EQ(descriptor.bounds, nullptr);
  EXPECT_EQ(descriptor.dimensionCount, 0);
}

// A node gives lower bound and element count, not upper bound: {-1, 3} is three elements from -1.
// With {0, 2} that makes 2 * 3 elements of 4 bytes, 24 in all.
TEST_F(ReDimTest, DeclaredArrayTakesItsDeclaredDimensions) {
  DimensionNode second{-1, 3, 0, nullptr, nullptr, nullptr, nullptr};
  DimensionNode first{0, 2, 0, nullptr, nullptr, &second, nullptr};
  array->dimensions = &first;
  AllocateDeclaredArray(array, &descriptor);
  // The nodes live on this test's stack, so the symbol must not keep pointing at them.
  array->dimensions = nullptr;
  EXPECT_EQ(descriptor.dimensionCount, 2);
  EXPECT_EQ(descriptor.dataSize, 24u);
  EXPECT_EQ(descriptor.bounds[1].lower, -1);
  EXPECT_EQ(descriptor.bounds[1].count, 3);
}

// The value of an expression procedure goes to its result location: an
// address result is the word it points at, an empty _CString a NUL of its
// own.
TEST_F(EvalSupport, ExpressionValuesOfAddressesAndCStrings) {
  // An arbitrary pattern that is compared but not dereferenced. The handler pushes the address of
  // this variable, and the result has to be the word stored in it.
  void* pointed = reinterpret_cast<void*>(0x1234);
  char empty[] = "";
  for (int32_t type : {kTypeAddress, kTypeCString}) {
    SCOPED_TRACE(type);
    BiSymbol* expression = Keep(NewSymbol("Expr", kSymbolCodeBlock));
    expression->module = module_;
    SymbolObjectNumber(expression);
    OnBuiltIn(kPush, [&, type](ValueCell*& top) {
      PushAddress(top, type == kTypeAddress ? static_cast<void*>(&pointed) : empty);
    });
    PcodeAssembler code(expression->objectNumber);
    code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpEndExpression, {8, type});
    SetCode(expression, code);
    void* result = nullptr;
    EXPECT_EQ(ExecuteProcedure(expression, nullptr, &result, nullptr, nullptr, nullptr, false), 0);
    if (type == kTypeAddress) {
      EXPECT_EQ(result, pointed);
    } else {
      // The result must be a separate allocation, not the pushed buffer, because the caller owns
      // it and frees it with ZuFree.
      ASSERT_NE(result, static_cast<void*>(empty));
      EXPECT_EQ(*static_cast<char*>(result), '\0');
      ZuFree(result);
    }
  }
}

// The walk over the running frames' object locals yields the locals that
// hold an object with an instance, and user Types.
TEST_F(EvalSupport, ObjectLocalsAreFoundInTheRunningFrames) {
  BiSymbol* main = Procedure("Main");
  const int32_t types[] = {kTypeObject, kTypeObject, kTypeVariant, kTypeUserType};
  std::vector<BiSymbol*> locals;
  for (int32_t type : types) {
    BiSymbol* local = Keep(NewSymbol("local", kSymbolVariable));
    local->typeCode = type;
    // Lays the locals out one after another at the end of the frame, each in a slot of VARIANT
    // size, which is also enough for a plain object pointer.
    local->kindWords.variable.offset = main->kindWords.procedure.frameSize;
    main->kindWords.procedure.frameSize += sizeof(VARIANT);
    locals.push_back(local);
  }
  ObjectRef withInstance{};
  // A nonzero handle is what makes the reference count as having an instance; the other one keeps
  // 0.
  withInstance.handle = 1;
  ObjectRef withoutInstance{};
  OnBuiltIn(kPush, [&](ValueCell*&) {
    // An object local holds a pointer to its ObjectRef, and a Variant local holds the pointer in
    // byref. The bytes are copied in because the frame is untyped storage. The user Type local is
    // left unset, as it is reported whatever it holds.
    uint8_t* frame = CurrentFrame()->locals;
    ObjectRef* held = &withInstance;
    ObjectRef* empty = &withoutInstance;
    std::memcpy(frame + Offset(locals[0]), &held, sizeof held);
    std::memcpy(frame + Offset(locals[1]), &empty, sizeof empty);
    VARIANT wrapped{};
    wrapped.vt = VT_OBJECTREF;
    wrapped.byref = &withInstance;
    std::memcpy(frame + Offset(locals[2]), &wrapped, sizeof wrapped);
  });
  std::vector<BiSymbol*> found;
  // The walk runs inside a called handler, while Main's frame is still active. It starts from a
  // null cursor, which is null again once the walk is over.
  OnBuiltIn(kCallee, [&found](ValueCell*&) {
    void* cursor = nullptr;
    BiSymbol* local = nullptr;
    while (ZuGetEngineServices().nextObjectLocal(&cursor, &local)) found.push_back(local);
    EXPECT_EQ(cursor, nullptr);
  });
  // Points into the vector's storage, so locals must not grow between here and the end of the run.
  LocalCleanupTable table{4, locals.data()};
  PcodeAssembler code(main->objectNumber);
  code.Emit(kOpCallBuiltIn, {kPush}).Emit(kOpCallBuiltIn, {kCallee}).Emit(kOpReturn);
  SetCode(main, code);
  main->kindWords.procedure.code->localCleanupTable = &table;
  EXPECT_EQ(Run(main), kRunFinished);
  // locals[1] is absent because its reference has no instance; the others come in table order.
  EXPECT_EQ(found, (std::vector<BiSymbol*>{locals[0], locals[2], locals[3]}));
  main->kindWords.procedure.code->localCleanupTable = nullptr;  // the test's own, on its stack
}

// The form is the number base, with 0 giving plain decimal like 10. With -10 a number that is not
// negative gets a blank in the sign's place: 5 gives " 5", -5 gives "-5".
struct IntegerTextCase {
  int32_t value;
  int32_t form;
  bool sixteenBit;
  const char* text;
};

TEST_F(EvalSupport, IntegerTextInEachForm) {
  // The sixteenBit flag limits a negative value to its low 16 bits: -1 is FFFF or octal 177777,
  // against FFFFFFFF without it. The last case is the smallest 32-bit number, whose positive
  // counterpart does not fit the type.
  const IntegerTextCase cases[] = {
      {-1, 16, true, "FFFF"},   {-1, 16, false, "FFFFFFFF"}, {255, 16, false, "FF"},
      {-1, 8, true, "177777"},  {8, 8, false, "10"},         {42, 10, false, "42"},
      {42, 0, false, "42"},     {5, -10, false, " 5"},       {-5, -10, false, "-5"},
      {-2147483647 - 1, 10, false, "-2147483648"},
  };
  for (const IntegerTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    BiString text = IntegerToText(c.value, c.form, c.sixteenBit);
    EXPECT_EQ(Text(text), c.text);
    EXPECT_TRUE(text.length & BiStringTemporary);
    FreeString(text.text, text.length);
  }
}

TEST_F(EvalSupport, NumberTextOfTypedValuesAndVariants) {
  // The same value -1 in two widths: the type passed along decides between FFFF and FFFFFFFF.
  int16_t integer = -1;
  int32_t longValue = -1;
  double dbl = 2.5;
  VARIANT error{};
  error.vt = VT_ERROR;
  error.scode = 5;
  VARIANT small{};
  small.vt = VT_I4;
  small.lVal = 65534;
  // A Date Variant gives its date text, as every conversion of one to text.
  VARIANT date{};
  date.vt = VT_DATE;
  // The whole part counts days and the fraction is the time, so .5 is noon. In hexadecimal the
  // result comes from the number instead of the date text: 45356 is B12C.
  date.date = 45356.5;
  VARIANT dateForHex = date;
  struct Case {
    int32_t type;
    void* value;
    int32_t form;
    const char* text;
  } cases[] = {
      {kTypeInteger, &integer, 16, "FFFF"}, {kTypeLong, &longValue, 16, "FFFFFFFF"},
      {kTypeVariant, &small, 16, "FFFE"},   {kTypeVariant, &error, 0, "Error 5"},
      {kTypeDouble, &dbl, -10, " 2.5"},     {kTypeInteger, &integer, -10, "-1"},
      {kTypeVariant, &date, 0, "03/05/2024 12:00:00 PM"}, {kTypeVariant, &dateForHex, 16, "B12C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BiString text = NumberToText(c.type, c.value, c.form);
    EXPECT_EQ(Text(text), c.text);
    FreeString(text.text, text.length);
  }
}

TEST_F(EvalSupport, StringComparisonFollowsCompareText) {
  // Static so that the hook below can read it without a capture; a lambda that captures would not
  // convert to a plain function pointer.
  static bool compareText;
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  [] { return compareText; });
  char upper[] = "ABC";
  char lower[] = "abc";
  char shorter[] = "ab";
  compareText = false;
  // By bytes "A" (65) sorts before "a" (97), and a text sorts after its own prefix. With
  // compareText on, the same two spellings are equal.
  EXPECT_LT(CompareStrings(upper, 3, lower, 3), 0);
  EXPECT_GT(CompareStrings(lower, 3, shorter, 2), 0);
  compareText = true;
  EXPECT_EQ(CompareStrings(upper, 3, lower, 3), 0);
  BiString temporary = TemporaryStringOf("ABD");
  EXPECT_GT(CompareStrings(temporary.text, temporary.length, lower, 3), 0);  // freed
  // The hooks are global, so the last one is set back to a fixed false instead of the variable
  // this test has left true.
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  [] { return false; });
}

TEST_F(EvalSupport, TypeNamesOfVariants) {
  VARIANT integerArray{};
  integerArray.vt = VT_ARRAY | VT_I2;
  VARIANT integer{};
  integer.vt = VT_I2;
  ObjectRef nothing{};
  VARIANT object{};
  object.vt = VT_OBJECTREF;
  object.byref = &nothing;
  // Two uses, so that the one TypeName drops leaves 1 and does not bring this stack object down to
  // zero. Copying the VARIANT into cases is a plain copy and adds no use.
  nothing.count = 2;
  struct Case {
    VARIANT value;
    const char* name;
  } cases[] = {{integerArray, "Integer()"}, {integerArray, "Integer()"}, {integer, "Integer"},
               {object, "Nothing"}};
  for (const Case& c : cases) {
    // An array is named from its vt alone, as parray is null here, and an object reference with no
    // instance is "Nothing".
    BiString name = ZbiBuiltIn_TypeName(c.value);
    EXPECT_EQ(Text(name), c.name);
    FreeString(name.text, name.length);
  }
  EXPECT_EQ(nothing.count, 1u);  // the Variant's use was dropped
}

TEST_F(EvalSupport, StringStoresCopyOrAdopt) {
  // The same call has two outcomes, chosen by the temporary flag in the length: without it the
  // text is copied, with it the buffer itself changes owner.
  BiString target{SharedEmptyText(), 0, 0};
  char text[] = "copied";
  StoreString(&target, text, 6);
  EXPECT_NE(target.text, text);
  EXPECT_EQ(Text(target), "copied");
  BiString temporary = TemporaryStringOf("adopted");
  StoreString(&target, temporary.text, temporary.length);
  EXPECT_EQ(target.text, temporary.text);
  // Compared without the mask: exactly 7 shows that the flag is gone, so the stored String no
  // longer counts as temporary.
  EXPECT_EQ(target.length, 7u);
  FreeString(target.text, target.length);

  // Zero bytes in a fixed-length String read as blanks.
  char zeros[3] = {0, 0, 0};
  BiString blanks = FixedToString(zeros, 3);
  EXPECT_EQ(Text(blanks), "   ");
  FreeString(blanks.text, blanks.length);
  char fixed[5];
  BiString ab = TemporaryStringOf("ab");
  StoreFixedString(fixed, 5, ab.text, ab.length);
  EXPECT_EQ(std::string(fixed, 5), "ab   ");
  char longer[] = "longer text";
  StoreFixedString(fixed, 5, longer, 11);
  EXPECT_EQ(std::string(fixed, 5), "longe");
}

// A text too long for a fixed-length String keeps the whole characters that
// fit, blank-filled; no character is cut in two. In a single-byte page every
// byte is a character.
TEST(FixedStringStore, KeepsWholeCharactersOfEachPage) {
  RestoreEngineLocale restore;
  struct Case {
    const TestLocale* locale;
    std::string text;
    int32_t length;
    std::string stored;
  };
  // In the first case Z, o, the two-byte letter and the blank take 5 of 6 bytes; the next letter
  // needs two, so a blank fills the last. A three-byte character in 2 bytes leaves blanks alone.
  // In Latin-1 the same kind of cut keeps the lone byte C3.
  const Case cases[] = {
      {&Utf8Locale, "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", 6, "Zo\xC3\xAB  "},
      {&Utf8Locale, "a\xC3\xA9\xC3\xA9\xC3\xA9", 6, "a\xC3\xA9\xC3\xA9 "},
      {&Utf8Locale, "\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC "},
      {&Utf8Locale, "\xE2\x82\xAC\xE2\x82\xAC", 2, "  "},
      {&Utf8Locale, "a\xC3\xA9", 3, "a\xC3\xA9"},
      {&GbkLocale, "a\xC4\xE3\xBA\xC3", 4, "a\xC4\xE3 "},
      {&GbkLocale, "\xC4\xE3\xBA\xC3", 3, "\xC4\xE3 "},
      {&Latin1Locale, "a\xC3\xA9\xC3\xA9", 4, "a\xC3\xA9\xC3"},
  };
  for (const Case& c : cases) {
    // A locale the system cannot provide is passed over, so its cases are not checked there.
    if (!SelectTestLocale(*c.locale)) continue;
    // Filled with x so that a byte the store fails to write shows up in the comparison.
    std::string buffer(static_cast<size_t>(c.length), 'x');
    std::string text = c.text;
    StoreFixedString(buffer.data(), c.length, text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(buffer, c.stored) << c.locale->label << " " << c.text;
  }
}

// Setting returns the previous value and keeps any nonzero setting as 1: 5 reads back as 1, then 0
// returns that 1 and reads back as 0. The value found at the start is put back, since the setting
// outlasts the test.
TEST_F(EvalSupport, ExitOnEndQueriesWithMinusOne) {
  int32_t before = SetExitOnEnd(-1);
  EXPECT_EQ(SetExitOnEnd(5), before);
  EXPECT_EQ(SetExitOnEnd(-1), 1);
  EXPECT_EQ(SetExitOnEnd(0), 1);
  EXPECT_EQ(SetExitOnEnd(-1), 0);
  SetExitOnEnd(before);
}

}  // namespace
