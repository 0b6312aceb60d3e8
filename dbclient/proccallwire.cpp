/*
 * Puts a call's request and reply into bytes and takes them apart again. Each writer and its
 * reader must keep the same fields in the same order, because the fields carry no names: a change
 * to one side needs the other, and a new kWireVersion for requests.
 */
#include "dbclient/proccallwire.h"

#include <cstring>

void WriteCallRequest(WireWriter& out, std::string_view procedure, std::string_view database,
                      const char* data, uint32_t dataLength, const sqlda* input, const sqlda* output) {
  out.Raw(kRequestMagic, sizeof kRequestMagic);
  out.U8(kWireVersion);
  out.Blob(procedure.data(), static_cast<uint32_t>(procedure.size()));
  out.Blob(database.data(), static_cast<uint32_t>(database.size()));
  // The presence byte keeps empty data (1, then a blob of length 0) apart from no data (0).
  out.U8(data != nullptr ? 1 : 0);
  if (data != nullptr) out.Blob(data, dataLength);
  WriteSqlda(out, input);
  WriteSqlda(out, output);
}

bool ReadCallRequest(WireReader& in, CallRequestFields* fields, OwnedSqlda* input, OwnedSqlda* output,
                     size_t* budget) {
  char magic[4];
  uint8_t version = 0, hasData = 0;
  // The chain stops at the first field that fails, so on false the fields and areas may be partly
  // filled and must not be used.
  bool ok = in.Raw(magic, sizeof magic) && std::memcmp(magic, kRequestMagic, sizeof magic) == 0 &&
            in.U8(&version) && version == kWireVersion && in.Blob(&fields->procedure, kWireProcedureMax) &&
            in.Blob(&fields->database, kWireDatabaseMax) && in.U8(&hasData) &&
            (hasData == 0 || in.Blob(&fields->data, kWireDataMax)) && input->Read(in, budget) &&
            output->Read(in, budget) && in.AtEnd();
  fields->hasData = hasData != 0;
  return ok;
}

void WriteCallReply(WireWriter& out, int32_t result, const sqlca& ca, const sqlda* output, size_t* messageAt) {
  out.Raw(kReplyMagic, sizeof kReplyMagic);
  out.I32(result);
  WriteSqlca(out, ca, messageAt);
  out.U8(output != nullptr ? 1 : 0);
  if (output != nullptr) WriteSqldaValues(out, output);
}

bool ReadCallReplyHead(WireReader& in, int32_t* result, sqlca* ca, bool* hasOutput) {
  char magic[4];
  uint8_t output = 0;
  // No AtEnd here, unlike in the request: the output area's values may still follow.
  bool ok = in.Raw(magic, sizeof magic) && std::memcmp(magic, kReplyMagic, sizeof magic) == 0 &&
            in.I32(result) && ReadSqlca(in, ca) && in.U8(&output);
  *hasOutput = output != 0;
  return ok;
}
