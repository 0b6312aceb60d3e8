/*
 * Writes a list of Print items to standard output and publishes that routine as a coded function
 * on an adapter. The items come as variable arguments, each a kind word with or without a value
 * word, and one running count of words decides when the list ends.
 */
#include "calls/zbiconsoleprint.h"

#include <cstdarg>
#include <cstdio>

#include "broker/zynadapter.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynfundamental.h"
#include "broker/zyntyperegistry.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zunativecallerror.h"
#include "symbols/biprintitems.h"

namespace {

// The C calling convention of the coded function's entry.
constexpr uint16_t kCallFlagsC = 65;

void WriteRepeated(char c, int count) {
  for (int i = 0; i < count; ++i) std::fputc(c, stdout);
}

}  // namespace

extern "C" int32_t ConsolePrint(int32_t count, ...) {
  va_list items;
  va_start(items, count);
  int32_t words = count;
  // The count covers kinds and values alike: a text followed by a line end is 3 words. The kind
  // leaves 2, its text 1, and the line end 0.
  while (words-- > 0) {
    const int kind = va_arg(items, int);
    if (kind == kPrintText || kind == kPrintSpc || kind == kPrintTab) {
      // A kind whose value is missing ends the output before an argument is read that was not
      // passed.
      if (words-- <= 0) break;
    }
    switch (kind) {
      case kPrintNextZone: std::fputc('\t', stdout); break;
      case kPrintText:
        if (const char* text = va_arg(items, const char*)) std::fputs(text, stdout);
        break;
      // The count is cut to 16 bits, and a negative one writes nothing.
      case kPrintSpc: WriteRepeated(' ', static_cast<int16_t>(va_arg(items, int))); break;
      case kPrintTab: WriteRepeated('\t', static_cast<int16_t>(va_arg(items, int))); break;
      case kPrintLineEnd: std::fputc('\n', stdout); break;
      default:
        ZuSetNativeCallError(kInternalError);
        words = 0;
        break;
    }
  }
  va_end(items);
  std::fflush(stdout);
  return 0;
}

void RegisterConsolePrint(ZynCodeAdapter* adapter) {
  if (!adapter) return;
  auto* print = new ZynCodedFunction(ZuIntern("Print"), ZynBuiltInType(ZynSubVoid), false, false,
                                     ZynFunctionVariadic, reinterpret_cast<void*>(&ConsolePrint),
                                     kCallFlagsC);
  // Held until after AddMember, so the function cannot go away while the adapter takes it.
  print->AddRef();
  adapter->AddMember(print);
  print->Release();
}
