/*
 * Turns p-code words into a text listing. DisassembleCode walks the words instruction by
 * instruction, letting DecodeInstruction find the operands, and AppendOperand then picks the text
 * form from the operand's kind. The helpers append to one output string that is passed down by
 * reference, and the code words are only read. DisassembleBlock puts the stack depth and line
 * records in front of that listing.
 */
#include "compiler/bidisasm.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/oleauto.h"
#include "symbols/builtin_slots.h"

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a 128-byte buffer, so a piece longer than 127 characters is cut off. Quoted text
// and instruction names therefore go to the output with += instead.
void Append(std::string& out, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

void AppendLabel(std::string& out, int32_t word) { Append(out, "@%" PRId32, word); }

void AppendTypeWord(std::string& out, int32_t word) {
  if (word >= kTypeByRef)
    Append(out, "0x%" PRIx32, static_cast<uint32_t>(word));
  else
    Append(out, "%" PRId32, word);
}

// Printable ASCII as it is, everything else escaped.
void AppendQuoted(std::string& out, const char* prefix, std::u32string_view units) {
  out += prefix;
  out += '"';
  for (char32_t character : units) {
    auto unit = static_cast<uint32_t>(character);
    if (unit == '"' || unit == '\\')
      Append(out, "\\%c", static_cast<char>(unit));
    else if (unit >= 0x20 && unit < 0x7F)
      out += static_cast<char>(unit);
    else if (unit <= 0xFF)
      Append(out, "\\x%02" PRIX32, unit);
    else
      Append(out, "\\u%04" PRIX32, unit);
  }
  out += '"';
}

// The first word is the length in bytes and the text starts at the next word. Reading it as
// unsigned char keeps bytes from 0x80 up from being sign-extended when widened.
void AppendString(std::string& out, const int32_t* words) {
  uint32_t length = static_cast<uint32_t>(words[0]);
  const auto* bytes = reinterpret_cast<const unsigned char*>(words + 1);
  AppendQuoted(out, "", std::u32string(bytes, bytes + length));
}

// The raw value counts ten-thousandths: -12345 prints as -1.2345. The sign is written separately
// because -5000 has a whole part of 0 and must still show as -0.5000. Negating in unsigned
// arithmetic keeps the smallest int64 from overflowing.
void AppendCurrency(std::string& out, int64_t raw) {
  uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  Append(out, "%s%" PRIu64 ".%04" PRIu64, raw < 0 ? "-" : "", magnitude / 10000,
         magnitude % 10000);
}

void AppendVariant(std::string& out, const int32_t* words) {
  VARIANT value;
  // Copied out because the code words are only guaranteed 4-byte alignment, which may be less than
  // a VARIANT needs.
  std::memcpy(&value, words, sizeof value);
  Append(out, "variant(%u", value.vt);
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_I2:
    case VT_BOOL: Append(out, ", %d", value.iVal); break;
    case VT_I4:
    case VT_ERROR: Append(out, ", %" PRId32, value.lVal); break;
    // Nine significant digits for a float and seventeen for a double are enough to read back the
    // same value.
    case VT_R4: Append(out, ", %.9g", value.fltVal); break;
    case VT_R8:
    case VT_DATE: Append(out, ", %.17g", value.dblVal); break;
    case VT_CY: out += ", "; AppendCurrency(out, value.cyVal); break;
    // The text is taken from the code words, not through the VARIANT's pointer: word 4 is its byte
    // count, halved to get UTF-16 units, and the units start at word 5.
    case VT_BSTR: {
      uint32_t count = static_cast<uint32_t>(words[4]) / 2;
      std::u16string text(count, u'\0');
      if (count) std::memcpy(text.data(), words + 5, count * 2);
      out += ", ";
      AppendQuoted(out, "u", std::u32string(text.begin(), text.end()));
      break;
    }
    default: Append(out, ", 0x%016" PRIx64, static_cast<uint64_t>(value.cyVal)); break;
  }
  out += ')';
}

void AppendLocation(std::string& out, const int32_t* words) {
  switch (words[0]) {
    case 0: Append(out, "frame:%" PRId32, words[1]); break;
    case 1: Append(out, "ref:%" PRId32, words[1]); break;
    case 2: Append(out, "module:%" PRId32, words[1]); break;
    case 3: out += "stack"; break;
    // Any other first word is read as a bounds list, with the count in words[1]: the words 4, 2,
    // 1, 10 print as bounds[1 10].
    default:
      out += "bounds[";
      for (int32_t i = 0; i < words[1]; ++i) Append(out, i ? " %" PRId32 : "%" PRId32, words[2 + i]);
      out += ']';
      break;
  }
}

