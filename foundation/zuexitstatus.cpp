#include "foundation/zuexitstatus.h"

namespace {

constexpr int32_t kMessageStatusOffset = 1500;
// The builder's own status for a reply without a return code.
constexpr int kNoReturnCodeStatus = 99;
// Where the message whose offset status would be 99 goes instead: the first
// status above the mapped range.
constexpr int kDisplacedStatus = ZuLastMessageStatusCode - kMessageStatusOffset + 1;
constexpr int kOtherCodeStatus = 255;

}  // namespace

int ZuExitStatus(int32_t code) {
  if (code >= 0 && code <= 255) return code;
  if (code < ZuFirstMessageStatusCode || code > ZuLastMessageStatusCode) return kOtherCodeStatus;
  int status = code - kMessageStatusOffset;
  return status == kNoReturnCodeStatus ? kDisplacedStatus : status;
}
