/*
 * Turns descriptor areas and SQLCAs into message bytes and back. WriteSqlda sends the shapes of
 * all variables first and then their values through WriteSqldaValues, and OwnedSqlda::Read takes
 * both in that order, so a change on one side needs its match on the other. Capacity is the rule
 * both sides share for the size of a variable's data: the writer cuts to it and the reader refuses
 * more. A reply carries values alone, which ReadSqldaValues copies into buffers the receiver
 * already has.
 */
#include "dbclient/procwire.h"

#include <cstring>

namespace {

// The low bit of a type says only whether the variable can be null: 448 and 449 both give 448 and
// share one layout.
int16_t BaseType(int16_t type) { return static_cast<int16_t>(type & ~1); }

bool IsLob(int16_t type) {
  int16_t base = BaseType(type);
  return base == kSqlTypeBlob || base == kSqlTypeClob || base == kSqlTypeDbclob;
}

// A doubled area has a second run of sqld entries, and entry sqld + index starts with the LOB
// length of variable index: with sqld 3, variable 1 has it in entry 4. The test of sqln keeps the
// read within the entries the area has room for.
uint32_t LobLength(const sqlda* area, int index) {
  if (!SqldaIsDoubled(area) || area->sqln < 2 * area->sqld) return 0;
  uint32_t length = 0;
  std::memcpy(&length, &area->sqlvar[area->sqld + index], sizeof length);
  return length;
}

// A length above 32767 sits in the signed field as a negative number: -25536 means 40000.
uint16_t Unsigned(int16_t length) { return static_cast<uint16_t>(length); }

void SetLobLength(sqlda* area, int index, uint32_t length) {
  std::memcpy(&area->sqlvar[area->sqld + index], &length, sizeof length);
}

// The capacity of a variable of this shape.
long Capacity(int16_t type, int16_t length, uint32_t lobLength, bool doubled) {
  switch (BaseType(type)) {
    case kSqlTypeChar:
    case kSqlTypeCString:
    case kSqlTypeDate:
    case kSqlTypeTime:
    case kSqlTypeTimestamp:
      return Unsigned(length);
    case kSqlTypeFloat:
      return Unsigned(length) == 4 ? 4 : 8;
    case kSqlTypeVarchar:
    case kSqlTypeLongVarchar:
      return 2L + Unsigned(length);
    case kSqlTypeDecimal:
      // The low byte is the number of digits. Packed decimal holds two digits a byte and needs a
      // half byte for the sign, so 5 digits take 3 bytes and 6 take 4.
      return (Unsigned(length) & 0xFF) / 2 + 1;
    case kSqlTypeBigint:
      return 8;
    case kSqlTypeInteger:
      return 4;
    case kSqlTypeSmallint:
      return 2;
    case kSqlTypeBlob:
    case kSqlTypeClob:
    case kSqlTypeDbclob:
      return 4L + (doubled ? static_cast<long>(lobLength) : Unsigned(length));
    default:
      return -1;
  }
}

}  // namespace

bool WireReader::Raw(void* data, size_t size) {
  const char* at;
  if (!Take(size, &at)) return false;
  std::memcpy(data, at, size);
  return true;
}

bool WireReader::Blob(std::string* value, size_t max) {
  const char* at;
  uint32_t size;
  if (!Blob(&at, &size, max)) return false;
  value->assign(at, size);
  return true;
}

bool WireReader::Blob(const char** at, uint32_t* size, size_t max) {
  if (!U32(size)) return false;
  // The reader is marked failed as well, because the value's bytes stay unread and a later read
  // would take them for other fields.
  if (*size > max) {
    ok_ = false;
    return false;
  }
  return Take(*size, at);
}

long SqlvarCapacity(const sqlda* area, int index) {
  const sqlvar& var = area->sqlvar[index];
  return Capacity(var.sqltype, var.sqllen, LobLength(area, index), SqldaIsDoubled(area));
}

long SqlvarUsedLength(const sqlda* area, int index) {
  long capacity = SqlvarCapacity(area, index);
  const sqlvar& var = area->sqlvar[index];
  if (capacity < 0 || var.sqldata == nullptr) return capacity < 0 ? -1 : 0;
  if (IsLob(var.sqltype)) {
    uint32_t length;
    std::memcpy(&length, var.sqldata, sizeof length);
    // A length word larger than the room is cut, so that nothing past the buffer is sent: with a
    // capacity of 104, a word of 10 gives 14 and a word of 250 gives 104.
    return length > static_cast<uint32_t>(capacity - 4) ? capacity : 4L + length;
  }
  int16_t base = BaseType(var.sqltype);
  if (base == kSqlTypeVarchar || base == kSqlTypeLongVarchar) {
    uint16_t length;
    std::memcpy(&length, var.sqldata, sizeof length);
    return length > capacity - 2 ? capacity : 2L + length;
  }
  return capacity;
}

