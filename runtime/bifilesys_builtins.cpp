// The built-ins on names in the file system that search or move files:
// Dir$, Kill, Name and FileCopy.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "platform/file_system.h"
#include "runtime/bifile_table.h"
#include "runtime/bifile_write.h"
#include "runtime/bifileerror.h"
#include "runtime/bifilepath.h"
#include "runtime/bifilesearch.h"
#include "symbols/builtin_slots.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"

namespace {

constexpr int16_t kSearchVolumeLabel = 8;
constexpr int16_t kSearchDirectories = 16;
constexpr int16_t kSearchAttributeLimit = 63;
constexpr size_t kCopyBuffer = 65536;

// The Dir$ search in progress: its matches and the next one to give.
struct DirSearch {
  // Tells a search that can be continued from none at all, which an empty list of names could not.
  bool inProgress = false;
  std::vector<std::string> names;
  size_t next = 0;
};
DirSearch g_search;

// Gives the matches one per call, the first in the same call that starts the search. With two
// matches the third call gives "" and drops the search, so a fourth call without arguments raises
// the error.
BiString NextMatch() {
  if (g_search.next < g_search.names.size())
    return TemporaryStringOf(g_search.names[g_search.next++]);
  g_search = DirSearch{};
  return TemporaryStringOf("");
}

// The pattern of Dir$ with the trailing blanks of its file part removed;
// a file part that starts with a blank and holds more raises 52.
std::string TrimmedPattern(const std::string& pattern) {
  FileSearchPattern parts = SplitSearchPattern(pattern);
  std::string& file = parts.filePattern;
  while (!file.empty() && file.back() == ' ') file.pop_back();
  if (!file.empty() && pattern.size() > parts.directory.size() &&
      pattern[parts.directory.size()] == ' ')
    RaisePathError(kBadFileNameOrNumber, pattern);
  if (file.empty() || file == "." || file == "..") {
    if (!file.empty()) file += '/';
    file += "*.*";
  }
  return parts.directory + file;
}

// Deletes one file: 55 when it is open under a file number, 53 when it is
// not there, 75 when it may not be removed or is a directory, else 5.
void DeleteOneFile(const std::string& path) {
  std::string absolute;
  // Open files are looked up by absolute path, so a file opened under another relative spelling is
  // still recognized. When no absolute path can be formed, the check is passed over and unlink
  // decides.
  if (AbsolutePath(path, &absolute) == 0 && IsFileOpenByPath(absolute))
    return RaisePathError(kFileAlreadyOpen, path);
  if (unlink(path.c_str()) == 0) return;
  // ENOTDIR, where a file stands in the place of a directory in the path, counts as not found;
  // EISDIR is what Linux reports for unlinking a directory.
  switch (errno) {
    case ENOENT:
    case EINVAL:
    case ENOTDIR:
      return RaisePathError(kFileNotFound, path);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
      return RaisePathError(kPathFileAccessError, path);
    default:
      return RaiseError(kInvalidArgument);
  }
}

// Closes the file numbers of a copy however it ends.
struct CopyNumbers {
  // 0 stands for a number not yet taken, which the destructor skips.
  int16_t source = 0;
  int16_t destination = 0;
  ~CopyNumbers() {
    int16_t numbers[] = {source, destination};
    // The table is asked first because a number is stored here before its Open has run; if that
    // Open fails, the number has no entry to close.
    for (int16_t number : numbers)
      if (number != 0 && FindFileEntry(number)) ZbiBuiltIn_Close(1, &number);
  }
};

}  // namespace

BiString ZbiBuiltIn_Dir_(BiString patternArgument, int16_t attributes, int32_t noArguments) {
  ScopedString patternText(patternArgument);
  // Stands ahead of both branches so that, after a reset, a call without arguments also finds no
  // search to continue.
  if (TakeFileResetFlag()) g_search = DirSearch{};
  if (noArguments) {
    if (!g_search.inProgress) RaiseError(kInvalidArgument);
    return NextMatch();
  }
  std::string pattern = TrimmedPattern(LocalFilePath(patternText.Text(), kBadFileName));
  // A volume label search never reads the directory, so its path is not checked.
  if (!(attributes & kSearchVolumeLabel)) CheckPathExists(pattern, true, false);
  if (attributes < 0 || attributes > kSearchAttributeLimit) RaiseError(kInvalidArgument);
  // The earlier search is dropped only after the pattern and the attributes have been checked.
  g_search = DirSearch{};
  if (attributes & kSearchVolumeLabel) return TemporaryStringOf("");  // no volume labels
  std::vector<std::string> names;
  // A directory that cannot be read gives "" just as one without matches does, and leaves no
  // search in progress.
  if (FindMatchingNames(SplitSearchPattern(pattern), attributes & kSearchDirectories, &names) != 0)
    return TemporaryStringOf("");
  g_search.inProgress = true;
  g_search.names = std::move(names);
  return NextMatch();
}

