#pragma once
#include <bit>
#include <cstdint>

// The compiled form of one procedure, module-level code or debugger
// expression. Code words are 32-bit little-endian and never hold an address:
// procedures, variables and classes are named by object numbers, run-time
// routines by built-in slot numbers, locals by frame offsets, jump targets by
// code indexes (word positions from 0).
//
// Inline constants follow their opcode in the same word vector:
//   Integer                value in the low 16 bits of one word
//   32-bit, Long, Single,  one word (a Single as its IEEE bits)
//   address
//   Double, Currency       two words, the 8 bytes in little-endian order
//                          (Currency as a 64-bit integer scaled by 10,000)
//   String                 one word with the byte length n; when n > 0 the
//                          text and a 0 byte follow in n/4 + 1 words
//   Variant                four words holding the 16-byte VARIANT with no
//                          pointer bytes (the value words are 0 for a BSTR);
//                          for a BSTR one word with its byte length follows
//                          and, when not 0, the UTF-16 text without
//                          terminator in (length + 3)/4 words
static_assert(std::endian::native == std::endian::little,
              "code words and images are little-endian");

// The value stack holds fewer cells than this: a code block that may need
// as many is refused at load, and a run that needs as many raises 28.
inline constexpr uint32_t kValueStackLimit = 0x4000;

// Maps one statement to the position of its first code word.
struct LineRecord {
  int32_t line;            // source line (16-bit line number, zero-extended)
  int32_t statementIndex;  // position of the statement within its line
  int32_t codeIndex;       // index of the statement's first code word
  int32_t savedOpcode;     // 0, or the opcode a planted step break replaced
};
static_assert(sizeof(LineRecord) == 16, "line records are stored in images");

// Owned by the procedure symbol that holds it; made zero-filled. Images store
// the first five fields; the others are built in memory.
struct CodeBlock {
  int32_t* code;           // wordCount words
  int32_t wordCount;
  int32_t stackDepth;      // evaluation-stack cells the code may need, plus 4
  LineRecord* lines;       // lineCount records, ascending distinct code indexes
  int32_t lineCount;
  void* callPlanCache;     // resolved general calls, made at first use
  void* localCleanupTable; // locals to clear on exit, NULL when none
  uint8_t entryRoad;       // the interpreter's call road for its procedure, chosen at first call (0 not yet)
  int32_t referenceRun;    // chosen with it: 1 + the frame offset of the first parameter when there
                           // are some, all by reference, each 8 bytes after the one before; else 0
  uint32_t frameRoom;      // chosen with it: the bytes a frame of its procedure takes with its locals
  void* dispatchWords;     // the interpreter's handler for each word, made at first run (NULL not yet)
};
