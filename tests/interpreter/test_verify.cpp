/*
 * Assembles small code blocks, hands them to VerifyProcedureCode and expects the sound block to
 * pass and each damaged copy to be refused with a reason. A fixture's SetUp creates the symbols,
 * emits the block and records the code index of the instructions of interest; the Damage entries
 * then overwrite words at fixed distances from those indices. The array and record fixtures run
 * their base's SetUp first to keep its symbols, then put their own block in its place. A test that
 * the undamaged block passes accompanies each list, so that a refusal can be put down to the
 * damage.
 */
#include <functional>
#include <span>
#include <vector>

#include "symbols/biverify.h"
#include "symbols/callkinds.h"
#include "tests/interpreter/evalloop_fixture.h"

// The load-time check of code blocks: a sound block passes; each damage an
// object file can bring is refused before the block can run.

namespace {

// The inputs of MakeCodeBlock, held by value so that a copy can be damaged while the original
// stays intact.
struct Block {
  std::vector<int32_t> words;
  std::vector<LineRecord> lines;
  // The depth recorded with the block, which its code must not exceed. Lowering it to 2 is one of
  // the damages: the three Longs pushed before the For test already need more.
  int32_t stackDepth = 8;
};

// The name appears in the failure trace. The function changes the block in place and reads the
// fixture's indices when it runs, so SetUp must have filled them by then.
struct Damage {
  const char* name;
  std::function<void(Block&)> apply;
};

class Verify : public EvalLoopTest {
protected:
  // Main(n As Long): a sample of every kind of operand the check looks at.
  void SetUp() override {
    EvalLoopTest::SetUp();
    main = Procedure("Main");
    // The last argument tells whether the parameter is by reference. Three slots of different
    // kinds let the damages aim one Long load at a Long, a Double and an address.
    parameter = Parameter(main, kTypeLong, false);
    wide = Parameter(main, kTypeDouble, false);
    reference = Parameter(main, kTypeLong, true);
    callee = Procedure("Callee");
    // Gives the fixture's own moduleVariable an object number, by which code words can name it;
    // TearDown has to take that number back.
    storage = ObjectNumber(&moduleVariable, kObjectStorage, true);
    // Counter describes what lies at the storage: one Long of 4 bytes, aligned to 4. The damages
    // measure against it, with member offset 8 past the value and offset 2 misaligned.
    BiSymbol* owner = Keep(NewSymbol("Counter", kSymbolVariable));
    owner->typeCode = kTypeLong;
    owner->size = sizeof(int32_t);
    owner->storageClass = kStorageModule;
    owner->kindWords.variable.storage = &moduleVariable;
    owner->kindWords.variable.storageNumber = storage;
    SymbolObjectNumber(owner);

    // Main's object number goes into the header at the front of the code, which the check compares
    // with the procedure it is given; the damage to word 2 puts Callee's number there instead.
    PcodeAssembler code(main->objectNumber);
    // Both labels are used before their place is known and are bound at the end of the block.
    AsmLabel end = code.NewLabel();
    AsmLabel sub = code.NewLabel();
    // Each Line call starts a line record. The damages move the codeIndex of the second one, so
    // there must be at least two.
    code.Line(10);
    code.Emit(kOpLineLabel, {10});
    // Must stay directly before the built-in call: one damage rewrites the two words at builtIn -
    // 2 and builtIn - 1 as a frame load of the same length.
    code.Emit(kOpConstantLong, {1});
    // Here is read before the Emit, so an index names the opcode word and the operands follow at
    // +1, +2 and so on. The other indices are taken the same way.
    builtIn = code.Here();
    code.Emit(kOpCallBuiltIn, {static_cast<int32_t>(BuiltInSlot::ErrStatement)});
    code.Emit(kOpConstantInteger, {1});
    jump = code.Here();
    // The jump to end and the path that falls through must arrive with the same stack depth.
    // Redirected to forTest, the jump would lack the three Longs that the fall-through path has
    // pushed, and the block is refused.
    code.Emit(kOpJumpIfFalseInteger, {end});
    code.Line(20);
    line2 = code.Here();
    gosub = code.Here();
    // The second operand is a marker that must be 16; a damage sets it to 17.
    code.Emit(kOpGoSub, {sub, 16});
    code.Emit(kOpConstantInteger, {1});
    onGoTo = code.Here();
    // The count comes first and then that many labels, so the first label is at onGoTo + 2. A
    // count of 100000 would reach beyond the block.
    code.Emit(kOpOnGoTo, {2, end, end});
    load = code.Here();
    code.Emit(kOpLoadFrameLong, {Offset(parameter)});
    loadModule = code.Here();
    // The storage's object number is at +1 and the member offset within it at +2.
    code.Emit(kOpLoadModuleLong, {storage, 0});
    call = code.Here();
    // No arguments, then the object number of the procedure, which the damages replace at call +
    // 2.
    code.Emit(kOpCallProcedure, {0, callee->objectNumber});
    variant = code.Here();
    // The type word comes first and the value 7 third. The damages change the type to a handle or
    // an array, whose value word would be taken as a pointer.
    code.Emit(kOpConstantVariant, {VT_I4, 0, 7, 0});
    code.Emit(kOpDiscard, {kTypeVariant});
    object = code.Here();
    // Zero is the constant an Object may have here; a damage puts 0x1000 in its place, which would
    // be used as an address.
    code.Emit(kOpConstantObject, {0});
    code.Emit(kOpDiscard, {kTypeObject});
    // Takes off the two Longs that load and loadModule left beneath the Variant and the Object, so
    // that the depth is balanced before the paths meet at end.
    code.Emit(kOpDiscard, {kTypeLong}).Emit(kOpDiscard, {kTypeLong});
    code.Emit(kOpAddressFrame, {Offset(parameter)});
    convert = code.Here();
    // The type behind the address comes first, the by-reference type wanted second; the damages
    // alter each in turn.
    code.Emit(kOpConvertReference, {kTypeLong, kTypeVariant | kTypeByRef});
    code.Emit(kOpDiscard, {kTypeAddress});
    // The For test works on these three values, which must be of the type its first operand names.
    code.Emit(kOpConstantLong, {1}).Emit(kOpConstantLong, {1}).Emit(kOpConstantLong, {1});
    forTest = code.Here();
    code.Emit(kOpForTest, {kTypeLong, end});
    code.Bind(end);
    code.Emit(kOpReturn);
    // Placed after the return, so the subroutine is entered by the GoSub alone.
    code.Bind(sub);
    code.Emit(kOpGoSubReturn);
    // Taken after both labels are bound, so the words hold the final jump targets.
    sound.words = code.Words();
    sound.lines = code.Lines();
  }

