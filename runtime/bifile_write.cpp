// Print #, Write # and the texts of printed values.

#include "runtime/bifile_write.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zunativecallerror.h"
#include "interpreter/bibuiltin_items.h"
#include "platform/codepage.h"
#include "runtime/bifileerror.h"
#include "symbols/builtin_slots.h"
#include "values/bicurrency.h"
#include "values/bidate.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

constexpr int32_t kZoneWidth = 14;
// The line length that Spc and Tab count with when the entry has no width.
constexpr int32_t kWidthlessLine = 256;

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[64];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // A negative length is how vsnprintf reports failure, and it gives an empty text.
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string CurrencyText(int64_t value) {
  ScopedString text(CurrencyToText(value, 10));
  return std::string(text.Text());
}

std::string DateText(double serial) {
  std::string text = "#";
  // A serial of 1 or less gets no date part, so 0.5 is written as "#12:00:00#". A date at midnight
  // gets no time part.
  const bool hasDate = serial > 1;
  if (hasDate) {
    CalendarDate date = SerialToDate(serial);
    text += Printf("%04d-%02d-%02d", date.year, date.month, date.day);
  }
  const int hour = SerialHour(serial), minute = SerialMinute(serial), second = SerialSecond(serial);
  if (hour != 0 || minute != 0 || second != 0) {
    if (hasDate) text += ' ';
    text += Printf("%02d:%02d:%02d", hour, minute, second);
  }
  return text + "#";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string VariantWriteText(const VARIANT& value) {
  switch (value.vt) {
    case VT_NULL: return "#NULL#";
    case VT_I2: return Printf("%d", value.iVal);
    case VT_I4: return Printf("%d", value.lVal);
    // Seven significant digits are about what a Single holds: 0.1 prints as 0.1, where more digits
    // would show the error of its binary form. The 15 digits for a Double serve the same purpose.
    case VT_R4: return Printf("%.7G", static_cast<double>(value.fltVal));
    case VT_R8: return Printf("%.15G", value.dblVal);
    case VT_CY: return CurrencyText(value.cyVal);
    case VT_DATE: return DateText(value.date);
    case VT_BSTR: {
      uint32_t length = 0;
      char* text = BstrToText(value.bstrVal, &length);
      if (!text) {
        RaiseError(kInsufficientMemory);
        return std::string();
      }
      std::string quoted = Quoted(std::string_view(text, length));
      FreeString(text, length);
      return quoted;
    }
    // Other types, an empty Variant among them, write nothing, so the commas around the item stand
    // side by side as in 1,,2.
    default: return std::string();
  }
}

// The text of one Write # item; the item's value is released.
std::string WriteItemText(const WriteItem& item) {
  ValueCell& value = *item.value;
  switch (item.typeCode->integer) {
    case kTypeInteger: return Printf("%d", value.integer);
    case kTypeLong: return Printf("%d", value.longValue);
    case kTypeSingle: return Printf("%.7G", static_cast<double>(value.single));
    case kTypeDouble: return Printf("%.15G", value.doubleValue);
    case kTypeCurrency: return CurrencyText(value.currency);
    case kTypeString: {
      ScopedString text(value.string);
      // The text now belongs to the local owner. The cell is reset because ReleaseWriteItems later
      // visits this item again and would otherwise free the same text twice.
      value.string = {SharedEmptyText(), 0, 0};
      return Quoted(text.Text());
    }
    case kTypeFixedString: {
      const char* text = static_cast<const char*>(value.address);
      // The text of a fixed string is not owned here; its length comes from a separate cell of the
      // item.
      return Quoted(std::string_view(text, static_cast<size_t>(item.length->longValue)));
    }
    case kTypeVariant: {
      ScopedVariant owned;
      owned.value = value.variant;
      // The Variant's contents have moved to the local owner, so the cell is made empty before
      // ReleaseWriteItems clears it.
      VariantInit(&value.variant);
      return VariantWriteText(owned.value);
    }
    default: return std::string();
  }
}

// Releases what the Write # items still own: temporary texts and Variants.
void ReleaseWriteItems(WriteItem* items, int16_t count) {
  // Runs over items already written too; those hold an empty text or Variant by then.
  for (int16_t i = 0; i < count; ++i) {
    const int16_t code = items[i].typeCode->integer;
    if (code == kTypeString) {
      FreeTemporaryString(items[i].value->string.text, items[i].value->string.length);
      items[i].value->string = {SharedEmptyText(), 0, 0};
    } else if (code == kTypeVariant) {
      ClearVariant(&items[i].value->variant);
    }
  }
}

// The columns a text takes: a byte below 32 and a byte that starts no
// character take none; a character of a double-byte page takes its bytes,
// any other character one.
int32_t DisplayLength(std::string_view text) {
  int32_t columns = 0;
  const bool doubleByte = CodePageGetKind() == CodePageKind::DoubleByte;
  for (size_t i = 0; i < text.size();) {
    int length = CodePageCharLen(text.data() + i, text.size() - i);
    // Stepping one byte on keeps the loop moving when no character starts here.
    if (length <= 0) {
      ++i;
      continue;
    }
    // A two-byte character adds 2 columns on a double-byte page and 1 on any other multi-byte
    // page.
    if (length > 1) columns += doubleByte ? length : 1;
    else if (static_cast<unsigned char>(text[i]) >= 32) columns += 1;
    i += static_cast<size_t>(length);
  }
  return columns;
}

// Lays out Print # output by column. The column and width live in the entry, not here, so an
// object can be made for each item and the position still carries over to the next item or
// statement.
class PrintLine {
public:
  explicit PrintLine(FileEntry& entry) : entry_(entry) {}

  void NextZone() {
    // Column 5 needs 9 blanks to reach column 14; column 14 already starts a zone and gets a full
    // 14.
    const int32_t fill = kZoneWidth - entry_.column % kZoneWidth;
    // With width 20 and column 14 the next zone would end at 28, so a new line starts instead. At
    // column 0 the blanks are written even if the zone is wider than the line.
    if (entry_.width > 0 && entry_.column > 0 && entry_.column + fill > entry_.width) return End();
    Write(std::string(static_cast<size_t>(fill), ' '));
    entry_.column += fill;
  }

  void Text(std::string_view text) {
    const int32_t length = DisplayLength(text);
    // With width 80, a text of 10 columns at column 75 moves whole to the next line and leaves the
    // column at 10. A text wider than the line is not split, and at column 0 no line end comes
    // before it.
    if (entry_.width > 0 && entry_.column + length > entry_.width) {
      if (entry_.column > 0) End();
      Write(text);
      entry_.column = length;
      return;
    }
    Write(text);
    entry_.column += length;
  }

  void Spc(int32_t n) {
    if (n < 1) return;
    const int32_t line = entry_.width > 0 ? entry_.width : kWidthlessLine;
    // Whole lines drop out of the count: 165 at width 80 leaves 5 blanks.
    const int32_t k = n % line;
    const bool wraps = entry_.width > 0 ? entry_.column > 0 && entry_.column + k >= line
                                        : entry_.column + k > kWidthlessLine - 1;
    if (wraps) {
      // The blanks that do not fit carry over: column 78 plus 5 at width 80 ends the line and
      // writes 3 on the next.
      const int32_t column = (entry_.column + k) % line;
      End();
      Blanks(column);
      return;
    }
    Blanks(k);
  }

  void Tab(int32_t n) {
    if (n <= 0) {
      if (entry_.column > 0) End();
      return;
    }
    // Without a width the target wraps within 1 to 256, so 256 stays and 257 becomes 1. With width
    // 80, a target of 85 becomes 5.
    if (entry_.width == 0) n = (n - 1) % kWidthlessLine + 1;
    else if (n > entry_.width) n %= entry_.width;
    // The target counts from 1 and the column from 0. Tab 10 at column 3 writes 6 blanks, leaving
    // column 9, where the tenth character goes. At column 10 that place is already passed, so a
    // new line gets 9 blanks.
    if (entry_.column < n) {
      Blanks(n - entry_.column - 1);
    } else {
      End();
      Blanks(n - 1);
    }
  }

  void End() {
    Write("\r\n");
    entry_.column = 0;
  }

private:
  void Blanks(int32_t n) {
    // A negative count would turn into a huge size in the cast below.
    if (n <= 0) return;
    Write(std::string(static_cast<size_t>(n), ' '));
    entry_.column += n;
  }
  void Write(std::string_view bytes) { WriteFileBytes(entry_, bytes); }

  FileEntry& entry_;
};

// Print #: reads every item of the list, printing them until an error;
// the texts of the items after the error are freed all the same.
void PrintItems(int32_t number, int32_t words, va_list arguments) {
  FileEntry* entry = nullptr;
  // The error is caught instead of leaving at once, because the arguments still have to be read to
  // free their texts.
  int32_t error = ZuCatchRunTimeError([&] {
    entry = &OpenFileEntry(number);
    if (entry->mode == kFileModeInput || entry->IsRecordFile()) RaiseError(kBadFileMode);
  });
  while (words > 0) {
    // The words count covers kinds and values alike: a text, Spc or Tab item uses two, while a
    // zone or line end uses one.
    const int kind = va_arg(arguments, int);
    --words;
    BiString text{SharedEmptyText(), 0, 0};
    int count = 0;
    if (kind == kPrintText && words > 0) {
      text = va_arg(arguments, BiString);
      --words;
    } else if ((kind == kPrintSpc || kind == kPrintTab) && words > 0) {
      count = va_arg(arguments, int);
      --words;
    }
    // Ownership is taken before the error test, so a text skipped by continue is released as well.
    ScopedString owned(text);
    if (error != 0) continue;
    error = ZuCatchRunTimeError([&] {
      PrintLine line(*entry);
      switch (kind) {
        case kPrintNextZone: line.NextZone(); break;
        case kPrintText: line.Text(owned.Text()); break;
        case kPrintSpc: line.Spc(count); break;
        case kPrintTab: line.Tab(count); break;
        case kPrintLineEnd: line.End(); break;
        default: break;
      }
    });
  }
  // The first error is reported once the whole list has been consumed; later items cannot replace
  // it, as they are no longer printed.
  if (error != 0) ZuSetNativeCallError(error);
}

}  // namespace

