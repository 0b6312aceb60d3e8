#pragma once
#include <cstdint>
#include <ctime>
#include <sys/types.h>

#include "foundation/zuptrarray.h"

class ZiInterp;
class ZiProgramDecl;

// Object files (".bof"): the magic "QUNDA", then the program's images, each
// preceded by its 32-bit little-endian length, up to the end of the file.

inline constexpr char kObjectFileMagic[5] = {'Q', 'U', 'N', 'D', 'A'};

// What identifies one version of an object file: a replaced file differs
// in at least one of these, also within the same second.
struct ObjectFileKey {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const ObjectFileKey& other) const;
};

// The key of the file at the path; false when it cannot be read.
bool ObjectFileKeyOf(const char* path, ObjectFileKey* key);

// Writes the images (ZuLBuffer pointers) to the path: into a new temporary
// file of the same directory, renamed over the path once every byte is
// written, so a failed write leaves no partial file. False after message
// 1640 (cannot create) or 1641 (a write failed); a path naming "sqlca.bof"
// that cannot be created fails silently.
bool WriteObjectFile(const ZuPtrArray& images, const char* path);

// Writes the images as a new file of the name in the directory of the
// descriptor, never following a link nor replacing a file: false after
// message 1640 or 1641, nothing left behind.
bool WriteNewObjectFileIn(const ZuPtrArray& images, int directory, const char* name);

// Reads the images of the object file into the array (new ZuLBuffer
// objects, the caller's to delete) and, when key is given, the key of the
// file it read. Every length is checked against the file. False after
// message 1652 (cannot open), 1653 (no length), 1654 (not an object file)
// or 1655 (cut short); the array is then empty.
bool ReadObjectFileImages(const char* path, ZuPtrArray* images, ObjectFileKey* key);

// A program of the name built from the object file, or NULL after the
// reader's message or 1656 (the images make no program) and a line with
// the interpreter's reason.
ZiProgramDecl* ReadObjectFile(ZiInterp* interp, const char* path, const char* programName,
                              ObjectFileKey* key);

// Deletes the image buffers of the array and empties it.
void DeleteImages(ZuPtrArray* images);

// Whether the file begins with the object-file magic.
bool IsObjectFile(const char* path);