  void TearDown() override {
    // The number refers to a member of this fixture, so it must be given up before the fixture is
    // destroyed.
    ClearObject(storage);
    EvalLoopTest::TearDown();
  }

  // Builds a code block from the given parts, hangs it on Main just for the check and takes it off
  // again. Main's frame and parameters stay as SetUp made them, so the block alone decides the
  // result. The failure may be null when the caller wants no reason.
  bool Passes(const Block& block, CodeCheckFailure* failure = nullptr) {
    CodeBlock* code = PcodeAssembler::MakeCodeBlock(block.words, block.lines, block.stackDepth);
    main->kindWords.procedure.code = code;
    // The result is kept in a variable because the check needs the block, which is freed on the
    // next line.
    bool passes = VerifyProcedureCode(main, failure);
    PcodeAssembler::FreeCodeBlock(code);
    // Main must not keep a pointer to the freed block, as later calls and the teardown still use
    // the symbol.
    main->kindWords.procedure.code = nullptr;
    return passes;
  }

  // Each damage, made to the sound block alone, makes the check refuse it
  // with a reason.
  void ExpectRefused(std::span<const Damage> damages) {
    for (const Damage& damage : damages) {
      // Adds the name to each failure message of this round, which would otherwise not tell which
      // entry was accepted.
      SCOPED_TRACE(damage.name);
      // A fresh copy for each entry, so that damages don't add up and hide one another.
      Block block = sound;
      damage.apply(block);
      // Starts out zeroed, so a problem that is not null afterwards was set by this very check.
      CodeCheckFailure failure{};
      EXPECT_FALSE(Passes(block, &failure));
      EXPECT_NE(failure.problem, nullptr);
    }
  }