void ZbiBuiltIn_Kill(BiString patternArgument) {
  ScopedString patternText(patternArgument);
  const std::string pattern = LocalFilePath(patternText.Text(), kBadFileName);
  CheckPathExists(pattern, true, false);
  if (pattern.empty()) return RaisePathError(kFileNotFound, pattern);
  // A name of blanks alone is taken literally and not searched for as a pattern.
  if (pattern.find_first_not_of(' ') == std::string::npos) return DeleteOneFile(pattern);
  const FileSearchPattern parts = SplitSearchPattern(pattern);
  std::vector<std::string> names;
  // With nothing to delete, the pattern itself goes to unlink so that its errno picks the error:
  // "*.tmp" without matches ends as not found, while the name of a directory, which the search
  // left out, ends as an access error.
  if (FindMatchingNames(parts, false, &names) != 0 || names.empty()) return DeleteOneFile(pattern);
  // The names were all collected before the first deletion, so removing files does not disturb the
  // listing.
  for (const std::string& name : names) DeleteOneFile(parts.directory + name);
}

void ZbiBuiltIn_Name(BiString oldArgument, BiString newArgument) {
  ScopedString oldText(oldArgument);
  ScopedString newText(newArgument);
  const std::string from = LocalFilePath(oldText.Text(), kBadFileName);
  const std::string to = LocalFilePath(newText.Text(), kBadFileName);
  if (from.empty()) return RaisePathError(kPathNotFound, from);
  if (to.empty()) return RaisePathError(kPathNotFound, to);
  CheckPathExists(from, true, false);
  CheckPathExists(to, true, false);
  if (::access(from.c_str(), F_OK) != 0) return RaisePathError(kFileNotFound, from);
  // Any existing target is refused, including the old name itself.
  if (::access(to.c_str(), F_OK) == 0) return RaisePathError(kFileAlreadyExists, to);
  std::string absolute;
  if (AbsolutePath(from, &absolute) == 0 && IsFileOpenByPath(absolute))
    return RaisePathError(kFileAlreadyOpen, from);
  if (AbsolutePath(to, &absolute) == 0 && IsFileOpenByPath(absolute))
    return RaisePathError(kFileAlreadyOpen, to);
  // The new name is never replaced, even when it appeared since the check.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  switch (errno) {
    case ENOENT: return RaisePathError(kFileNotFound, from);
    case EEXIST:
    case ENOTEMPTY: return RaisePathError(kFileAlreadyExists, to);
    // A rename cannot move a file to another file system; no copy and delete is tried in its
    // place.
    case EXDEV: return RaiseError(kRenameAcrossDisks);
    case EACCES:
    case EPERM: return MapErrnoToError(errno, from);
    default: return RaiseError(kInvalidArgument);
  }
}

// Copies through two ordinary file numbers, so Open applies its own checks to both names and
// CopyNumbers closes whatever was opened on each way out.
void ZbiBuiltIn_FileCopy(BiString sourceArgument, BiString destinationArgument) {
  ScopedString destinationText(destinationArgument);
  CopyNumbers numbers;
  numbers.source = ZbiBuiltIn_FreeFile();
  ZbiBuiltIn_Open(sourceArgument, kFileModeInput, 0, 0, numbers.source, -1);
  // Taken only after the source is open, since until then FreeFile could give the same number
  // again.
  numbers.destination = ZbiBuiltIn_FreeFile();
  ZbiBuiltIn_Open(TemporaryStringOf(destinationText.Text()), kFileModeOutput, 0, 0,
                  numbers.destination, -1);
  FileEntry& source = OpenFileEntry(numbers.source);
  FileEntry& destination = OpenFileEntry(numbers.destination);
  std::string buffer(kCopyBuffer, '\0');
  for (;;) {
    // fread returns less than a full buffer only at the end or on an error, and ferror tells
    // which. A file of 150000 bytes is read as 65536, 65536 and 18928; one of exactly 131072 ends
    // with a third read of 0 bytes, which writes nothing.
    size_t got = fread(buffer.data(), 1, buffer.size(), source.stream);
    if (got > 0) WriteFileBytes(destination, std::string_view(buffer.data(), got));
    if (got < buffer.size()) {
      if (ferror(source.stream)) return RaiseError(kDeviceIoError);
      return;
    }
  }
}
