#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adapter/spsql_internal.h"
#include "dbclient/sqlda.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"
#include "values/typecodes.h"

// The SQL type and length under which the precompiler knows a host
// variable, by the variable's declared type; a user Type by the prefix of
// its name.

namespace spsql_internal {

namespace {

enum class LengthRule { kSize, kSizeLess2, kSizeLess4, kFile, kLocator, kGraphic, kVarGraphic, kLongGraphic };

struct TypePrefix {
  const char* prefix;
  int16_t sqlType;
  LengthRule length;
};

// Tested in this order. "sqldate" comes before "sqlda", whose prefix it
// shares, so that a date Type is not taken for a descriptor area.
constexpr TypePrefix kTypePrefixes[] = {
    {"sqlvarchar", kSqlTypeVarchar, LengthRule::kSizeLess2},
    {"sqllongvarchar", kSqlTypeLongVarchar, LengthRule::kSizeLess2},
    {"sqldate", kSqlTypeDate, LengthRule::kSize},
    {"sqlda", kSqlTypeChar, LengthRule::kSize},
    {"sqlchar", kSqlTypeChar, LengthRule::kSize},
    {"sqltime", kSqlTypeTime, LengthRule::kSize},
    {"sqlstamp", kSqlTypeTimestamp, LengthRule::kSize},
    {"sqlblobfile", 804, LengthRule::kFile},
    {"sqlclobfile", 808, LengthRule::kFile},
    {"sqldbclobfile", 812, LengthRule::kFile},
    {"sqlbloblocator", 960, LengthRule::kLocator},
    {"sqlcloblocator", 964, LengthRule::kLocator},
    {"sqldbcloblocator", 968, LengthRule::kLocator},
    {"sqlblob", kSqlTypeBlob, LengthRule::kSizeLess4},
    {"sqlclob", kSqlTypeClob, LengthRule::kSizeLess4},
    {"sqldbclob", kSqlTypeDbclob, LengthRule::kSizeLess4},
    {"sqlvargraph", 464, LengthRule::kVarGraphic},
    {"sqlgraphic", 468, LengthRule::kGraphic},
    {"sqllonggraph", 472, LengthRule::kLongGraphic},
};

int32_t LengthOf(LengthRule rule, int32_t size) {
  switch (rule) {
    case LengthRule::kSize: return size;
    case LengthRule::kSizeLess2: return size - 2;
    case LengthRule::kSizeLess4: return size - 4;
    case LengthRule::kFile: return 267;
    case LengthRule::kLocator: return 4;
    case LengthRule::kGraphic: return size / 2;
    case LengthRule::kVarGraphic: return (size - 2) / 2;
    case LengthRule::kLongGraphic: return (size - 4) / 2;
  }
  return size;
}

HostVariableType UserTypeSqlType(const CapturedHostVariable& captured) {
  const BiSymbol* type = captured.variable->typeSymbol;
  const char* name = type && type->name ? type->name : "";
  const int32_t size = type ? static_cast<int32_t>(type->size) : 0;
  for (const TypePrefix& entry : kTypePrefixes) {
    if (strncasecmp(name, entry.prefix, std::strlen(entry.prefix)) != 0) continue;
    const bool descriptor = std::strcmp(entry.prefix, "sqlda") == 0;
    return {entry.sqlType, LengthOf(entry.length, size), descriptor};
  }
  PrintSqlErrorAt(kSqlHostVariableType, captured.position);
}

// The record's length word (4 bytes) and the array blob's header (100).
constexpr int64_t kArrayRecordOverhead = 104;
constexpr int64_t kLargestBlobLength = INT32_MAX;

// MAXARRAYSIZE as a byte count; -1 when it is unset or not a count.
int64_t MaxArraySizeSetting() {
  const char* text = std::getenv("MAXARRAYSIZE");
  if (!text || !*text) return -1;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0) return -1;
  return errno == ERANGE ? INT64_MAX - kArrayRecordOverhead : value;
}

}  // namespace

int32_t ArrayBlobLength(const BiSymbol* array) {
  // A dynamic array, or an array parameter (a reference), has no size of
  // its own.
  const bool declared =
      array && !(array->flags & (kFlagDynamicArray | kFlagByRef)) && array->size > 0;
  const int64_t size = declared ? array->size : MaxArraySizeSetting();
  if (size < 0) return static_cast<int32_t>(kLargestBlobLength);
  const int64_t length = size + kArrayRecordOverhead;
  return static_cast<int32_t>(length < kLargestBlobLength ? length : kLargestBlobLength);
}

bool IsCallStatement(const char* text) {
  if (!text) return false;
  text += std::strspn(text, " \t");
  const size_t length = std::strcspn(text, " ,()\"\t");
  return length == 4 && (std::strncmp(text, "CALL", 4) == 0 || std::strncmp(text, "call", 4) == 0);
}

HostVariableType HostVariableSqlType(const CapturedHostVariable& captured) {
  const BiSymbol* variable = captured.variable;
  if (!variable || variable->kind != kSymbolVariable)
    PrintSqlErrorAt(kSqlHostVariableType, captured.position);
  const int32_t size = static_cast<int32_t>(variable->size);
  switch (variable->typeCode) {
    case kTypeInteger: return {kSqlTypeSmallint, size, false};
    case kTypeInt32:
    case kTypeLong: return {kSqlTypeInteger, size, false};
    case kTypeDouble: return {kSqlTypeFloat, size, false};
    case kTypeString:
      // The temporary that carries an array argument of a CALL.
      if (const BiSymbol* array = PairedArray(variable)) return {kSqlTypeBlob, ArrayBlobLength(array), false};
      if (!(variable->flags & kFlagFixedString))
        PrintSqlErrorAt(kSqlVaryingStringHostVariable, captured.position);
      return {kSqlTypeChar, size, false};
    case kTypeUserType: return UserTypeSqlType(captured);
    default: PrintSqlErrorAt(kSqlHostVariableType, captured.position);
  }
}

}  // namespace spsql_internal