void WriteSqldaValues(WireWriter& out, const sqlda* area) {
  out.I16(area->sqld);
  for (int i = 0; i < area->sqld; ++i) {
    const sqlvar& var = area->sqlvar[i];
    long used = SqlvarUsedLength(area, i);
    // The flag keeps a missing buffer apart from a value of no bytes.
    if (var.sqldata == nullptr || used < 0) {
      out.U8(0);
    } else {
      out.U8(1);
      out.Blob(var.sqldata, static_cast<uint32_t>(used));
    }
    if (var.sqlind == nullptr) {
      out.U8(0);
    } else {
      out.U8(1);
      out.I16(*var.sqlind);
    }
  }
}

bool ReadSqldaValues(WireReader& in, sqlda* area) {
  int16_t count;
  if (!in.I16(&count) || count != area->sqld) return false;
  for (int i = 0; i < count; ++i) {
    sqlvar& var = area->sqlvar[i];
    uint8_t hasData;
    if (!in.U8(&hasData)) return false;
    if (hasData != 0) {
      long capacity = SqlvarCapacity(area, i);
      std::string bytes;
      if (capacity < 0 || !in.Blob(&bytes, static_cast<size_t>(capacity))) return false;
      // The bytes are taken from the message even when the variable has no buffer, so that the
      // next field is read from its right place. Values are stored as they arrive: a later failure
      // leaves the earlier variables changed.
      if (var.sqldata != nullptr) std::memcpy(var.sqldata, bytes.data(), bytes.size());
    }
    uint8_t hasIndicator;
    if (!in.U8(&hasIndicator)) return false;
    if (hasIndicator != 0) {
      int16_t indicator;
      if (!in.I16(&indicator)) return false;
      if (var.sqlind != nullptr) *var.sqlind = indicator;
    }
  }
  return true;
}

void WriteSqlda(WireWriter& out, const sqlda* area) {
  if (area == nullptr) {
    out.U8(0);
    return;
  }
  out.U8(1);
  out.Raw(area->sqldaid, sizeof area->sqldaid);
  out.I16(area->sqld);
  for (int i = 0; i < area->sqld; ++i) {
    const sqlvar& var = area->sqlvar[i];
    out.I16(var.sqltype);
    out.I16(var.sqllen);
    out.U32(LobLength(area, i));
    // OwnedSqlda::Read refuses a name length outside 0 to 30, so it is brought into that range
    // here.
    int16_t nameLength = var.sqlname.length < 0 ? 0 : var.sqlname.length > 30 ? 30 : var.sqlname.length;
    out.I16(nameLength);
    out.Raw(var.sqlname.data, sizeof var.sqlname.data);
  }
  WriteSqldaValues(out, area);
}

