#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file calls of the run-time library's file statements, on POSIX. Each
// returns 0 on success or the errno of the failure; nothing here raises.

// How a file is opened. Every descriptor is opened close-on-exec, so a
// program started from BASIC never inherits one; created files get mode
// 0666 less the umask.
struct FileOpenFlags {
  bool read = false;
  bool write = false;
  bool create = false;
  bool truncate = false;
  bool append = false;
};
int FileOpen(const std::string& path, const FileOpenFlags& flags, int* descriptor);

// Writes all the bytes, going on after an interrupted or partial write:
// false when the descriptor takes no more.
bool FileWriteAll(int descriptor, const void* bytes, size_t size);

// Locks or unlocks a byte range with an open-file-description lock: it
// belongs to the open file, not the process, so closing another descriptor
// of the same file keeps it, and a second open file of this process that
// asks for the range is refused. Never waits: a range another open file
// holds gives EAGAIN (or EACCES). A write lock where the descriptor can
// write, else a read lock.
int FileLockRange(int descriptor, int64_t start, int64_t length, bool lock);

// The identity of an existing file (device and inode); ENOENT and the
// like when it does not exist.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
int FileIdentityOf(const std::string& path, FileIdentity* identity);
int FileIdentityOfDescriptor(int descriptor, FileIdentity* identity);

// The names a directory holds, "." and ".." included, sorted by their
// bytes.
int ListDirectory(const std::string& directory, std::vector<std::string>* names);

// Attributes in the numbering BASIC uses: 1 read-only (the owner may not
// write), 2 hidden (the name starts with '.'), 16 directory.
inline constexpr int kAttributeReadOnly = 1;
inline constexpr int kAttributeHidden = 2;
inline constexpr int kAttributeDirectory = 16;
int FileAttributesOf(const std::string& path, int* attributes);
// Makes a file read-only (every write bit cleared) or writable by its owner
// (the owner's write bit set); no other mode bit changes.
int SetFileReadOnly(const std::string& path, bool readOnly);

// The current directory; and the absolute form of a path against it, with
// "." and ".." and repeated '/' resolved by their text (no links followed).
int CurrentDirectory(std::string* directory);
int AbsolutePath(const std::string& path, std::string* absolute);
