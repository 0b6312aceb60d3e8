/*
 * Checks the builder's output area and writes the message and the return code into it. IsReplyArea
 * has to accept the area before SetBuildReply is called, because the latter follows pointers and
 * lengths without checking them. A message that is too long goes through FitReplyText, which
 * shortens it line by line and does not cut inside a valid multibyte character.
 */
#include "buildsvc/buildreply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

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
    // A NUL gives 0, an invalid or incomplete sequence a huge value; both count as one byte with a
    // fresh state, so the loop moves on.
    if (step == 0 || step > text.size() - at) {
      step = 1;
      state = std::mbstate_t{};
    }
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

// The line after a newline, in at most `room` bytes: whole, or up to the
// end of its last word that fits; "" when less than half of it fits, which
// would read as noise.
std::string WholeWords(const std::string& line, size_t room) {
  const std::string text = "\n" + line;
  if (text.size() <= room) return text;
  size_t cut = WholeCharacters(text, room);
  // A blank right at the cut means that the last word is whole. For "alpha beta gamma" (17 bytes
  // with its newline) and room 13, the cut goes back to 11 and "alpha beta" stays, as 22 >= 17;
  // with room 8 it goes back to 6 and nothing stays.
  if (cut < text.size() && text[cut] != ' ') {
    const size_t blank = text.rfind(' ', cut);
    cut = blank == std::string::npos ? 0 : blank;
  }
  while (cut > 1 && text[cut - 1] == ' ') --cut;
  return cut > 1 && 2 * cut >= text.size() ? text.substr(0, cut) : "";
}

}  // namespace

bool IsReplyArea(const sqlda* output) {
  if (output == nullptr || output->sqld < kBuildReplyVariables || output->sqln < output->sqld)
    return false;
  const sqlvar& message = output->sqlvar[kBuildReplyMessageVar];
  const sqlvar& code = output->sqlvar[kBuildReplyCodeVar];
  // SQLDA types come in pairs, the odd one nullable, so setting the low bit accepts either.
  return (message.sqltype | 1) == (kSqlTypeChar | 1) && message.sqllen >= 1 &&
         message.sqldata != nullptr && (code.sqltype | 1) == (kSqlTypeInteger | 1) &&
         code.sqllen == sizeof(int32_t) && code.sqldata != nullptr;
}

std::string FitReplyText(const std::string& message, size_t room) {
  if (message.size() <= room) return message;
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = message.find('\n', start);
    lines.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string fitted = lines[0].substr(0, WholeCharacters(lines[0], room));
  const std::string last = lines.size() > 1 ? "\n" + lines.back() : "";
  // The last line's space is set aside before the middle lines are fitted. fitted and keep
  // together stay within room, so the subtraction in the loop cannot wrap. With room 24, "Reason",
  // "alpha beta gamma" and "End" give "Reason", "alpha beta" and "End", 21 bytes.
  const size_t keep = fitted.size() + last.size() <= room ? last.size() : 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string words = WholeWords(lines[i], room - keep - fitted.size());
    if (!words.empty()) fitted += words;
    // A line that was cut or left out ends the middle part; a later, shorter one is not tried.
    if (words.size() < lines[i].size() + 1) break;
  }
  return fitted + last.substr(0, keep);
}

void SetBuildReply(sqlda* output, int32_t code, const std::string& message) {
  sqlvar& text = output->sqlvar[kBuildReplyMessageVar];
  // One byte is kept for the NUL, which needs a sqllen of at least 1, as IsReplyArea demands.
  size_t room = std::min<size_t>(static_cast<size_t>(text.sqllen), kBuildReplyMessageBytes) - 1;
  const std::string fitted = FitReplyText(message, room);
  std::memcpy(text.sqldata, fitted.data(), fitted.size());
  text.sqldata[fitted.size()] = '\0';
  std::memcpy(output->sqlvar[kBuildReplyCodeVar].sqldata, &code, sizeof code);
}

std::string RefusalText(const std::string& rule) {
  char text[256];
  // A text of more than 255 bytes is cut to fit.
  std::snprintf(text, sizeof text, RVNVGetMsg(kMsgBuildRefused, nullptr), rule.c_str());
  return text;
}
