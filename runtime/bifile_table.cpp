/*
 * Keeps the table of open file numbers and carries out the BASIC statements that open, close and
 * query them. An open resolves the path, checks number, mode, lock and sharing, and then gets a
 * descriptor and wraps it in a stream; the entry enters g_files once that stream exists. The slot
 * of a number is its value minus one. g_openFiles has to change together with the slots, because
 * CloseAllFiles stops as soon as it reads zero. Code that transfers bytes calls PrepareRead or
 * PrepareWrite first, since one stream may serve both directions.
 */
#include "runtime/bifile_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "runtime/bifileerror.h"
#include "runtime/bifilepath.h"
#include "symbols/builtin_slots.h"
#include "values/biscopedstring.h"

namespace {

constexpr int32_t kFileNumbers = 255;
constexpr size_t kMaxPathBytes = 260;
constexpr int32_t kSequentialBuffer = 512;
constexpr int32_t kRandomRecord = 128;

// A null slot is a free number. Destroying an entry does not close its stream, so CloseStream must
// run before the owner goes away.
std::array<std::unique_ptr<FileEntry>, kFileNumbers> g_files;
// The entries in use, so that closing every file of a run that opened
// none costs nothing.
int32_t g_openFiles = 0;
bool g_resetFlag = false;

struct OpenForm {
  FileOpenFlags flags;
  const char* streamMode;
  int32_t access;  // what the entry keeps
};

// The open flags and stream mode of a mode and access; false for a
// combination that does not exist.
bool OpenFormOf(int32_t mode, int32_t access, OpenForm* form) {
  // Access 0 means that none was given. Random and Binary keep that 0 in the form, which is how
  // OpenDescriptor knows that it may fall back to less access.
  const bool record = mode == kFileModeRandom || mode == kFileModeBinary;
  if (mode == kFileModeInput && (access == 0 || access == kFileAccessRead)) {
    *form = {{.read = true}, "rb", kFileAccessRead};
  } else if (mode == kFileModeOutput && (access == 0 || access == kFileAccessWrite)) {
    *form = {{.write = true, .create = true, .truncate = true}, "wb", kFileAccessWrite};
  } else if (record && (access == 0 || access == kFileAccessReadWrite)) {
    *form = {{.read = true, .write = true, .create = true}, "r+b", access};
  } else if (record && access == kFileAccessRead) {
    *form = {{.read = true}, "rb", kFileAccessRead};
  } else if (record && access == kFileAccessWrite) {
    *form = {{.write = true, .create = true}, "wb", kFileAccessWrite};
  } else if (mode == kFileModeAppend && (access == 0 || access == kFileAccessWrite)) {
    *form = {{.write = true, .create = true, .append = true}, "ab", kFileAccessWrite};
  } else if (mode == kFileModeAppend && access == kFileAccessReadWrite) {
    *form = {{.read = true, .write = true, .create = true, .append = true}, "a+b",
             kFileAccessReadWrite};
  } else {
    // Input with write access ends here, for example, and the open then raises kInvalidArgument.
    return false;
  }
  return true;
}

// Access 0 passes both this test and Writes, so a Random file opened without an access counts as
// reading and writing.
bool Reads(int32_t access) { return access != kFileAccessWrite; }
bool Writes(int32_t access) { return access != kFileAccessRead; }
bool DeniesRead(int32_t lock) { return lock == 2 || lock == 4; }
bool DeniesWrite(int32_t lock) { return lock == 3 || lock == 4; }

// The identity finds the same file under another name, such as a link. It is null when the path
// does not exist yet, and then the path alone decides.
bool SameFile(const FileEntry& entry, const std::string& path, const FileIdentity* identity) {
  return entry.path == path || (identity && entry.identity == *identity);
}

// The modes that may share one file: Input with Input, Random and Binary
// with each other.
bool ModesShare(int32_t newMode, int32_t oldMode) {
  if (newMode == kFileModeInput) return oldMode == kFileModeInput;
  if (newMode == kFileModeRandom || newMode == kFileModeBinary)
    return oldMode == kFileModeRandom || oldMode == kFileModeBinary;
  // A new Output or Append never shares, not even with an old open of the same mode.
  return false;
}

// Refuses an open that another open file of the same file does not allow:
// 55 for modes that may not share it, 70 for what a Lock clause denies.
void CheckSharing(const std::string& path, int32_t mode, int32_t access, int32_t lock) {
  FileIdentity identity;
  const bool exists = FileIdentityOf(path, &identity) == 0;
  for (const auto& other : g_files) {
    if (!other || !SameFile(*other, path, exists ? &identity : nullptr)) continue;
    if (!ModesShare(mode, other->mode)) return RaisePathError(kFileAlreadyOpen, path);
    // The locks are tested in both directions: the older open's lock against the new access, then
    // the new lock against the older access. A new lock of 2 against a file open with access 1 is
    // denied, because that file reads.
    const bool denied = (DeniesRead(other->lock) && Reads(access)) ||
                        (DeniesWrite(other->lock) && Writes(access)) ||
                        (DeniesRead(lock) && Reads(other->access)) ||
                        (DeniesWrite(lock) && Writes(other->access));
    if (denied) return RaisePathError(kPermissionDenied, path);
  }
}

bool IsDirectory(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens the descriptor; a Random or Binary file without an access that
// cannot be opened to read and write is tried write-only, then read-only,
// and keeps the access it got. A directory is refused (EISDIR).
int OpenDescriptor(const std::string& path, int32_t mode, int32_t access, OpenForm* form,
                   int* descriptor) {
  int error = FileOpen(path, form->flags, descriptor);
  const bool record = mode == kFileModeRandom || mode == kFileModeBinary;
  // Opening a directory just for reading can succeed at system level, so the descriptor itself has
  // to be examined.
  if (error == 0 && IsDirectory(*descriptor)) {
    close(*descriptor);
    return EISDIR;
  }
  // An access that the program stated is not weakened; its error goes straight back.
  if (error == 0 || !record || access != 0) return error;
  OpenForm writeOnly = {{.write = true, .create = true}, "wb", kFileAccessWrite};
  // On success the form is replaced too, because the caller takes the kept access, the update flag
  // and the stream mode from it.
  if (FileOpen(path, writeOnly.flags, descriptor) == 0) {
    *form = writeOnly;
    return 0;
  }
  OpenForm readOnly = {{.read = true, .create = true}, "rb", kFileAccessRead};
  if (FileOpen(path, readOnly.flags, descriptor) == 0) {
    *form = readOnly;
    return 0;
  }
  // The error is that of the first attempt, to read and write, not of the fallbacks.
  return error;
}

std::string NumberText(int32_t number) { return std::to_string(number); }

// Flushes and closes the entry's stream; the errno of a failure, else 0.
int CloseStream(FileEntry& entry) {
  // The errno of the flush is saved first and wins over one from fclose. The stream pointer is
  // dropped even on failure, since fclose ends the stream either way.
  int error = fflush(entry.stream) != 0 ? errno : 0;
  if (fclose(entry.stream) != 0 && error == 0) error = errno;
  entry.stream = nullptr;
  return error;
}

// Closes one number: a flush that finds the disk full raises 61 and the
// file stays open; otherwise the slot is emptied.
void CloseNumber(int32_t number) {
  // A number that is out of range or not open is passed over without an error.
  FileEntry* entry = FindFileEntry(number);
  if (!entry) return;
  // The explicit flush comes before the slot is touched, so on a full disk the entry is still in
  // place. Other flush errors do not stop the close.
  if (fflush(entry->stream) != 0 && (errno == ENOSPC || errno == EDQUOT))
    return RaiseError(kDiskFull);
  std::unique_ptr<FileEntry> owned = std::move(g_files[number - 1]);
  --g_openFiles;
  CloseStream(*owned);
}

}  // namespace

FileEntry* FindFileEntry(int32_t number) {
  if (number < 1 || number > kFileNumbers) return nullptr;
  return g_files[number - 1].get();
}

FileEntry& OpenFileEntry(int32_t number) {
  FileEntry* entry = FindFileEntry(number);
  if (!entry) {
    RaisePathError(kBadFileNameOrNumber, NumberText(number));
    // The function returns a reference, so it needs an object even here; this one has a null
    // stream.
    static FileEntry none;  // only reached when the raise returns
    return none;
  }
  return *entry;
}

bool IsFileOpenByPath(const std::string& absolutePath) {
  FileIdentity identity;
  const bool exists = FileIdentityOf(absolutePath, &identity) == 0;
  for (const auto& entry : g_files)
    if (entry && SameFile(*entry, absolutePath, exists ? &identity : nullptr)) return true;
  return false;
}

std::string LocalFilePath(std::string_view path, int32_t tooLongError) {
  // The limit applies to the path as given, before a drive is dropped: 260 bytes pass and 261
  // raise.
  if (path.size() > kMaxPathBytes) {
    RaisePathError(tooLongError, path);
    return std::string();
  }
  std::string slashed = SlashPath(path);
  if (HasDrive(slashed) && slashed[0] != 'C' && slashed[0] != 'c') {
    RaisePathError(kDeviceUnavailable, slashed);
    return std::string();
  }
  return WithoutDrive(slashed);
}

std::string AbsoluteFilePath(std::string_view path, int32_t tooLongError, int32_t emptyError) {
  std::string local = LocalFilePath(path, tooLongError);
  // The test sees the path after the drive is dropped, while the error text carries the path as
  // given.
  if (local.empty()) {
    RaisePathError(emptyError, path);
    return std::string();
  }
  std::string absolute;
  if (AbsolutePath(local, &absolute) != 0) {
    RaisePathError(kPathFileAccessError, local);
    return std::string();
  }
  return absolute;
}

void PrepareRead(FileEntry& entry) {
  // Seeking to the current position moves nothing, but C requires a positioning call or a flush
  // between a write and a read on an update stream. Reads that follow reads skip it.
  if (entry.update && entry.writing) SetFilePosition(entry, FilePosition(entry));
  entry.writing = false;
}

void PrepareWrite(FileEntry& entry) {
  // A new entry has writing false, so the first write on an update stream also seeks once; further
  // writes in a row do not.
  if (entry.update && !entry.writing) SetFilePosition(entry, FilePosition(entry));
  entry.writing = true;
}

int64_t FilePosition(FileEntry& entry) {
  off_t position = ftello(entry.stream);
  if (position < 0) RaiseError(kPathFileAccessError);
  return position;
}

void SetFilePosition(FileEntry& entry, int64_t position) {
  if (fseeko(entry.stream, static_cast<off_t>(position), SEEK_SET) != 0)
    RaiseError(kPathFileAccessError);
}

int64_t FileBytesLeft(FileEntry& entry) {
  struct stat status {};
  if (fstat(entry.descriptor, &status) != 0) RaiseError(kPathFileAccessError);
  // This must come before FilePosition, which would raise on a pipe because a pipe has no
  // position.
  if (!S_ISREG(status.st_mode)) return INT64_MAX;
  // A position beyond the end gives 0: size 10 and position 15 would otherwise yield -5. The size
  // from fstat includes what WriteFileBytes wrote, as that flushes each time.
  return std::max<int64_t>(0, status.st_size - FilePosition(entry));
}

bool CloseAllFiles() {
  bool intact = true;
  for (auto& entry : g_files) {
    // With a single file open as number 1, the loop ends at the second slot.
    if (g_openFiles == 0) break;
    if (!entry) continue;
    std::unique_ptr<FileEntry> owned = std::move(entry);
    --g_openFiles;
    // A failure is remembered and the loop goes on, so one bad file does not keep the others open.
    if (CloseStream(*owned) != 0) intact = false;
  }
  return intact;
}

bool TakeFileResetFlag() {
  bool flag = g_resetFlag;
  g_resetFlag = false;
  return flag;
}

void ZbiBuiltIn_Open(BiString pathArgument, int16_t mode, int16_t access, int16_t lock,
                     int16_t number, int16_t recordLength) {
  ScopedString pathText(pathArgument);
  if (mode == 0) mode = kFileModeRandom;
  int32_t length = recordLength;
  // A length of -1 selects the default: 512 for the sequential modes and 128 for Random and
  // Binary. Other values below 1, such as 0 or -2, are refused.
  if (length == -1) {
    const bool sequential =
        mode == kFileModeInput || mode == kFileModeOutput || mode == kFileModeAppend;
    length = sequential ? kSequentialBuffer : kRandomRecord;
  }
  if (length < 1) return RaiseError(kInvalidArgument);
  const std::string path = AbsoluteFilePath(pathText.Text(), kBadFileName, kBadFileNameOrNumber);
  // In every mode a missing directory is 76, not the 53 of a missing file.
  const std::string directory = DirectoryPart(path);
  // The leading :: is needed because the parameter named access hides the system function.
  if (!directory.empty() && ::access(directory.c_str(), F_OK) != 0)
    return RaisePathError(kPathNotFound, path);
  // This range check must precede the indexing of g_files with number - 1.
  if (number < 1 || number > kFileNumbers)
    return RaisePathError(kBadFileNameOrNumber, NumberText(number));
  if (g_files[number - 1]) return RaisePathError(kFileAlreadyOpen, path);
  OpenForm form;
  if (!OpenFormOf(mode, access, &form)) return RaiseError(kInvalidArgument);
  if (lock < 0 || lock > 4) return RaiseError(kInvalidArgument);
  // Sharing is checked before the descriptor is opened, because opening for Output truncates and
  // would empty a file still in use. It gets form.access: Output without an access then counts as
  // writing, not as both.
  CheckSharing(path, mode, form.access, lock);

  int descriptor = -1;
  if (int error = OpenDescriptor(path, mode, access, &form, &descriptor); error != 0) {
    if (error == EAGAIN) error = EACCES;
    return MapErrnoToError(error, path);
  }
  auto entry = std::make_unique<FileEntry>();
  entry->mode = mode;
  // The form is read after OpenDescriptor, which may have reduced the access.
  entry->access = form.access;
  entry->lock = lock;
  entry->recordLength = length;
  entry->path = path;
  entry->descriptor = descriptor;
  entry->update = form.flags.read && form.flags.write;
  // The identity is taken from the descriptor, so a file that this open has just created has one
  // as well.
  FileIdentityOfDescriptor(descriptor, &entry->identity);
  // From here a successful stream owns the descriptor, and fclose closes both. fdopen does not
  // truncate for "wb"; truncation depends on the open flags alone.
  entry->stream = fdopen(descriptor, form.streamMode);
  if (!entry->stream) {
    // The errno is saved before close can overwrite it.
    int error = errno != 0 ? errno : EMFILE;
    close(descriptor);
    return MapErrnoToError(error, path);
  }
  // setvbuf has to come before any other operation on the stream. For sequential files the record
  // length serves as the buffer size.
  if (!entry->IsRecordFile()) setvbuf(entry->stream, nullptr, _IOFBF, static_cast<size_t>(length));
  // The reference is taken before the move, which leaves entry null; the object itself stays where
  // it is.
  FileEntry& opened = *entry;
  g_files[number - 1] = std::move(entry);
  ++g_openFiles;
  // Moving to the end makes FilePosition report the file's size before the first write.
  if (mode == kFileModeAppend && fseeko(opened.stream, 0, SEEK_END) != 0)
    RaiseError(kPathFileAccessError);
}

void ZbiBuiltIn_Close(int16_t count, int16_t* numbers) {
  if (count == 0) {
    CloseAllFiles();
    return;
  }
  for (int16_t i = 0; i < count; ++i) CloseNumber(numbers[i]);
}

void ZbiBuiltIn_Reset() {
  CloseAllFiles();
  g_resetFlag = true;
}

// Gives the lowest free number: with 1, 2 and 4 open it is 3. Nothing is reserved, so a second
// call without an open in between gives the same number.
int16_t ZbiBuiltIn_FreeFile() {
  for (int32_t i = 0; i < kFileNumbers; ++i)
    if (!g_files[i]) return static_cast<int16_t>(i + 1);
  RaiseError(kTooManyFiles);
  return 0;
}

int32_t ZbiBuiltIn_FileAttr(int16_t number, int16_t kind) {
  FileEntry& entry = OpenFileEntry(number);
  if (kind == 1) return entry.mode;
  if (kind == 2) return entry.descriptor;
  RaiseError(kInvalidArgument);
  return 0;
}
