#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dbclient/procwire.h"
#include "dbclient/sqlda.h"

// A procedure call as it travels between the client, the server and a
// worker: the request the client sends, and the reply it reads back.

// The request's first bytes and the reply's.
inline constexpr char kRequestMagic[4] = {'T', 'Q', '5', 'P'};
inline constexpr char kReplyMagic[4] = {'T', 'Q', '5', 'R'};
inline constexpr uint8_t kWireVersion = 1;
// The entry's result that a reply of the server's own carries (a refusal,
// or the answer for a call whose worker ended): the server closes the
// connection after it, and the caller's next call connects anew.
inline constexpr int32_t kServerOwnReply = INT32_MIN;
// The most bytes of the caller's data a request carries.
inline constexpr uint32_t kWireDataMax = INT16_MAX;

// The request: "path!entry", the database (empty: the default one), the
// caller's data when there is any (data NULL: none), then the two areas.
void WriteCallRequest(WireWriter& out, std::string_view procedure, std::string_view database,
                      const char* data, uint32_t dataLength, const sqlda* input, const sqlda* output);

// A request as a worker reads it; the areas' capacities together may not
// exceed the budget, which is reduced by them. False on anything but one
// whole, well-formed request.
struct CallRequestFields {
  std::string procedure;
  std::string database;
  bool hasData = false;
  std::string data;
};
bool ReadCallRequest(WireReader& in, CallRequestFields* fields, OwnedSqlda* input, OwnedSqlda* output,
                     size_t* budget);

// The reply: the entry's result, the SQLCA (where its message lies goes
// to messageAt when given, as WriteSqlca says), and the output area's
// values when there is an area.
void WriteCallReply(WireWriter& out, int32_t result, const sqlca& ca, const sqlda* output,
                    size_t* messageAt = nullptr);
// Reads a reply up to the output area's values, which follow when
// *hasOutput (ReadSqldaValues).
bool ReadCallReplyHead(WireReader& in, int32_t* result, sqlca* ca, bool* hasOutput);