// The first word indexes kKinds directly, so it must be 0 to 5. The count includes that word: 3,
// 12 with count 2 prints as proc:12.
void AppendCallTarget(std::string& out, const int32_t* words, int32_t count) {
  static const char* const kKinds[] = {"registry", "builtin", "declare", "proc", "class", "late"};
  out += kKinds[words[0]];
  for (int32_t i = 1; i < count; ++i) Append(out, ":%" PRId32, words[i]);
}

void AppendOperand(std::string& out, const DecodedOperand& operand, const int32_t* code) {
  // operand.index counts from the start of the code, not from the instruction.
  const int32_t* words = code + operand.index;
  switch (operand.kind) {
    case OperandKind::Label: AppendLabel(out, words[0]); return;
    case OperandKind::ResumePoint:
      if (words[0] == 0)
        out += '0';
      else
        AppendLabel(out, words[0]);
      return;
    case OperandKind::ErrorTarget:
      if (words[0] == -2)
        out += "next";
      else if (words[0] == -1)
        out += "none";
      else
        AppendLabel(out, words[0]);
      return;
    case OperandKind::LabelList:
      out += '[';
      for (int32_t i = 0; i < words[0]; ++i) {
        if (i) out += ' ';
        AppendLabel(out, words[1 + i]);
      }
      out += ']';
      return;
    case OperandKind::TypeWord: AppendTypeWord(out, words[0]); return;
    case OperandKind::ArgumentTypes:
      out += '(';
      for (int32_t i = 0; i < operand.words; ++i) {
        if (i) out += ' ';
        AppendTypeWord(out, words[i]);
      }
      out += ')';
      return;
    case OperandKind::Slot: {
      const BuiltInSlotInfo* slot = BuiltInSlotLookup(words[0]);
      Append(out, "#%" PRId32 "(%s)", words[0], slot ? slot->name : "?");
      return;
    }
    case OperandKind::Location:
    case OperandKind::BoundsLocation: AppendLocation(out, words); return;
    case OperandKind::CallTarget: AppendCallTarget(out, words, operand.words); return;
    // Words are taken two at a time, so operand.words must be even: 1, 10, 0, 5 prints as [1 10, 0
    // 5].
    case OperandKind::DimensionPairs:
      out += '[';
      for (int32_t i = 0; i < operand.words; i += 2)
        Append(out, i ? ", %" PRId32 " %" PRId32 : "%" PRId32 " %" PRId32, words[i], words[i + 1]);
      out += ']';
      return;
    // Only the low 16 bits count, read as signed: 0xFFFF prints as -1.
    case OperandKind::IntegerConstant: Append(out, "%d", static_cast<int16_t>(words[0])); return;
    case OperandKind::SingleConstant: {
      float value;
      std::memcpy(&value, words, sizeof value);
      Append(out, "%.9g", value);
      return;
    }
    case OperandKind::DoubleConstant: {
      double value;
      std::memcpy(&value, words, sizeof value);
      Append(out, "%.17g", value);
      return;
    }
    case OperandKind::CurrencyConstant: {
      int64_t value;
      std::memcpy(&value, words, sizeof value);
      AppendCurrency(out, value);
      return;
    }
    case OperandKind::StringConstant: AppendString(out, words); return;
    case OperandKind::VariantConstant: AppendVariant(out, words); return;
    case OperandKind::ObjectConstant: out += "nothing"; return;
    default: Append(out, "%" PRId32, words[0]); return;
  }
}

}  // namespace

std::string DisassembleCode(const int32_t* code, int32_t wordCount, const CodeQueries* queries) {
  std::string out;
  for (int32_t index = 0; index < wordCount;) {
    DecodedInstruction instruction;
    // Without a decoded length the start of the next instruction is unknown, so the listing has to
    // stop here.
    if (!DecodeInstruction(code, wordCount, index, queries, &instruction)) {
      Append(out, "%" PRId32 ": invalid %" PRId32 "\n", index, code[index]);
      break;
    }
    Append(out, "%" PRId32 ": ", index);
    if (OpcodeLookup(static_cast<uint32_t>(code[index]))->flags & kOpBreak) out += "break ";
    out += instruction.info->name;
    for (int i = 0; i < instruction.info->operandCount; ++i) {
      const DecodedOperand& operand = instruction.operands[i];
      // An operand that takes up no words is skipped before the separating space is written.
      if (operand.words == 0) continue;
      out += ' ';
      AppendOperand(out, operand, code);
    }
    out += '\n';
    index += instruction.length;
  }
  return out;
}

std::string DisassembleBlock(const CodeBlock* block, const CodeQueries* queries) {
  std::string out;
  Append(out, "depth %" PRId32 "\n", block->stackDepth);
  for (int32_t i = 0; i < block->lineCount; ++i) {
    const LineRecord& line = block->lines[i];
    Append(out, "line %" PRId32 ".%" PRId32 " @%" PRId32 "\n", line.line, line.statementIndex,
           line.codeIndex);
  }
  return out + DisassembleCode(block->code, block->wordCount, queries);
}