bool OwnedSqlda::Read(WireReader& in, size_t* budget) {
  // Emptied first, so that Area() gives NULL when the sender had none. After a failed read the
  // area may be half filled and is not to be used.
  area_.clear();
  uint8_t present;
  if (!in.U8(&present)) return false;
  if (present == 0) return true;
  char id[8];
  int16_t count;
  if (!in.Raw(id, sizeof id) || !in.I16(&count) || count < 0 || count > kWireVariablesMax) return false;
  bool doubled = id[6] == '2';
  int room = doubled ? 2 * count : count;
  // The zero fill leaves sqldata and sqlind null until a value or indicator arrives for them.
  area_.assign(SqldaSize(room > 0 ? room : 1), 0);
  sqlda* area = Area();
  std::memcpy(area->sqldaid, id, sizeof id);
  area->sqldabc = static_cast<int32_t>(area_.size());
  area->sqln = static_cast<int16_t>(room);
  area->sqld = count;
  indicators_.assign(count > 0 ? count : 1, 0);
  offsets_.resize(count);
  size_t dataSize = 0;
  for (int i = 0; i < count; ++i) {
    sqlvar& var = area->sqlvar[i];
    uint32_t lobLength;
    int16_t nameLength;
    if (!in.I16(&var.sqltype) || !in.I16(&var.sqllen) || !in.U32(&lobLength) ||
        !in.I16(&nameLength) || !in.Raw(var.sqlname.data, sizeof var.sqlname.data) || nameLength < 0 ||
        nameLength > 30) {
      return false;
    }
    var.sqlname.length = nameLength;
    // Must come before the values are read, since SqlvarCapacity finds the LOB length there.
    if (doubled) SetLobLength(area, i, lobLength);
    long capacity = Capacity(var.sqltype, var.sqllen, lobLength, doubled);
    // The budget is checked before any buffer is allocated, so a message cannot claim more data
    // room than it allows.
    if (capacity < 0 || static_cast<size_t>(capacity) > *budget) return false;
    *budget -= static_cast<size_t>(capacity);
    // Room for a terminating zero, each buffer aligned for any value.
    constexpr size_t kAlign = alignof(std::max_align_t);
    offsets_[i] = dataSize;
    // With an alignment of 16, a capacity of 15 takes 16 bytes and one of 16 takes 32.
    dataSize += (static_cast<size_t>(capacity) + kAlign) & ~(kAlign - 1);
  }
  // The values: each variable's buffer has its full capacity, zero beyond
  // the bytes sent.
  data_.assign((dataSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  int16_t valueCount;
  if (!in.I16(&valueCount) || valueCount != count) return false;
  for (int i = 0; i < count; ++i) {
    sqlvar& var = area->sqlvar[i];
    uint8_t hasData;
    if (!in.U8(&hasData)) return false;
    if (hasData != 0) {
      const char* bytes;
      uint32_t size;
      if (!in.Blob(&bytes, &size, static_cast<size_t>(SqlvarCapacity(area, i)))) return false;
      // The variables point into data_ and indicators_, which have their final size by now; the
      // next Read on this object makes those pointers stale.
      char* buffer = reinterpret_cast<char*>(data_.data()) + offsets_[i];
      std::memcpy(buffer, bytes, size);
      var.sqldata = buffer;
    }
    uint8_t hasIndicator;
    if (!in.U8(&hasIndicator)) return false;
    if (hasIndicator != 0) {
      if (!in.I16(&indicators_[i])) return false;
      var.sqlind = &indicators_[i];
    }
  }
  return true;
}

void WriteSqlca(WireWriter& out, const sqlca& ca, size_t* messageAt) {
  out.Raw(ca.sqlcaid, sizeof ca.sqlcaid);
  out.I32(ca.sqlcabc);
  out.I32(ca.sqlcode);
  // Noted just before the length, so that PutSqlcaMessage can overwrite length and text in place
  // without changing the size of the message.
  if (messageAt != nullptr) *messageAt = out.Bytes().size();
  out.I16(ca.sqlerrml);
  out.Raw(ca.sqlerrmc, sizeof ca.sqlerrmc);
  out.Raw(ca.sqlerrp, sizeof ca.sqlerrp);
  for (int32_t value : ca.sqlerrd) out.I32(value);
  out.Raw(ca.sqlwarn, sizeof ca.sqlwarn);
  out.Raw(ca.sqlstate, sizeof ca.sqlstate);
}

bool ReadSqlca(WireReader& in, sqlca* ca) {
  // Read into a local copy, so that a message cut short leaves the caller's SQLCA as it was.
  sqlca read;
  bool ok = in.Raw(read.sqlcaid, sizeof read.sqlcaid) && in.I32(&read.sqlcabc) && in.I32(&read.sqlcode) &&
            in.I16(&read.sqlerrml) && in.Raw(read.sqlerrmc, sizeof read.sqlerrmc) &&
            in.Raw(read.sqlerrp, sizeof read.sqlerrp);
  for (int32_t& value : read.sqlerrd) ok = ok && in.I32(&value);
  ok = ok && in.Raw(read.sqlwarn, sizeof read.sqlwarn) && in.Raw(read.sqlstate, sizeof read.sqlstate);
  if (ok) *ca = read;
  return ok;
}

void PutSqlcaMessage(char* message, const char* text) {
  constexpr size_t kRoom = sizeof(sqlca::sqlerrmc);
  const size_t length = strnlen(text, kRoom);
  message[0] = static_cast<char>(length & 0xFF);
  message[1] = static_cast<char>(length >> 8);
  // Clears the whole room first, so that nothing of a longer earlier message remains behind a
  // shorter one.
  std::memset(message + 2, 0, kRoom);
  std::memcpy(message + 2, text, length);
}