  BiSymbol* main = nullptr;
  BiSymbol* parameter = nullptr;
  BiSymbol* wide = nullptr;       // a Double, 8-aligned
  BiSymbol* reference = nullptr;  // a by-reference Long: its slot holds an address
  BiSymbol* callee = nullptr;
  // Lives as long as the fixture, as the storage number and Counter both hold its address.
  int64_t moduleVariable = 0;
  int32_t storage = 0;
  // Code indices of opcode words in sound, valid for the block of this fixture's SetUp.
  int32_t builtIn = 0, jump = 0, line2 = 0, gosub = 0, onGoTo = 0, load = 0, loadModule = 0,
          call = 0, variant = 0, object = 0, convert = 0, forTest = 0;
  Block sound;
};

TEST_F(Verify, SoundBlockPasses) {
  CodeCheckFailure failure{};
  // The message is built only when the expectation fails, so problem is not streamed while it is
  // null.
  EXPECT_TRUE(Passes(sound, &failure)) << failure.problem << " at " << failure.index;
}

TEST_F(Verify, DamagedBlocksAreRefused) {
  // A Long load at frameSize - 2 starts inside the frame but its 4 bytes end 2 past it, so
  // checking the start alone would not be enough.
  const int32_t frameSize = static_cast<int32_t>(main->kindWords.procedure.frameSize);
  // Most entries keep the instruction lengths, so the rest of the block still decodes and the
  // refusal concerns the altered word. Offset(wide) + 4, for example, is aligned for a Long and
  // lies within the frame, so it takes the slot's own type to refuse it. Storing at load has the
  // same operand as the load but pops a value that was never pushed.
  const Damage damages[] = {
      {"no opcode", [&](Block& b) { b.words[jump] = 28; }},
      {"breakpoint in an image", [&](Block& b) { b.words[jump] = kOpBreakpoint; }},
      {"truncated last operand", [&](Block& b) { b.words.push_back(kOpJump); }},
      {"runs past its end", [&](Block& b) { b.words.push_back(kOpNop); }},
      {"jump past the block", [&](Block& b) { b.words[jump + 1] = 10000; }},
      {"negative jump", [&](Block& b) { b.words[jump + 1] = -4; }},
      {"jump into an operand", [&](Block& b) { b.words[jump + 1] = builtIn + 1; }},
      {"On GoTo label into an operand", [&](Block& b) { b.words[onGoTo + 2] = gosub + 1; }},
      {"On GoTo count past the block", [&](Block& b) { b.words[onGoTo + 1] = 100000; }},
      {"GoSub marker not 16", [&](Block& b) { b.words[gosub + 2] = 17; }},
      {"header of another procedure", [&](Block& b) { b.words[2] = callee->objectNumber; }},
      {"header link into an operand", [&](Block& b) { b.words[1] = 2; }},
      {"call of an unknown object", [&](Block& b) { b.words[call + 2] = 99999; }},
      {"call of module storage", [&](Block& b) { b.words[call + 2] = storage; }},
      {"storage that is a procedure", [&](Block& b) { b.words[loadModule + 1] = main->objectNumber; }},
      {"negative member offset", [&](Block& b) { b.words[loadModule + 2] = -8; }},
      {"member offset past its storage", [&](Block& b) { b.words[loadModule + 2] = 8; }},
      {"misaligned member offset", [&](Block& b) { b.words[loadModule + 2] = 2; }},
      {"member offset past every value", [&](Block& b) { b.words[loadModule + 2] = 0x7ff00000; }},
      {"frame offset past the frame", [&](Block& b) { b.words[load + 1] = frameSize - 2; }},
      {"negative frame offset", [&](Block& b) { b.words[load + 1] = -4; }},
      {"misaligned frame offset", [&](Block& b) { b.words[load + 1] = Offset(parameter) + 1; }},
      {"Long load of a Double slot", [&](Block& b) { b.words[load + 1] = Offset(wide); }},
      {"Long load inside a Double slot", [&](Block& b) { b.words[load + 1] = Offset(wide) + 4; }},
      {"value load of a by-reference slot",
       [&](Block& b) { b.words[load + 1] = Offset(reference); }},
      {"Integer load of a Long slot", [&](Block& b) { b.words[load] = kOpLoadFrameInteger; }},
      {"unknown built-in slot", [&](Block& b) { b.words[builtIn + 1] = 500; }},
      {"Variant constant holding a handle", [&](Block& b) { b.words[variant + 1] = VT_DISPATCH; }},
      {"Variant constant holding an array", [&](Block& b) { b.words[variant + 1] = VT_ARRAY | VT_I4; }},
      {"Object constant holding an address", [&](Block& b) { b.words[object + 1] = 0x1000; }},
      {"write-back to a Long", [&](Block& b) { b.words[convert + 2] = kTypeLong; }},
      {"conversion read as a String from a Long", [&](Block& b) { b.words[convert + 1] = kTypeString; }},
      {"For test of Strings", [&](Block& b) { b.words[forTest + 1] = kTypeString; }},
      {"type word out of the set", [&](Block& b) { b.words[forTest + 1] = 99; }},
      {"line record at an operand", [&](Block& b) { b.lines[1].codeIndex = gosub + 1; }},
      {"line records out of order", [&](Block& b) { b.lines[1].codeIndex = 0; }},
      {"line record with a saved opcode", [&](Block& b) { b.lines[0].savedOpcode = 5; }},
      {"negative stack depth", [&](Block& b) { b.stackDepth = -1; }},
      {"stack depth past the limit", [&](Block& b) { b.stackDepth = kValueStackLimit; }},
      {"no header", [&](Block& b) { b.words.resize(2); }},
      {"store where a load was: the stack underflows",
       [&](Block& b) { b.words[load] = kOpStoreFrameLong; }},
      {"the stack passes the recorded depth", [&](Block& b) { b.stackDepth = 2; }},
      {"paths meet with other depths", [&](Block& b) { b.words[jump + 1] = forTest; }},
      {"counted built-in without a constant count",
       [&](Block& b) {
         // The load has the length and the result type of the constant it replaces. What is lost
         // is a count known before the block runs, which Choose needs to tell how many values it
         // takes.
         b.words[builtIn - 2] = kOpLoadFrameLong;
         b.words[builtIn - 1] = Offset(parameter);
         b.words[builtIn + 1] = static_cast<int32_t>(BuiltInSlot::Choose);
       }},
  };
  ExpectRefused(damages);
}

// Array elements and by-reference arguments: a cell that holds a value is
// never taken as an address (or the reverse), and an element instruction
// reaches a value of its own type in the element. Main has a local array
// a(1 To 3) As Integer; Sink takes a Long by reference.
class VerifyElements : public Verify {
protected:
  // Adds the array and Sink to the symbols of Verify, then builds a block that takes, converts,
  // stores and loads elements.
  void SetUp() override {
    Verify::SetUp();
    array = Keep(NewSymbol("a", kSymbolVariable));
    array->typeCode = kTypeArray;
    BiSymbol* integer = Keep(NewSymbol("Integer", kSymbolType));
    integer->typeCode = kTypeInteger;
    integer->size = sizeof(int16_t);
    array->typeSymbol = integer;
    // Three elements of 2 bytes each, 6 in all. Size and type are set before the slot is allocated
    // for them.
    array->size = 3 * sizeof(int16_t);
    array->storageClass = kStorageFrame;
    array->flags = kFlagDefined;
    AllocateFrameSlot(array, main, false, false);
    sink = Procedure("Sink");
    // Sink's parameter is a by-reference Integer, so its argument must be the address of an
    // Integer, which the element address below supplies.
    Parameter(sink, kTypeInteger, true);

    PcodeAssembler code(main->objectNumber);
    code.Emit(kOpConstantInteger, {1});
    element = code.Here();
    // The element type is at +1, the array's frame offset at +3 and the member offset at +4.
    // kOpLoadElement takes the same operands, so a damage can swap the opcode alone and turn an
    // address into a value.
    code.Emit(kOpElementAddress, {kTypeInteger, 0, Offset(array), 0, 1});
    code.Emit(kOpCallProcedure, {1, sink->objectNumber});
    code.Emit(kOpConstantInteger, {1});
    toVariant = code.Here();
    code.Emit(kOpElementAddress, {kTypeInteger, 0, Offset(array), 0, 1});
    code.Emit(kOpConvertElementReference, {kTypeInteger, kTypeVariant | kTypeByRef});
    code.Emit(kOpDiscard, {kTypeAddress});
    // The value to store lies beneath the index. With two words per constant, the value's
    // instruction begins at store - 4, where a damage replaces it with an address.
    code.Emit(kOpConstantInteger, {5});
    code.Emit(kOpConstantInteger, {2});
    store = code.Here();
    code.Emit(kOpStoreElement, {kTypeInteger, 0, Offset(array), 0, 1});
    code.Emit(kOpConstantInteger, {2});
    // Reuses the member inherited from Verify, which from now on refers to this block.
    load = code.Here();
    code.Emit(kOpLoadElement, {kTypeInteger, 0, Offset(array), 0, 1});
    code.Emit(kOpDiscard, {kTypeInteger});
    code.Emit(kOpReturn);
    // Replaces the block of Verify. Inherited indices not set again, such as jump or forTest,
    // still belong to the old block and must not be used in damages to this one.
    sound = {code.Words(), code.Lines(), 8};
  }

