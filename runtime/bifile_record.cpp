// Put # and Get #: records of Random and Binary files, written and read
// field by field, little-endian.

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The value of one record item, read but not yet stored. Get # reads every
// item into one of these and stores them only when the whole record was
// read, so that a refused record leaves every variable as it was.
class PendingItem {
public:
  explicit PendingItem(const RecordItem& item) : item_(item) { VariantInit(&variant_); }
  PendingItem(const PendingItem&) = delete;
  PendingItem& operator=(const PendingItem&) = delete;
  ~PendingItem() {
    ClearVariant(&variant_);
    if (string_.text) FreeString(string_.text, string_.length);
  }

  const RecordItem& Item() const { return item_; }
  VARIANT* Variant() { return &variant_; }
  // A Random file's String: the new String, which this item owns.
  void SetString(BiString value) { string_ = value; }
  // The bytes of a fixed-size item (a number, a fixed-length String, a
  // Binary file's String), as many as the variable holds, zeros to start.
  std::string& Bytes() { return bytes_; }

  // Hands the value over to the variable.
  void Store() {
    switch (item_.typeCode) {
      case kTypeVariant: {
        auto* variable = static_cast<VARIANT*>(item_.address);
        ClearVariant(variable);
        *variable = variant_;
        VariantInit(&variant_);
        return;
      }
      case kTypeString: {
        auto* variable = static_cast<BiString*>(item_.address);
        if (string_.text) {
          FreeString(variable->text, variable->length);
          *variable = string_;
          string_ = {};
        } else if (!bytes_.empty()) {
          std::memcpy(variable->text, bytes_.data(), bytes_.size());
        }
        return;
      }
      default: std::memcpy(item_.address, bytes_.data(), bytes_.size());
    }
  }

private:
  const RecordItem& item_;
  VARIANT variant_;
  BiString string_{};
  std::string bytes_;
};

class RecordReader {
public:
  explicit RecordReader(FileEntry& entry) : entry_(entry) {}

  // Counts bytes against the record length of a Random file (59 beyond it).
  void Use(size_t n) {
    used_ += static_cast<int64_t>(n);
    if (entry_.mode == kFileModeRandom && used_ > entry_.recordLength) Refuse(kBadRecordLength);
  }

  bool Read(void* into, size_t n) {
    Use(n);
    if (refused_) return false;
    if (ReadExactly(entry_, into, n)) return true;
    if (ferror(entry_.stream)) refused_ = true;
    return false;
  }

  // Whether a read raised an error: the record is then not stored.
  bool Refused() const { return refused_; }

  // A stored length is checked against the record (59) and against the
  // bytes left in the file (62 at its end, else 59) before anything is
  // allocated for it.
  void CheckStoredLength(uint32_t length) {
    if (entry_.mode == kFileModeRandom && used_ + int64_t{length} > entry_.recordLength)
      return Refuse(kBadRecordLength);
    const int64_t left = FileBytesLeft(entry_);
    if (int64_t{length} > left) Refuse(left == 0 ? kInputPastEndOfFile : kBadRecordLength);
  }

  // Reads the item's value; the end of the file gives Empty, an empty
  // String or zeros.
  void ReadItem(PendingItem& pending) {
    const RecordItem& item = pending.Item();
    switch (item.typeCode) {
      case kTypeVariant: return Variant(pending.Variant());
      case kTypeString: return String(pending, *static_cast<const BiString*>(item.address));
      default: return Block(pending.Bytes(), item.size);
    }
  }

private:
  void Variant(VARIANT* variant) {
    uint16_t tag = 0;
    if (!Read(&tag, sizeof tag)) {
      if (!feof(entry_.stream)) Refuse(kBadRecordLength);
      return;
    }
    if (tag > kLastRecordVariantType) return Refuse(kInvalidArgument);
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
        if (refused_) return;
        std::string text(length, '\0');
        Read(text.data(), length);
        BiString temporary = TemporaryStringOf(text);
        return StringToVariant(variant, temporary.text, temporary.length);
      }
      default: break;
    }
    *variant = value;
  }

  // A Random file's String is stored with its length; a Binary file's
  // fills the variable's present length.
  void String(PendingItem& pending, const BiString& variable) {
    uint32_t length = variable.length & BiStringLengthMask;
    if (entry_.mode == kFileModeRandom) {
      if (!Read(&length, sizeof length)) {
        if (!feof(entry_.stream)) return Refuse(kBadRecordLength);
        length = 0;
      }
      CheckStoredLength(length);
      if (refused_) return;
      std::string text(length, '\0');
      Read(text.data(), length);
      BiString value = AllocString(length);
      if (length != 0) std::memcpy(value.text, text.data(), length);
      return pending.SetString(value);
    }
    Block(pending.Bytes(), static_cast<int32_t>(length));
  }

  void Block(std::string& bytes, int32_t size) {
    bytes.assign(static_cast<size_t>(size), '\0');
    Read(bytes.data(), bytes.size());
  }

  void Refuse(int32_t error) {
    refused_ = true;
    RaiseError(error);
  }

  FileEntry& entry_;
  int64_t used_ = 0;
  bool refused_ = false;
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
  std::vector<std::unique_ptr<PendingItem>> record;
  record.reserve(static_cast<size_t>(items.count));
  for (int32_t i = 0; i < items.count; ++i) {
    const RecordItem& item = items.Items()[i];
    if (item.typeCode == kTypeObject || item.typeCode == kTypeArray)
      return RaiseError(kTypeMismatch);
    record.push_back(std::make_unique<PendingItem>(item));
    reader.ReadItem(*record.back());
    if (reader.Refused()) return;
  }
  for (auto& pending : record) pending->Store();
}
