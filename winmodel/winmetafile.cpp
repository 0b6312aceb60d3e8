/*
 * Stores metafiles as byte vectors behind handles, taken from memory, from a file or from another
 * metafile. Bytes from memory or a file must pass the header check before they are stored, so the
 * other functions can count on a complete header. The records after it are checked only when the
 * metafile is played.
 */
#include "winmodel/winmetafile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/zuunaligned.h"
#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

struct MetafileRecord {
  std::vector<uint8_t> bytes;
};
using Metafiles = GdiTable<MetafileRecord, HandleKind::Metafile>;

constexpr size_t kHeaderBytes = 18;


// The metafile's size in bytes by its header; 0 when it is no header.
uint64_t CountedBytes(const uint8_t* bytes, uint64_t available) {
  if (available < kHeaderBytes) return 0;
  const uint16_t type = ReadLittleU16(bytes);
  if ((type != 1 && type != 2) || ReadLittleU16(bytes + 2) != kHeaderBytes / 2) return 0;
  // Widened before doubling: a count of 0x80000000 words would wrap to 0 in 32 bits.
  const uint64_t size = uint64_t{ReadLittleU32(bytes + 6)} * 2;
  // A count of 12 words means 24 bytes: with 30 available the answer is 24 and the callers leave
  // the rest out, with 20 available it is 0.
  return size >= kHeaderBytes && size <= available ? size : 0;
}

HMETAFILE Add(const uint8_t* bytes, uint64_t size) {
  auto record = std::make_unique<MetafileRecord>();
  record->bytes.assign(bytes, bytes + size);
  return HandleOf<HMETAFILE>(Metafiles::Add(std::move(record)));
}

MetafileRecord* Find(HMETAFILE metafile) { return Metafiles::Find(HandleValue(metafile)); }

}  // namespace

HMETAFILE SetMetaFileBitsEx(UINT size, const void* bytes) {
  if (!bytes) return nullptr;
  const auto* data = static_cast<const uint8_t*>(bytes);
  const uint64_t counted = CountedBytes(data, size);
  return counted ? Add(data, counted) : nullptr;
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer) {
  MetafileRecord* record = Find(metafile);
  if (!record) return 0;
  const UINT bytes = static_cast<UINT>(record->bytes.size());
  if (!buffer) return bytes;
  if (size < bytes) return 0;
  std::memcpy(buffer, record->bytes.data(), bytes);
  return bytes;
}

HMETAFILE GetMetaFileA(LPCSTR path) {
  if (!path) return nullptr;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  uint8_t header[kHeaderBytes];
  // A failed open leaves the pointer null, and unique_ptr does not call fclose for null.
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return nullptr;
  // The header counts the bytes; a file must hold them all.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
  const long length = std::ftell(file.get());
  // ftell answers -1 on failure; the test for a positive length keeps that from becoming a huge
  // unsigned size.
  const uint64_t counted = length > 0 ? CountedBytes(header, uint64_t(length)) : 0;
  if (!counted) return nullptr;
  std::vector<uint8_t> bytes(counted);
  // Back to the start, because the stored bytes include the header already read.
  std::rewind(file.get());
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return nullptr;
  return Add(bytes.data(), bytes.size());
}

HMETAFILE CopyMetaFileA(HMETAFILE metafile, LPCSTR path) {
  MetafileRecord* record = Find(metafile);
  if (!record) return nullptr;
  if (path) {
    // The file is closed by hand in the last test below, since buffered data may fail to reach the
    // disk only then. release() keeps the unique_ptr from closing it a second time; after a failed
    // write the unique_ptr does the closing.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file ||
        std::fwrite(record->bytes.data(), 1, record->bytes.size(), file.get()) != record->bytes.size() ||
        std::fclose(file.release()) != 0)
      return nullptr;
  }
  return Add(record->bytes.data(), record->bytes.size());
}

int32_t DeleteMetaFile(HMETAFILE metafile) { return Metafiles::Remove(HandleValue(metafile)); }

int32_t PlayMetaFile(HDC dc, HMETAFILE metafile) {
  MetafileRecord* record = Find(metafile);
  if (!DeviceContexts::Find(HandleValue(dc)) || !record) return 0;
  const std::vector<uint8_t>& bytes = record->bytes;
  // The first record follows the header, whose 9 words put it at byte 18.
  uint64_t at = uint64_t{ReadLittleU16(bytes.data() + 2)} * 2;
  while (at + 6 <= bytes.size()) {
    const uint64_t length = uint64_t{ReadLittleU32(bytes.data() + at)} * 2;
    // A length of at least 6 also makes each round move forward; a size of 0 would otherwise loop
    // forever.
    if (length < 6 || length > bytes.size() - at) return 0;
    // The end record must be exactly 3 words long; bytes after it are not looked at.
    if (ReadLittleU16(bytes.data() + at + 4) == 0) return length == 6;
    at += length;
  }
  // The bytes ran out before an end record came.
  return 0;
}

int32_t LiveMetafileCount() { return Metafiles::Count(); }

}  // namespace wm
