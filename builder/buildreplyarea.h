#pragma once
#include <cstdint>
#include <string>

#include "dbclient/buildrequest.h"
#include "dbclient/sqlda.h"

// The output area of a build request, which the build service fills: the
// message, a variable not used and the return code, preset to
// kBuildReplyNoCode. No variable has an indicator.
class BuildReplyArea {
public:
  BuildReplyArea();
  BuildReplyArea(const BuildReplyArea&) = delete;
  BuildReplyArea& operator=(const BuildReplyArea&) = delete;

  sqlda* Area() { return reinterpret_cast<sqlda*>(bytes_); }
  // The message up to its NUL (all of the buffer without one).
  std::string Message() const;
  int32_t Code() const { return code_; }

private:
  alignas(sqlda) char bytes_[SqldaSize(kBuildReplyVariables)] = {};
  char message_[kBuildReplyMessageBytes] = {};
  char unused_[4] = {};
  int32_t code_ = kBuildReplyNoCode;
};
