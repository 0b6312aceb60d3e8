// Put # and Get #: records of Random and Binary files, written and read
// field by field, little-endian.

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin_items.h"
#include "runtime/bifile_table.h"
#include "runtime/bifile_write.h"
#include "runtime/bifileerror.h"
#include "symbols/builtin_slots.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are written in memory order");

constexpr uint16_t kLastRecordVariantType = VT_BSTR;

template <typename T>
void Append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of a Variant: its type tag, then its value.
void AppendVariant(std::string& bytes, const VARIANT& value) {
  if (value.vt > kLastRecordVariantType) return RaiseError(kInvalidArgument);
  Append<uint16_t>(bytes, value.vt);
  switch (value.vt) {
    case VT_I2: return Append(bytes, value.iVal);
    case VT_I4: return Append(bytes, value.lVal);
    case VT_R4: return Append(bytes, value.fltVal);
    case VT_R8: return Append(bytes, value.dblVal);
    case VT_CY: return Append(bytes, value.cyVal);
    case VT_DATE: return Append(bytes, value.date);
    case VT_BSTR: {
      uint32_t length = 0;
      char* text = BstrToText(value.bstrVal, &length);
      if (!text) return RaiseError(kInsufficientMemory);
      Append<uint32_t>(bytes, length);
      bytes.append(text, length);
      FreeString(text, length);
      return;
    }
    default: return;
  }
}

// The bytes of one record item.
std::string ItemBytes(const FileEntry& entry, const RecordItem& item) {
  std::string bytes;
  switch (item.typeCode) {
    case kTypeVariant:
      AppendVariant(bytes, *static_cast<const VARIANT*>(item.address));
      break;
    case kTypeString: {
      const BiString& text = *static_cast<const BiString*>(item.address);
      const uint32_t length = text.length & BiStringLengthMask;
      if (entry.mode == kFileModeRandom) Append<uint32_t>(bytes, length);
      bytes.append(text.text, length);
      break;
    }
    case kTypeObject:
    case kTypeArray:
      RaiseError(kTypeMismatch);
      break;
    default:
      bytes.assign(static_cast<const char*>(item.address), static_cast<size_t>(item.size));
  }
  return bytes;
}

FileEntry& RecordFileEntry(int16_t number, int32_t deniedAccess) {
  FileEntry& entry = OpenFileEntry(number);
  if (!entry.IsRecordFile()) RaiseError(kBadFileMode);
  else if (entry.access == deniedAccess) RaiseError(kPathFileAccessError);
  return entry;
}

// Moves to the record or byte position, or for a Random file without one
// to the start of the next whole record.
void MoveToRecord(FileEntry& entry, int32_t position, int32_t positioned) {
  if (positioned && position < 1) return RaiseError(kBadRecordNumber);
  const int64_t size = entry.mode == kFileModeRandom ? entry.recordLength : 1;
  if (positioned) return SetFilePosition(entry, (int64_t{position} - 1) * size);
  const int64_t current = FilePosition(entry);
  SetFilePosition(entry, (current + size - 1) / size * size);
}

// Reads exactly n bytes: false at the end of the file before them, and a
// short read elsewhere raises the mapped error.
bool ReadExactly(FileEntry& entry, void* into, size_t n) {
  if (n == 0) return true;
  errno = 0;
  if (fread(into, 1, n, entry.stream) == n) return true;
  if (!feof(entry.stream) && errno != 0) MapErrnoToError(errno, entry.path);
  return false;
}

class RecordReader {
public:
  explicit RecordReader(FileEntry& entry) : entry_(entry) {}

  // Counts bytes against the record length of a Random file (59 beyond it).
  void Use(size_t n) {
    used_ += static_cast<int64_t>(n);
    if (entry_.mode == kFileModeRandom && used_ > entry_.recordLength) RaiseError(kBadRecordLength);
  }

  bool Read(void* into, size_t n) {
    Use(n);
    return ReadExactly(entry_, into, n);
  }

