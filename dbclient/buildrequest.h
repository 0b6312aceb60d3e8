#pragma once
#include <cstddef>
#include <cstdint>

#include "dbclient/sqlda.h"

// What the builder sends to the build service through "ferrox!vrmintp" and
// what it gets back. The request is the data of input variable 0: a 16-bit
// length holding kBuildRequestSize, then the block. Each text field holds at
// most its width including its NUL; bytes not written are zero. The source
// files follow as chunks, one input variable each, with a marker between two
// files.

inline constexpr char kBuildServiceProcedure[] = "ferrox!vrmintp";

inline constexpr size_t kBuildRequestSize = 1950;

struct BuildRequestField {
  size_t offset;
  size_t width;
};

inline constexpr BuildRequestField kRequestDatabase{0, 128};
inline constexpr BuildRequestField kRequestTarget{128, 128};
inline constexpr BuildRequestField kRequestModules{256, 128};
inline constexpr BuildRequestField kRequestEntries{384, 256};
inline constexpr BuildRequestField kRequestLibrary{640, 256};
inline constexpr BuildRequestField kRequestDisplay{896, 128};
inline constexpr BuildRequestField kRequestFunctionDir{1024, 128};
inline constexpr BuildRequestField kRequestNoTrap{1152, 128};
inline constexpr BuildRequestField kRequestCatalog{1280, 128};
inline constexpr BuildRequestField kRequestLog{1408, 128};
inline constexpr BuildRequestField kRequestMessagesLocale{1536, 128};
inline constexpr BuildRequestField kRequestLang{1664, 128};
inline constexpr BuildRequestField kRequestRuntimeDebug{1792, 13};
inline constexpr BuildRequestField kRequestUserDebug{1805, 145};
static_assert(kRequestUserDebug.offset + kRequestUserDebug.width == kBuildRequestSize);

// The target field's value that asks for the server's default directory,
// quotes included.
inline constexpr char kDefaultPathTarget[] = "\"**DefaultPath**\"";

// A source chunk: SQL type 456, a long character value like the request
// block: the variable's length and the data's own 16-bit length both count
// the bytes after that 16-bit length, which are all the procedure client
// sends.
inline constexpr int16_t kSourceChunkType = kSqlTypeLongVarchar;
inline constexpr size_t kSourceChunkBytes = 4096;

// The marker between two files: the text and its NUL after the 16-bit
// length, 18 bytes in all.
inline constexpr char kNewFileMarker[] = "$$##NEWFILE##$$";
inline constexpr int16_t kNewFileMarkerLength = sizeof(kNewFileMarker);
static_assert(2 + kNewFileMarkerLength == 18);

// A request has room for this many variables besides one per source file.
inline constexpr int kRequestBaseVariables = 25;

// Entry names one request may build.
inline constexpr int kBuildMaxEntries = 9;

// The reply: a message (type 452, 128 bytes, NUL-terminated), a variable not
// used (452, 4 bytes) and the return code (496, 4 bytes; the builder presets
// it to kBuildReplyNoCode).
inline constexpr int kBuildReplyVariables = 3;
inline constexpr int kBuildReplyMessageVar = 0;
inline constexpr int kBuildReplyCodeVar = 2;
inline constexpr int16_t kBuildReplyMessageBytes = 128;
inline constexpr int32_t kBuildReplyNoCode = 99;

// The data argument of a UDF build.
inline constexpr char kBuildUdfData[] = "UDF";
