// A small tour of the foundation library, the layer under the compiler and
// the interpreter, for a developer about to work on them: the engine's code
// page, shared strings, the formatter and the allocator's bookkeeping.
// BASIC programs themselves run through the console host (build/bin/Tavrun,
// as examples/factorial.bas shows).
#include <cstdio>

#include "foundation/zualloc.h"
#include "foundation/zuformat.h"
#include "foundation/zustring.h"
#include "foundation/zustrutil.h"
#include "platform/codepage.h"

int main() {
  const int64_t liveAtStart = ZuLiveBlockCount();
  ZuPrintf("engine code page: %s (at most %d bytes a character)\n", CodePageCharsetName(),
           CodePageMaxCharLen());
  {
    ZuString greeting("Grüße aus der Datenbank");
    ZuString copy(greeting);  // shares the block until one side writes
    copy.AppendCStr(", TQ5");
    ZuPrintf("%s | %s\n", greeting.Text(), copy.Text());
    ZuPrintf("%d bytes, %d characters\n", greeting.Length(), ZuStrCharLen(greeting.Text()));

    char buffer[64];
    ZuSnprintf(buffer, sizeof buffer, "%2$s, %1$s: %3$.2f %4$#x %5$'d", "world", "hello",
               2.675, 255, 1234567);
    ZuPrintf("%s\n", buffer);
  }
  ZuPrintf("blocks still live: %lld\n", static_cast<long long>(ZuLiveBlockCount() - liveAtStart));
  return 0;
}