  // A stored length is checked against the record (59) and against the
  // bytes left in the file (62 at its end, else 59) before anything is
  // allocated for it.
  void CheckStoredLength(uint32_t length) {
    if (entry_.mode == kFileModeRandom && used_ + int64_t{length} > entry_.recordLength)
      return RaiseError(kBadRecordLength);
    const int64_t left = FileBytesLeft(entry_);
    if (int64_t{length} > left) RaiseError(left == 0 ? kInputPastEndOfFile : kBadRecordLength);
  }

  void Variant(VARIANT* variant) {
    ClearVariant(variant);
    uint16_t tag = 0;
    if (!Read(&tag, sizeof tag)) {
      if (!feof(entry_.stream)) RaiseError(kBadRecordLength);
      return;
    }
    if (tag > kLastRecordVariantType) return RaiseError(kInvalidArgument);
    VARIANT value;
    VariantInit(&value);
    value.vt = tag;
    switch (tag) {
      case VT_I2: Read(&value.iVal, 2); break;
      case VT_I4: Read(&value.lVal, 4); break;
      case VT_R4: Read(&value.fltVal, 4); break;
      case VT_R8: Read(&value.dblVal, 8); break;
      case VT_CY: Read(&value.cyVal, 8); break;
      case VT_DATE: Read(&value.date, 8); break;
      case VT_BSTR: {
        uint32_t length = 0;
        Read(&length, sizeof length);
        CheckStoredLength(length);
        std::string text(length, '\0');
        Read(text.data(), length);
        BiString temporary = TemporaryStringOf(text);
        return StringToVariant(variant, temporary.text, temporary.length);
      }
      default: break;
    }
    *variant = value;
  }

  // A Random file's String keeps its old value until the whole new one is
  // read.
  void String(BiString* variable) {
    uint32_t length = variable->length & BiStringLengthMask;
    if (entry_.mode == kFileModeRandom) {
      if (!Read(&length, sizeof length)) {
        if (!feof(entry_.stream)) return RaiseError(kBadRecordLength);
        length = 0;
      }
      CheckStoredLength(length);
      std::string text(length, '\0');
      Read(text.data(), length);
      BiString value = AllocString(length);
      if (length != 0) std::memcpy(value.text, text.data(), length);
      FreeString(variable->text, variable->length);
      *variable = value;
      return;
    }
    if (length == 0) return;
    std::memset(variable->text, 0, length);
    Read(variable->text, length);
  }

  void Block(void* into, int32_t size) {
    std::memset(into, 0, static_cast<size_t>(size));
    Read(into, static_cast<size_t>(size));
  }

private:
  FileEntry& entry_;
  int64_t used_ = 0;
};

}  // namespace

void ZbiBuiltIn_Put(int16_t number, int32_t position, int32_t positioned, void* list) {
  FileEntry& entry = RecordFileEntry(number, kFileAccessRead);
  RecordItemList& items = *static_cast<RecordItemList*>(list);
  MoveToRecord(entry, position, positioned);
  int64_t used = 0;
  for (int32_t i = 0; i < items.count; ++i) {
    std::string bytes = ItemBytes(entry, items.Items()[i]);
    used += static_cast<int64_t>(bytes.size());
    if (entry.mode == kFileModeRandom && used > entry.recordLength)
      return RaiseError(kBadRecordLength);
    WriteFileBytes(entry, bytes);
  }
}

void ZbiBuiltIn_Get(int16_t number, int32_t position, int32_t positioned, void* list) {
  FileEntry& entry = RecordFileEntry(number, kFileAccessWrite);
  RecordItemList& items = *static_cast<RecordItemList*>(list);
  MoveToRecord(entry, position, positioned);
  PrepareRead(entry);
  RecordReader reader(entry);
  for (int32_t i = 0; i < items.count; ++i) {
    const RecordItem& item = items.Items()[i];
    switch (item.typeCode) {
      case kTypeVariant: reader.Variant(static_cast<VARIANT*>(item.address)); break;
      case kTypeString: reader.String(static_cast<BiString*>(item.address)); break;
      case kTypeObject:
      case kTypeArray: return RaiseError(kTypeMismatch);
      default: reader.Block(item.address, item.size);
    }
  }
}
