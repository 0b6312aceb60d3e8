#include "buildsvc/buildreply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "dbclient/buildrequest.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"

namespace {

// The longest prefix of at most `limit` bytes that ends on a whole
// character.
size_t WholeCharacters(const std::string& text, size_t limit) {
  std::mbstate_t state{};
  size_t at = 0;
  while (at < text.size()) {
    size_t step = std::mbrlen(text.data() + at, text.size() - at, &state);
    if (step == 0 || step > text.size() - at) {
      step = 1;
      state = std::mbstate_t{};
    }
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace

bool IsReplyArea(const sqlda* output) {
  if (output == nullptr || output->sqld < kBuildReplyVariables || output->sqln < output->sqld)
    return false;
  const sqlvar& message = output->sqlvar[kBuildReplyMessageVar];
  const sqlvar& code = output->sqlvar[kBuildReplyCodeVar];
  return (message.sqltype | 1) == (kSqlTypeChar | 1) && message.sqllen >= 1 &&
         message.sqldata != nullptr && (code.sqltype | 1) == (kSqlTypeInteger | 1) &&
         code.sqllen == sizeof(int32_t) && code.sqldata != nullptr;
}

std::string FitReplyText(const std::string& message, size_t room) {
  if (message.size() <= room) return message;
  const size_t lastLine = message.rfind('\n');
  const size_t lastLineBytes = lastLine == std::string::npos ? 0 : message.size() - lastLine;
  if (lastLine == std::string::npos || lastLineBytes > room)
    return message.substr(0, WholeCharacters(message, room));
  const std::string before = message.substr(0, lastLine);
  return before.substr(0, WholeCharacters(before, room - lastLineBytes)) + message.substr(lastLine);
}

void SetBuildReply(sqlda* output, int32_t code, const std::string& message) {
  sqlvar& text = output->sqlvar[kBuildReplyMessageVar];
  size_t room = std::min<size_t>(static_cast<size_t>(text.sqllen), kBuildReplyMessageBytes) - 1;
  const std::string fitted = FitReplyText(message, room);
  std::memcpy(text.sqldata, fitted.data(), fitted.size());
  text.sqldata[fitted.size()] = '\0';
  std::memcpy(output->sqlvar[kBuildReplyCodeVar].sqldata, &code, sizeof code);
}

std::string RefusalText(const std::string& rule) {
  char text[256];
  std::snprintf(text, sizeof text, RVNVGetMsg(kMsgBuildRefused, nullptr), rule.c_str());
  return text;
}
