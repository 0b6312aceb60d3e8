#pragma once
#include <cstdint>

// The process exit status of a result code. Linux keeps only the low 8 bits
// of a status, so the numbered messages 1534 to 1686 that the console
// programs end with would wrap (1537 would read as 1, the usage error).
// Each of them maps to a distinct small status: the number minus 1500
// (34 to 186), except 1599, whose 99 is the builder's "no return code",
// which becomes 187. Statuses 0 to 255 stay as they are; any other code is
// 255.
inline constexpr int32_t ZuFirstMessageStatusCode = 1534;
inline constexpr int32_t ZuLastMessageStatusCode = 1686;

int ZuExitStatus(int32_t code);