  BiSymbol* array = nullptr;
  BiSymbol* sink = nullptr;
  int32_t element = 0, toVariant = 0, store = 0;
};

TEST_F(VerifyElements, SoundBlockPasses) {
  CodeCheckFailure failure{};
  EXPECT_TRUE(Passes(sound, &failure)) << failure.problem << " at " << failure.index;
}

TEST_F(VerifyElements, ValuesAndAddressesAndElementTypesMustFit) {
  // An Integer element has 2 bytes, so member offset 0 is the one that fits: at 1 the value would
  // run into the next element, and at 2 it would lie wholly outside this one.
  const Damage damages[] = {
      {"element value for a by-reference argument",
       [&](Block& b) { b.words[element] = kOpLoadElement; }},
      {"element value written back as a reference",
       [&](Block& b) { b.words[toVariant] = kOpLoadElement; }},
      {"element address stored as an Integer",
       [&](Block& b) {
         b.words[store - 4] = kOpAddressFrame;
         b.words[store - 3] = Offset(array);
       }},
      {"String load of an Integer element",
       [&](Block& b) { b.words[load + 1] = kTypeString; }},
      {"member offset inside an element", [&](Block& b) { b.words[load + 4] = 1; }},
      {"member offset past the element", [&](Block& b) { b.words[store + 4] = 2; }},
  };
  ExpectRefused(damages);
}

// Whole arrays passed to a Declare'd routine: the call reads the array's
// data through the descriptor whose address the argument cell holds, so
// that address must lead to one: a dynamic array's own, or one made over
// the storage of the fixed-size array it names. Main has the dynamic array
// a() As Integer and the fixed-size array f(1 To 4) As Long.
class VerifyArrayArguments : public VerifyElements {
protected:
  // Keeps the array of VerifyElements as the dynamic one and adds a fixed-size array and a
  // Declare'd routine to pass them to.
  void SetUp() override {
    VerifyElements::SetUp();
    fixed = Keep(NewSymbol("f", kSymbolVariable));
    fixed->typeCode = kTypeArray;
    fixed->typeSymbol = Keep(NewSymbol("Long", kSymbolType));
    fixed->typeSymbol->typeCode = kTypeLong;
    fixed->typeSymbol->size = sizeof(int32_t);
    // Four Longs of 4 bytes, 16 in all, held in the frame slot itself.
    fixed->size = 4 * sizeof(int32_t);
    fixed->storageClass = kStorageFrame;
    // kFlagArrayInPlace sets the two arrays apart: f has its elements in the slot, while a lacks
    // the flag and its slot leads to a descriptor.
    fixed->flags = kFlagDefined | kFlagArrayInPlace;
    AllocateFrameSlot(fixed, main, false, false);
    // Gives both arrays object numbers, as code words name an array by number. SetUp here uses
    // f's, and a's serves a damage and the ReDim of the derived fixture.
    SymbolObjectNumber(fixed);
    SymbolObjectNumber(array);
    routine = Keep(NewSymbol("Native", kSymbolRoutine));
    routine->typeCode = kTypeNone;
    SymbolObjectNumber(routine);

    PcodeAssembler code(main->objectNumber);
    dynamicArgument = code.Here();
    // For the dynamic array the slot's address is already that of a descriptor, so it is passed as
    // it is.
    code.Emit(kOpAddressFrame, {Offset(array)});
    code.Emit(kOpGeneralCall, {1, kCallDeclared, routine->objectNumber, kArrayDescriptorArgument,
                               kTypeNone, 0});
    fixedArgument = code.Here();
    code.Emit(kOpAddressFrame, {Offset(fixed)});
    wrap = code.Here();
    // Turns the address of f's storage into that of a descriptor made over it. The array it names
    // must be the one whose address lies on the stack.
    code.Emit(kOpArrayReference, {fixed->objectNumber});
    code.Emit(kOpGeneralCall, {1, kCallDeclared, routine->objectNumber, kArrayDescriptorArgument,
                               kTypeNone, 0});
    code.Emit(kOpReturn);
    sound = {code.Words(), code.Lines(), 8};
  }

