// A small tour of the foundation library until the console host can run
// BASIC programs: the engine's code page, shared strings, the formatter and
// the allocator's bookkeeping.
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