void WriteFileBytes(FileEntry& entry, std::string_view bytes) {
  // Must precede the fwrite, which may follow a read on an update stream. The column is left alone
  // here, so callers keep it up to date.
  PrepareWrite(entry);
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), entry.stream) != bytes.size())
    return MapErrnoToError(errno, entry.path);
  if (fflush(entry.stream) != 0) MapErrnoToError(errno, entry.path);
}

void ZbiBuiltIn_PrintFile(int32_t number, int32_t words, ...) {
  va_list arguments;
  va_start(arguments, words);
  PrintItems(number, words, arguments);
  va_end(arguments);
}

void ZbiBuiltIn_Write(int16_t number, int16_t count, void* list) {
  WriteItem* items = static_cast<WriteItem*>(list);
  // Declared ahead of the number and mode checks, so its destructor frees the items on those early
  // exits too.
  struct Release {
    WriteItem* items;
    int16_t count;
    ~Release() { ReleaseWriteItems(items, count); }
  } release{items, count};
  FileEntry& entry = OpenFileEntry(number);
  if (entry.mode != kFileModeOutput && entry.mode != kFileModeAppend)
    return RaiseError(kBadFileMode);
  // The line is put together first and goes out in a single write: the Integer 1 and the text a
  // give 1,"a" and a line end.
  std::string line;
  for (int16_t i = 0; i < count; ++i) {
    if (i > 0) line += ',';
    line += WriteItemText(items[i]);
  }
  line += "\r\n";
  WriteFileBytes(entry, line);
  // A later Print # on this file starts counting from the beginning of a line.
  entry.column = 0;
}

BiString ZbiBuiltIn_PrintItem(VARIANT value) {
  ScopedVariant owned;
  owned.value = value;
  switch (value.vt) {
    case VT_NULL: return TemporaryStringOf("#NULL#");
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY: {
      ScopedString text(VariantToString(&owned.value, false));
      // Numeric Variants get a blank on both sides; the default case adds none.
      return TemporaryStringOf(" " + std::string(text.Text()) + " ");
    }
    default:
      return VariantToString(&owned.value, false);
  }
}

BiString ZbiBuiltIn_PrintNumber(BiString number) {
  ScopedString text(number);
  // Adds just the trailing blank, so "5" becomes "5 ".
  return TemporaryStringOf(std::string(text.Text()) + " ");
}
