/*
 * Looks up message texts by number and prints them, using one as the printf format.
 */
#include "adapter/adaptermessages.h"

#include <cstdio>

#include "foundation/bierrmsg.h"

void PrintMessage(int32_t number) { std::printf("%s\n", RVNVGetMsg(number, nullptr)); }

void PrintMessageWith(int32_t number, const char* text) {
  std::printf(RVNVGetMsg(number, nullptr), text);
  std::printf("\n");
}
