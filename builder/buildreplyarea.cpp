/*
 * Points an SQLDA at this object's own buffers, so that values stored through it land in the
 * members; the object must stay in place while the area is in use.
 */
#include "builder/buildreplyarea.h"

#include <cstring>

BuildReplyArea::BuildReplyArea() {
  sqlda* area = Area();
  std::memcpy(area->sqldaid, "SQLDA   ", sizeof area->sqldaid);
  area->sqldabc = static_cast<int32_t>(sizeof bytes_);
  area->sqln = area->sqld = kBuildReplyVariables;
  area->sqlvar[kBuildReplyMessageVar] = sqlvar{kSqlTypeChar, kBuildReplyMessageBytes, message_, nullptr, {}};
  area->sqlvar[1] = sqlvar{kSqlTypeChar, sizeof unused_, unused_, nullptr, {}};
  area->sqlvar[kBuildReplyCodeVar] =
      sqlvar{kSqlTypeInteger, sizeof code_, reinterpret_cast<char*>(&code_), nullptr, {}};
}

// strnlen allows for a message that fills the buffer without a terminator.
std::string BuildReplyArea::Message() const { return std::string(message_, strnlen(message_, sizeof message_)); }