  BiSymbol* fixed = nullptr;
  BiSymbol* routine = nullptr;
  int32_t dynamicArgument = 0, fixedArgument = 0, wrap = 0;
};

TEST_F(VerifyArrayArguments, SoundBlockPasses) {
  CodeCheckFailure failure{};
  EXPECT_TRUE(Passes(sound, &failure)) << failure.problem << " at " << failure.index;
}

TEST_F(VerifyArrayArguments, TheArgumentMustLeadToAnArraysDescriptor) {
  // The wrap entry overwrites both the opcode and its operand with kOpNop, so the following call
  // stays in place and receives the bare storage address. The last entry keeps the address of f
  // but names a, so both are real arrays and only their disagreement is left to refuse.
  const Damage damages[] = {
      {"a number for the array",
       [&](Block& b) { b.words[dynamicArgument] = kOpConstantLong; }},
      {"the address of a Long for the array",
       [&](Block& b) { b.words[dynamicArgument + 1] = Offset(parameter); }},
      {"a fixed-size array's storage without a descriptor",
       [&](Block& b) { b.words[wrap] = b.words[wrap + 1] = kOpNop; }},
      {"a descriptor made over a Long",
       [&](Block& b) { b.words[fixedArgument + 1] = Offset(parameter); }},
      {"a descriptor made over another array's storage",
       [&](Block& b) { b.words[wrap + 1] = array->objectNumber; }},
  };
  ExpectRefused(damages);
}

// ReDim and Erase make and clear the elements of the array they name, as
// values of its element type at its element size, in the array whose
// address they take: the name, the size and the address must agree. Main
// ReDims a(1 To 3) As Integer and Erases f(1 To 4) As Long.
class VerifyArrayStatements : public VerifyArrayArguments {
protected:
  void SetUp() override {
    VerifyArrayArguments::SetUp();
    PcodeAssembler code(main->objectNumber);
    // The bounds of the one dimension, 3 and then 1, for a(1 To 3).
    code.Emit(kOpConstantInteger, {3}).Emit(kOpConstantInteger, {1});
    redimAddress = code.Here();
    code.Emit(kOpAddressFrame, {Offset(array)});
    redim = code.Here();
    // The array's number is at +1, the element size at +3 and the number of dimensions at +4; the
    // damages alter these words.
    code.Emit(kOpReDim, {array->objectNumber, 0, sizeof(int16_t), 1});
    eraseAddress = code.Here();
    // Erase takes the address of the fixed-size array's storage directly, with no descriptor made
    // over it.
    code.Emit(kOpAddressFrame, {Offset(fixed)});
    erase = code.Here();
    code.Emit(kOpErase, {fixed->objectNumber, 0});
    code.Emit(kOpReturn);
    sound = {code.Words(), code.Lines(), 8};
  }

