#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbclient/sqlda.h"

// The procedure server's wire format. Requests and replies are written
// field by field in little-endian order, every length bounded, and no
// pointer crosses: a descriptor area travels as its shape (type, length,
// name, indicator, LOB length) and each variable's bytes.

// The largest request the client sends and a worker reads by default.
inline constexpr uint32_t kDefaultRequestLimit = 16u << 20;
// The most variables one descriptor area carries.
inline constexpr int kWireVariablesMax = 1000;
// The longest procedure name ("path!entry") and database name carried.
inline constexpr size_t kWireProcedureMax = 1023;
inline constexpr size_t kWireDatabaseMax = 64;

class WireWriter {
public:
  void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void I16(int16_t value) { Little(static_cast<uint16_t>(value), 2); }
  void I32(int32_t value) { Little(static_cast<uint32_t>(value), 4); }
  void U32(uint32_t value) { Little(value, 4); }
  void Raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
  // A 32-bit length and the bytes.
  void Blob(const void* data, uint32_t size) {
    U32(size);
    Raw(data, size);
  }
  void Text(const std::string& text) { Blob(text.data(), static_cast<uint32_t>(text.size())); }
  const std::string& Bytes() const { return bytes_; }
  // Empties it for the next message, keeping its room.
  void Clear() { bytes_.clear(); }

private:
  void Little(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  std::string bytes_;
};

// Reads what a WireWriter wrote; every read checks the bytes left, and a
// failed read fails all that follow.
class WireReader {
public:
  WireReader(const char* data, size_t size) : data_(data), left_(size) {}
  bool U8(uint8_t* value) {
    uint32_t word;
    if (!Little(&word, 1)) return false;
    *value = static_cast<uint8_t>(word);
    return true;
  }
  bool I16(int16_t* value) {
    uint32_t word;
    if (!Little(&word, 2)) return false;
    *value = static_cast<int16_t>(word);
    return true;
  }
  bool I32(int32_t* value) {
    uint32_t word;
    if (!Little(&word, 4)) return false;
    *value = static_cast<int32_t>(word);
    return true;
  }
  bool U32(uint32_t* value) { return Little(value, 4); }
  bool Raw(void* data, size_t size);
  // A blob of at most max bytes.
  bool Blob(std::string* value, size_t max);
  // The same, left where it lies in the message.
  bool Blob(const char** at, uint32_t* size, size_t max);
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && left_ == 0; }

private:
  bool Take(size_t size, const char** at) {
    if (!ok_ || size > left_) {
      ok_ = false;
      return false;
    }
    *at = data_;
    data_ += size;
    left_ -= size;
    return true;
  }
  // An unsigned little-endian number of the given width.
  bool Little(uint32_t* value, size_t bytes) {
    const char* at;
    if (!Take(bytes, &at)) return false;
    *value = 0;
    for (size_t i = bytes; i-- > 0;) *value = (*value << 8) | static_cast<uint8_t>(at[i]);
    return true;
  }
  const char* data_;
  size_t left_;
  bool ok_ = true;
};

// The bytes a variable's data holds: by its type and length (the LOB
// length of the doubled form for LOBs); -1 for a type that is not carried.
long SqlvarCapacity(const sqlda* area, int index);
// The bytes of a variable's data in use (a LOB's or varying string's own
// length word, bounded by the capacity); -1 for a type not carried.
long SqlvarUsedLength(const sqlda* area, int index);

// Writes a descriptor area (or its absence): shape, data and indicators.
void WriteSqlda(WireWriter& out, const sqlda* area);
// Writes only the variables' data and indicators (the reply).
void WriteSqldaValues(WireWriter& out, const sqlda* area);
// Reads values written by WriteSqldaValues into the area; a value longer
// than its variable's capacity, or of a variable count other than the
// area's, fails.
bool ReadSqldaValues(WireReader& in, sqlda* area);

// Writes the SQLCA; where its message (a 16-bit length, then the room of
// sqlerrmc) lies among the writer's bytes goes to messageAt when given.
void WriteSqlca(WireWriter& out, const sqlca& ca, size_t* messageAt = nullptr);
bool ReadSqlca(WireReader& in, sqlca* ca);
// Puts the text (cut to the room of sqlerrmc) as the message of an SQLCA
// written already, at the place WriteSqlca gave; only what a signal
// handler may call.
void PutSqlcaMessage(char* message, const char* text);

// A descriptor area read from the wire, owning its storage.
class OwnedSqlda {
public:
  // Reads what WriteSqlda wrote. The capacities of all variables together
  // may not exceed the budget, which is reduced by them.
  bool Read(WireReader& in, size_t* budget);
  // NULL when the sender had no area.
  sqlda* Area() { return area_.empty() ? nullptr : reinterpret_cast<sqlda*>(area_.data()); }

private:
  std::vector<char> area_;
  // The variables' buffers, one after another from their offsets.
  std::vector<std::max_align_t> data_;
  std::vector<size_t> offsets_;
  std::vector<int16_t> indicators_;
};
