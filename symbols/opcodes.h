#pragma once
#include <cstdint>
#include <span>

#include "values/typecodes.h"

// The p-code instruction set (the list is opcodes.def). An instruction is an
// opcode word followed by its operand words, all 32-bit words of one code
// vector (see codeblock.h); a code index is a word position from 0.

enum Opcode : int32_t {
#define FAMILY(base, name) kOpFamily##name = base,
#define OP(number, name, ...) kOp##name = number,
#define OPT(family, type, ...) kOp##family##type = kOpFamily##family + kType##type,
#include "symbols/opcodes.def"
#undef FAMILY
#undef OP
#undef OPT
};

inline constexpr int32_t kOpcodeMax = 914;  // valid opcodes are 1 to this

// What one operand of an instruction is. Each takes one word unless said.
enum class OperandKind : uint8_t {
  LineNumber,     // value of a numeric line label
  EntryLink,      // code index of the next procedure entry marker, 0 for the last
  ObjectNumber,   // a symbol or other object in the object-number table; 0 none
  FrameOffset,    // byte offset in the current call frame
  StorageNumber,  // object number under which a module variable's storage is registered
  MemberOffset,   // byte offset inside a user-Type value (0 for a whole variable)
  Label,          // code index of a jump target
  ResumePoint,    // a label, or 0 to clear the frame's Resume Next point
  ErrorTarget,    // -2 Resume Next, -1 none (GoTo 0 / Resume), or a label
  TypeWord,       // a TypeCode (14 for a fixed-length String; 0x80, 0xC0 by reference)
  ValueSize,      // byte size of a value
  Flag,           // 0 or 1
  ElementSize,    // byte size of an array element
  DimensionCount,
  ArgumentCount,  // n argument cells; also the count of a later ArgumentTypes
  WriteBackCount,
  GoSubMarker,    // the word 16 a GoSub returns after
  Slot,           // built-in slot number (builtin_slots.h)
  // Present only after the slots whose shape takes an object number
  // (BuiltInSlotTakesObjectNumber): the symbol the routine needs.
  SlotTarget,
  FormClass,      // object number of a form-like class; present when the first operand is not 0
  // Property accessor selector, 1 Let, 2 Set, 0 Get; present only when the
  // preceding object number names a property (CodeQueries::isProperty).
  Accessor,
  LabelList,      // count n, then n labels (1 + n words)
  // How an array is found: 0 and a frame offset (in the frame), 1 and a
  // frame offset (through a reference in the frame), 2 and a storage number,
  // or 3 alone (the array's address is one more cell popped).
  Location,
  // A Location, or 4, a dimension count d and d constant bounds (2 + d words).
  BoundsLocation,
  SubscriptCount,  // n subscripts popped; also the count of a later DimensionPairs
  DimensionPairs,  // n pairs {lower bound, element count}: 2n words
  // Present when the first operand (the element type) is 14, the fixed
  // length, or 16, the user Type's object number.
  ElementExtra,
  ElementVariantFlag,  // a VariantFlag, present when the element type is 1
  // 0 when the read unwraps a Variant argument into an Object, otherwise 1.
  VariantFlag,
  FixedLength,        // byte length of a fixed-length String
  SourceFixedLength,  // a FixedLength, present when the first operand (source type) is 14
  Immediate,          // an Integer sign-extended to 32 bits, or a Long
  NumberFormat,       // 0 or 10 decimal, -10 with a leading blank, 8 octal, 16 hexadecimal
  // General call target: call kind k (symbols/callkinds.h) and its words:
  // k 0 runtime entry and procedure object numbers; k 1 a slot, and the
  // class object number when the slot's shape is New; k 2 object number;
  // k 3 flag and object number; k 4 object number; k 5 flag.
  CallTarget,
  ArgumentTypes,  // one TypeWord per argument, the last argument first
  // Inline constants (layouts in codeblock.h).
  IntegerConstant,
  Int32Constant,
  LongConstant,
  SingleConstant,
  DoubleConstant,    // two words
  CurrencyConstant,  // two words
  AddressConstant,
  StringConstant,    // length word and text
  VariantConstant,   // four words, and for a BSTR its length and text
  ObjectConstant,    // 0: Nothing (no other value; a code word never holds an address)
};

// How the operands change an instruction's pops and pushes.
enum class StackRule : uint8_t {
  Fixed,          // as given, plus one pop for a Location or BoundsLocation of mode 3
  BuiltIn,        // by the slot's calling shape (builtin_slots.h)
  GeneralCall,    // pops ArgumentCount cells; pushes 1 unless the result TypeWord is 19
  ProcedureCall,  // pops ArgumentCount cells; pushes 1 unless the procedure is a Sub
  ReDim,          // pops 2 x DimensionCount bound cells more
  OnGoSub,        // the 2 cells are pushed only when it branches
  Subscripts,     // pops SubscriptCount cells more (and one for Location mode 3)
};

// Opcode flags.
inline constexpr uint8_t kOpJumps = 1;  // may continue at a label operand
inline constexpr uint8_t kOpEnds = 2;   // never continues with the next instruction
inline constexpr uint8_t kOpBreak = 4;  // a breakpoint planted over another opcode

inline constexpr int kOpcodeMaxOperands = 6;

struct OpcodeInfo {
  int32_t opcode;
  const char* name;  // the Opcode name without "kOp"
  int8_t pops;
  int8_t pushes;
  StackRule stack;
  uint8_t flags;
  uint8_t operandCount;
  OperandKind operands[kOpcodeMaxOperands];
};

// The entry of an opcode; NULL for an invalid one.
const OpcodeInfo* OpcodeLookup(uint32_t opcode);

// Every valid opcode, in ascending order.
std::span<const OpcodeInfo> OpcodeTable();

// Words of an inline String constant of n bytes, its length word included.
constexpr int64_t StringConstantWords(int64_t byteLength) {
  return byteLength == 0 ? 1 : 1 + byteLength / 4 + 1;
}

// Words of the UTF-16 text of a BSTR of that byte length in a Variant constant.
constexpr int64_t BstrTextWords(int64_t byteLength) { return (byteLength + 3) / 4; }

// What the words of a block alone do not tell; answered from the symbol
// table and the debugger's records by whoever walks the code.
struct CodeQueries {
  bool (*isProperty)(int32_t objectNumber);  // calls by number carry an accessor word
  int32_t (*savedOpcode)(int32_t codeIndex);  // the opcode a planted breakpoint replaced
};

struct DecodedOperand {
  OperandKind kind;
  int32_t index;  // code index of its first word
  int32_t words;  // 0 for an operand that is absent here
};

struct DecodedInstruction {
  // The instruction's entry; under a breakpoint, the entry of the opcode it
  // replaced, whose operands follow.
  const OpcodeInfo* info;
  int32_t length;  // in words, the opcode word included
  DecodedOperand operands[kOpcodeMaxOperands];  // info->operandCount of them
};

// Walks the instruction at a code index. False when the opcode is invalid,
// an operand is malformed (an unknown location mode or call kind, a negative
// count or length), the instruction runs past wordCount, or it needs an
// answer that queries cannot give (queries may be NULL).
bool DecodeInstruction(const int32_t* code, int32_t wordCount, int32_t index,
                       const CodeQueries* queries, DecodedInstruction* out);

// The length in words of the instruction at a code index; 0 where
// DecodeInstruction fails.
int32_t InstructionLength(const int32_t* code, int32_t wordCount, int32_t index,
                          const CodeQueries* queries);