  int32_t redimAddress = 0, redim = 0, eraseAddress = 0, erase = 0;
};

TEST_F(VerifyArrayStatements, SoundBlockPasses) {
  CodeCheckFailure failure{};
  EXPECT_TRUE(Passes(sound, &failure)) << failure.problem << " at " << failure.index;
}

TEST_F(VerifyArrayStatements, NameSizeAndAddressMustAgree) {
  // The right element size is 2. The entries try 1 and 4 as too small and too large, 3 as off the
  // 2-byte alignment, and 65536 as the first value that needs more than 16 bits.
  const Damage damages[] = {
      {"ReDim of 64 dimensions", [&](Block& b) { b.words[redim + 4] = 64; }},
      {"ReDim element size past 16 bits", [&](Block& b) { b.words[redim + 3] = 65536; }},
      {"ReDim element size off the element's alignment", [&](Block& b) { b.words[redim + 3] = 3; }},
      {"ReDim element size smaller than the element", [&](Block& b) { b.words[redim + 3] = 1; }},
      {"ReDim element size larger than the element", [&](Block& b) { b.words[redim + 3] = 4; }},
      {"ReDim of a procedure", [&](Block& b) { b.words[redim + 1] = callee->objectNumber; }},
      {"ReDim of an array held in place",
       [&](Block& b) {
         b.words[redim + 1] = fixed->objectNumber;
         // Changed along with the name, so that the size suits f's Long elements and the refusal
         // does not rest on it.
         b.words[redim + 3] = sizeof(int32_t);
       }},
      {"ReDim through the address of a Long",
       [&](Block& b) { b.words[redimAddress + 1] = Offset(parameter); }},
      {"ReDim through the address of another array",
       [&](Block& b) { b.words[redimAddress + 1] = Offset(fixed); }},
      {"Erase of a procedure", [&](Block& b) { b.words[erase + 1] = callee->objectNumber; }},
      {"Erase through the address of a Long",
       [&](Block& b) { b.words[eraseAddress + 1] = Offset(parameter); }},
      {"Erase through the address of another array",
       [&](Block& b) { b.words[eraseAddress + 1] = Offset(array); }},
  };
  ExpectRefused(damages);
}

// Get and Put read and write the value their address leads to as their
// constant TypeCode tells: a number over its type's bytes, a fixed-length
// String over as many as their size word gives. Main puts its Long n and
// its local s As String * 3.
class VerifyRecordItems : public Verify {
protected:
  void SetUp() override {
    Verify::SetUp();
    // A fixed-length String of 3 bytes held in the frame. The symbol has the plain String type
    // with kFlagFixedString, while the Put below names it by the separate kTypeFixedString.
    text = Keep(NewSymbol("s", kSymbolVariable));
    text->typeCode = kTypeString;
    text->size = 3;
    text->storageClass = kStorageFrame;
    text->flags = kFlagDefined | kFlagFixedString;
    AllocateFrameSlot(text, main, false, false);
    PcodeAssembler code(main->objectNumber);
    // The size operand must equal the bytes of the type, here 4 for a Long.
    number = Put(code, kTypeLong, Offset(parameter), sizeof(int32_t));
    fixedText = Put(code, kTypeFixedString, Offset(text), 3);
    code.Emit(kOpReturn);
    sound = {code.Words(), code.Lines(), 8};
  }

