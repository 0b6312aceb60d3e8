/*
 * Runs a table of For loops through the p-code interpreter and compares the pass count, the error
 * and the last counter value with the expected ones. Each row's VARIANTs become slots holding
 * values of the counter's type, which go as arguments to a freshly assembled procedure. A row runs
 * with the counter in three places, and again with the step-1 opcodes when its step allows them.
 * Module storage and the referenced slot are read back directly, while a frame counter has to be
 * copied out by the p-code itself.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "interpreter/bievdata.h"
#include "tests/interpreter/evalloop_fixture.h"
#include "values/bivariant.h"

// For loops on hand-assembled p-code: the entry test (27) and every Next
// family (counter in the frame, in module storage or reached through an
// address; step 1 or a step held in the frame) for every counter type,
// with positive, negative and zero steps and counters that overflow.

namespace {

// A row whose loop ends by itself must need fewer passes than this, or an endless loop would look
// the same; the longest such row takes 4.
constexpr int16_t kPassCap = 5;  // the body leaves the loop after this many passes

VARIANT Num(VARTYPE vt, double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  switch (vt) {
    case VT_I2: v.iVal = static_cast<int16_t>(value); break;
    case VT_I4: v.lVal = static_cast<int32_t>(value); break;
    case VT_R4: v.fltVal = static_cast<float>(value); break;
    case VT_R8: v.dblVal = value; break;
    // Currency is a 64-bit integer in units of 1/10000. The product can land just beside a whole
    // number, so it is rounded: -0.0003 has to become -3, where truncation could give -2.
    case VT_CY: v.cyVal = std::llround(value * 10000); break;
    default: break;
  }
  return v;
}

// The default covers Double and Currency. Copying and comparing both rely on this size, so too
// small a result would leave part of a value unchecked.
int ValueSize(int32_t type) {
  switch (type) {
    case kTypeInteger: return 2;
    case kTypeLong:
    case kTypeSingle: return 4;
    case kTypeVariant: return 16;
    default: return 8;
  }
}

// A value of the counter's type, 16 bytes, aligned as a Variant.
union Slot {
  VARIANT variant;
  uint8_t bytes[16];
};

// Typed values sit where a VARIANT holds its value.
Slot SlotOf(int32_t type, const VARIANT& value) {
  Slot slot{};
  // iVal shares its address with lVal, fltVal, dblVal and cyVal, so copying from there suits each
  // typed counter: a Long 70000 is the four bytes found at that address.
  if (type == kTypeVariant)
    slot.variant = value;
  else
    std::memcpy(slot.bytes, &value.iVal, static_cast<size_t>(ValueSize(type)));
  return slot;
}

struct ForCase {
  const char* name;
  int32_t type;
  // In typed rows all three must carry the VARTYPE that matches the counter, because just the raw
  // bytes are copied; Variant rows may mix types.
  VARIANT start, limit, step;
  int16_t passes;  // times the body runs (kPassCap: the loop would not end)
  // When the loop runs past its limit this is the first value beyond it; after an overflow it is
  // the last value that still fitted.
  VARIANT final;   // the counter after the loop
  int32_t error;   // the run's error
};

VARIANT I(double v) { return Num(VT_I2, v); }
VARIANT L(double v) { return Num(VT_I4, v); }
VARIANT S(double v) { return Num(VT_R4, v); }
VARIANT D(double v) { return Num(VT_R8, v); }
VARIANT C(double v) { return Num(VT_CY, v); }
// Has to be defined before kCases, whose last row copies it: variables of one source file are
// initialised in the order of their definitions.
const VARIANT kEmpty = Num(VT_EMPTY, 0);

// "Integer up" visits 1, 3 and 5 and ends at 7. "Integer overflow up" visits 32766 and 32767, then
// fails with 6 and keeps 32767. A Variant Integer that outgrows its type ends as Long 32768 if
// that passes the limit 32767, but raises 6 if the limit is 40000 and the loop would go on. With
// step 0, Integer 6 to 5 ends at the first Next, whereas Variant 7 to 1 keeps looping. The Empty
// counter enters as 0 and fails at Next with 92.
const ForCase kCases[] = {
    {"Integer up", kTypeInteger, I(1), I(5), I(2), 3, I(7), 0},
    {"Integer step 1", kTypeInteger, I(1), I(3), I(1), 3, I(4), 0},
    {"Integer down", kTypeInteger, I(5), I(1), I(-2), 3, I(-1), 0},
    {"Integer zero step", kTypeInteger, I(1), I(5), I(0), kPassCap, I(1), 0},
    {"Integer zero step past the limit", kTypeInteger, I(6), I(5), I(0), 1, I(6), 0},
    {"Integer not entered", kTypeInteger, I(6), I(5), I(1), 0, I(6), 0},
    {"Integer overflow up", kTypeInteger, I(32766), I(32767), I(1), 2, I(32767), 6},
    {"Integer overflow down", kTypeInteger, I(-32767), I(-32768), I(-1), 2, I(-32768), 6},
    {"Long up", kTypeLong, L(-2), L(2), L(2), 3, L(4), 0},
    {"Long step 1", kTypeLong, L(70000), L(70002), L(1), 3, L(70003), 0},
    {"Long down", kTypeLong, L(100000), L(99998), L(-1), 3, L(99997), 0},
    {"Long zero step", kTypeLong, L(1), L(1), L(0), kPassCap, L(1), 0},
    {"Long overflow up", kTypeLong, L(2147483646), L(2147483647), L(1), 2, L(2147483647), 6},
    {"Long overflow down", kTypeLong, L(-2147483647), L(-2147483647.0 - 1), L(-1), 2,
     L(-2147483647.0 - 1), 6},
    {"Single up", kTypeSingle, S(0.5), S(2), S(0.5), 4, S(2.5), 0},
    {"Single down", kTypeSingle, S(1), S(0.25), S(-0.25), 4, S(0), 0},
    {"Single zero step", kTypeSingle, S(1), S(2), S(0), kPassCap, S(1), 0},
    {"Single overflow", kTypeSingle, S(3e38), S(3.4e38), S(2e38), 1, S(3e38), 6},
    {"Double up", kTypeDouble, D(0), D(0.75), D(0.25), 4, D(1), 0},
    {"Double down", kTypeDouble, D(2), D(-1), D(-1.5), 3, D(-2.5), 0},
    {"Double zero step", kTypeDouble, D(-1), D(-1), D(0), kPassCap, D(-1), 0},
    {"Double overflow", kTypeDouble, D(-1.7e308), D(-1.79e308), D(-1e308), 1, D(-1.7e308), 6},
    {"Currency up", kTypeCurrency, C(1.5), C(2.5), C(0.5), 3, C(3), 0},
    {"Currency down", kTypeCurrency, C(0), C(-0.0003), C(-0.0001), 4, C(-0.0004), 0},
    {"Currency zero step", kTypeCurrency, C(2), C(3), C(0), kPassCap, C(2), 0},
    {"Variant Integer up", kTypeVariant, I(1), I(3), I(1), 3, I(4), 0},
    {"Variant Integer ends as a Long", kTypeVariant, I(32766), I(32767), I(1), 2, L(32768), 0},
    {"Variant Integer overflow", kTypeVariant, I(32766), L(40000), I(1), 2, I(32767), 6},
    {"Variant Integer overflow down", kTypeVariant, I(-32767), I(-32768), I(-1), 2, L(-32769), 0},
    {"Variant Long overflow", kTypeVariant, L(2147483646), D(3e9), L(1), 2, L(2147483647), 6},
    {"Variant Long down", kTypeVariant, L(3), L(1), L(-1), 3, L(0), 0},
    {"Variant mixed step", kTypeVariant, I(1), I(2), D(0.5), 3, D(2.5), 0},
    {"Variant Double down", kTypeVariant, D(1), I(0), D(-0.5), 3, D(-0.5), 0},
    {"Variant Currency", kTypeVariant, C(1), C(1.5), C(0.25), 3, C(1.75), 0},
    {"Variant zero step", kTypeVariant, I(7), I(1), I(0), kPassCap, I(7), 0},
    {"Variant Empty counter", kTypeVariant, kEmpty, I(3), I(1), 1, kEmpty, 92},
};

// Where the Next family finds the counter.
enum class CounterAt { Frame, Module, Indirect };

class EvalFor : public EvalLoopTest {
protected:
  void SetUp() override {
    EvalLoopTest::SetUp();
    InstallDataInstructions();
  }

  void TearDown() override {
    for (int32_t number : storageNumbers_) ClearObject(number);
    EvalLoopTest::TearDown();
  }

  // The number stands for the caller's own block, not for a copy: RunLoop reads the module counter
  // back from it. The block must therefore outlive the run.
  int32_t Storage(void* block) {
    int32_t number = ObjectNumber(block, kObjectStorage, true);
    storageNumbers_.push_back(number);
    return number;
  }

  // Loads a frame value of the type (a Variant with its flag word).
  static void LoadFrame(PcodeAssembler& code, int32_t type, int32_t offset) {
    // An opcode is its family's base plus the type number, which is how one loop builder serves
    // all counter types.
    if (type == kTypeVariant)
      code.Emit(kOpFamilyLoadFrame + type, {offset, 1});
    else
      code.Emit(kOpFamilyLoadFrame + type, {offset});
  }

  // The loop: For counter = start To limit [Step step]; passes += 1; leave
  // after kPassCap passes; Next. Parameters: the counter (by reference for
  // the indirect families), limit, step, passes and the counter's final
  // value (frame families) by reference.
  void RunLoop(const ForCase& c, CounterAt where, bool stepped) {
    BiSymbol* main = Procedure("Main");
    const int32_t t = c.type;
    const bool indirect = where == CounterAt::Indirect;
    // The order of these five declarations must match the argument list given to Run below.
    int32_t counter = Offset(Parameter(main, t, indirect));
    int32_t limit = Offset(Parameter(main, t, false));
    int32_t step = Offset(Parameter(main, t, false));
    int32_t passes = Offset(Parameter(main, kTypeInteger, true));
    int32_t out = Offset(Parameter(main, t, true));
    Slot module = SlotOf(t, c.start);
    int32_t storage = Storage(&module);

    PcodeAssembler code(main->objectNumber);
    AsmLabel body = code.NewLabel();
    AsmLabel done = code.NewLabel();
    // The entry test takes its operands from the stack, so counter, limit and step are pushed in
    // exactly this order. A loop that is not entered jumps to done with passes still 0.
    switch (where) {
      case CounterAt::Frame: LoadFrame(code, t, counter); break;
      case CounterAt::Module:
        if (t == kTypeVariant)
          code.Emit(kOpFamilyLoadModule + t, {storage, 0, 1});
        else
          code.Emit(kOpFamilyLoadModule + t, {storage, 0});
        break;
      case CounterAt::Indirect:
        if (t == kTypeVariant)
          code.Emit(kOpFamilyLoadRef + t, {counter, 0, 1});
        else
          code.Emit(kOpFamilyLoadRef + t, {counter, 0});
        break;
    }
    LoadFrame(code, t, limit);
    LoadFrame(code, t, step);
    code.Emit(kOpForTest, {t, done});
    code.Bind(body);
    // Passes are counted in the caller's variable through the reference, so the count survives a
    // run that stops with an error.
    code.Emit(kOpLoadRefInteger, {passes, 0}).Emit(kOpAddImmediateInteger, {1});
    code.Emit(kOpStoreRefInteger, {passes, 0});
    // The cap is tested before Next, so a capped loop leaves with the counter as the last Next
    // left it: a zero step gives 5 passes and the start value.
    code.Emit(kOpLoadRefInteger, {passes, 0}).Emit(kOpConstantInteger, {kPassCap});
    code.Emit(kOpGreaterEqualInteger).Emit(kOpJumpIfTrueInteger, {done});
    switch (where) {
      case CounterAt::Frame:
        // The step-1 form has no step operand; the step parameter then serves the entry test
        // alone.
        if (stepped)
          code.Emit(kOpFamilyNextStepFrame + t, {counter, limit, step, body});
        else
          code.Emit(kOpFamilyNextFrame + t, {counter, limit, body});
        break;
      case CounterAt::Module:
        if (stepped)
          code.Emit(kOpFamilyNextStepModule + t, {storage, limit, step, body});
        else
          code.Emit(kOpFamilyNextModule + t, {storage, limit, body});
        break;
      case CounterAt::Indirect:
        // The indirect families name no counter in their operands, so its address is pushed right
        // before Next, inside the loop and thus again on each pass.
        code.Emit(kOpAddressRef, {counter, 0});
        if (stepped)
          code.Emit(kOpFamilyNextStepIndirect + t, {limit, step, body});
        else
          code.Emit(kOpFamilyNextIndirect + t, {limit, body});
        break;
    }
    code.Bind(done);
    // A frame counter is a by-value parameter the test cannot see from outside, so the p-code
    // stores it through the last reference before returning.
    if (where == CounterAt::Frame) {
      LoadFrame(code, t, counter);
      code.Emit(kOpFamilyStoreRef + t, {out, 0});
    }
    code.Emit(kOpReturn);
    SetCode(main, code);

    Slot byReference = SlotOf(t, c.start);
    Slot start = SlotOf(t, c.start), limitValue = SlotOf(t, c.limit), stepValue = SlotOf(t, c.step);
    Slot final{};
    int16_t passCount = 0;
    // Both slots hold the start value. An indirect run changes byReference in place, which is then
    // the slot to inspect.
    void* counterArgument = indirect ? static_cast<void*>(&byReference) : &start;
    EXPECT_EQ(Run(main, {counterArgument, &limitValue, &stepValue, &passCount, &final}), c.error);
    EXPECT_EQ(passCount, c.passes);
    Slot expected = SlotOf(t, c.final);
    const Slot* seen = where == CounterAt::Module ? &module : indirect ? &byReference : &final;
    // An error stops the run at Next, before the frame counter is copied out, so there is no final
    // value to compare in that case.
    bool finalKnown = where != CounterAt::Frame || c.error == 0;
    if (finalKnown) {
      if (t == kTypeVariant) {
        EXPECT_EQ(seen->variant.vt, expected.variant.vt);
        EXPECT_EQ(seen->variant.cyVal, expected.variant.cyVal);  // the value's 8 bytes
      } else {
        // The comparison is bit for bit. The fractional Single and Double rows that end normally
        // use steps such as 0.25 and 1.5, which binary floating point holds exactly, so no
        // rounding creeps into the sums.
        EXPECT_EQ(std::memcmp(seen->bytes, expected.bytes, static_cast<size_t>(ValueSize(t))), 0);
      }
    }
  }

private:
  std::vector<int32_t> storageNumbers_;
};

bool IsStepOne(const ForCase& c) {
  if (c.type != kTypeVariant && c.type != kTypeInteger && c.type != kTypeLong) return false;
  // A Variant row qualifies with an Integer 1 alone; "Variant Long overflow" steps by a Long 1 and
  // so runs just the stepped families.
  VARIANT one = Num(c.type == kTypeLong ? VT_I4 : VT_I2, 1);
  return c.step.vt == one.vt && c.step.lVal == one.lVal;
}

TEST_F(EvalFor, EveryNextFamilyStepsEveryCounterType) {
  for (const ForCase& c : kCases) {
    for (CounterAt where : {CounterAt::Frame, CounterAt::Module, CounterAt::Indirect}) {
      for (bool stepped : {true, false}) {
        if (!stepped && !IsStepOne(c)) continue;
        SCOPED_TRACE(testing::Message() << c.name << ", counter at " << static_cast<int>(where)
                                        << (stepped ? ", with step" : ", step 1"));
        RunLoop(c, where, stepped);
      }
    }
  }
}

// A Variant counter that turned into text in the body goes on through the
// Variant operators; a Null limit stops the loop with 13.
TEST_F(EvalFor, VariantCountersGoThroughTheOperatorTable) {
  // There is no entry test and no body: the label sits on the address push, so the procedure
  // starts with Next and repeats it until the limit is passed.
  BiSymbol* main = Procedure("Main");
  int32_t counter = Offset(Parameter(main, kTypeVariant, true));
  int32_t limit = Offset(Parameter(main, kTypeVariant, false));
  PcodeAssembler code(main->objectNumber);
  AsmLabel body = code.NewLabel();
  code.Bind(body);
  code.Emit(kOpAddressRef, {counter, 0}).Emit(kOpNextIndirectVariant, {limit, body});
  code.Emit(kOpReturn);
  SetCode(main, code);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"2");
  VARIANT three = Num(VT_I2, 3);
  EXPECT_EQ(Run(main, {&text, &three}), kRunFinished);
  EXPECT_EQ(text.vt, VT_I2);  // "2" + 1 is the Integer 3, then 4 passes the limit
  EXPECT_EQ(text.iVal, 4);
  ClearVariant(&text);

  // The procedure assembled above runs a second time with new arguments; its code holds no values
  // of its own.
  VARIANT one = Num(VT_I2, 1);
  VARIANT null = Num(VT_NULL, 0);
  EXPECT_EQ(Run(main, {&one, &null}), 13);
}

}  // namespace