  // Put #1, , the value at that frame offset, as the compiler makes it:
  // the size, the address, the TypeCode, no position, file 1. The code
  // index of its first word: the size at +1, the offset at +3, the
  // TypeCode at +5.
  static int32_t Put(PcodeAssembler& code, int32_t type, int32_t offset, int32_t size) {
    const int32_t at = code.Here();
    // Each value is pushed by one opcode and one operand, which is why the words that the damages
    // change lie at odd distances from the start.
    code.Emit(kOpConstantInt32, {size}).Emit(kOpAddressFrame, {offset});
    code.Emit(kOpConstantInteger, {type}).Emit(kOpConstantInt32, {0});
    code.Emit(kOpConstantLong, {0}).Emit(kOpConstantInteger, {1});
    code.Emit(kOpCallBuiltIn, {static_cast<int32_t>(BuiltInSlot::Put)});
    return at;
  }

  BiSymbol* text = nullptr;
  int32_t number = 0, fixedText = 0;
};

TEST_F(VerifyRecordItems, SoundBlockPasses) {
  CodeCheckFailure failure{};
  EXPECT_TRUE(Passes(sound, &failure)) << failure.problem << " at " << failure.index;
}

TEST_F(VerifyRecordItems, TypeSizeAndAddressMustAgree) {
  // 0x2000004 has 4, the right size, in its low 16 bits, so it is refused only if the whole word
  // is compared. The String over a Long asks for 3 bytes, which the Long's 4 would cover, so there
  // the type of the slot has to decide.
  const Damage damages[] = {
      {"a Long of 8 bytes", [&](Block& b) { b.words[number + 1] = 8; }},
      {"a Long of 33554436 bytes", [&](Block& b) { b.words[number + 1] = 0x2000004; }},
      {"a Long put as a Double",
       [&](Block& b) {
         // Size and type change together and agree with each other at 8 bytes; what remains wrong
         // is the address, which leads to a Long of 4.
         b.words[number + 1] = sizeof(double);
         b.words[number + 5] = kTypeDouble;
       }},
      {"a Long put as a fixed-length String",
       [&](Block& b) { b.words[number + 5] = kTypeFixedString; }},
      {"a Long put as an Object", [&](Block& b) { b.words[number + 5] = kTypeObject; }},
      {"a fixed-length String longer than its variable",
       [&](Block& b) { b.words[fixedText + 1] = 4; }},
      {"a fixed-length String of no length", [&](Block& b) { b.words[fixedText + 1] = 0; }},
      {"a fixed-length String over a Long",
       [&](Block& b) { b.words[fixedText + 3] = Offset(parameter); }},
  };
  ExpectRefused(damages);
}

// An expression procedure of a module has no frame: any frame offset in it
// is refused; one of a procedure runs on that procedure's frame.
TEST_F(Verify, ExpressionCodeIsCheckedAgainstTheFrameItBorrows) {
  BiSymbol* expression = Keep(NewSymbol("Expr", kSymbolCodeBlock));
  expression->module = module_;
  SymbolObjectNumber(expression);
  PcodeAssembler code(expression->objectNumber);
  // The offset is one in Main's frame, so the code makes sense only while it runs on that frame.
  // The expression ends with a Long of 4 bytes.
  code.Emit(kOpLoadFrameLong, {Offset(parameter)}).Emit(kOpEndExpression, {4, kTypeLong});
  SetCode(expression, code);
  // The same code is checked twice and just the parent changes, so the different results come from
  // the frame the parent provides: none for the module, Main's for the procedure.
  expression->parent = module_;
  EXPECT_FALSE(VerifyProcedureCode(expression, nullptr));
  expression->parent = main;
  EXPECT_TRUE(VerifyProcedureCode(expression, nullptr));
}

}  // namespace
