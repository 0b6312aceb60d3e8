/*
 * Stores a program's images in an object file and makes a program from such a file. The file is a
 * magic followed by the images, each preceded by a 4-byte little-endian length. The two writers
 * differ in how they create the file and share WriteImagesAndClose; ReadObjectFile gets the images
 * from ReadObjectFileImages and hands them to the interpreter. An ObjectFileKey, taken from the
 * file's status, lets a caller compare a path's present file with one read earlier.
 */
#include "adapter/biobjectfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "adapter/adaptermessages.h"
#include "engine/ziinterp.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zustring.h"
#include "platform/file_system.h"
#include "symbols/zulbuffer.h"

namespace {

constexpr size_t kLengthBytes = 4;

// The shifts fix the byte order on every host: 300 is stored as 44, 1, 0, 0.
void PutLength(uint32_t value, unsigned char* out) {
  for (size_t i = 0; i < kLengthBytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetLength(const unsigned char* in) {
  uint32_t value = 0;
  for (size_t i = 0; i < kLengthBytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

// Loops because read may return fewer bytes than asked for. End of file before the full size is a
// failure; a size of 0 succeeds without reading.
bool ReadAll(int descriptor, void* bytes, size_t size) {
  char* at = static_cast<char*>(bytes);
  while (size > 0) {
    ssize_t got = read(descriptor, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool NamesSqlcaModule(const char* path) {
  return std::strstr(path, "sqlca.bof") != nullptr || std::strstr(path, "SQLCA.BOF") != nullptr;
}

// The directory part of the path with its separator ("" for none).
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ObjectFileKey KeyOf(const struct stat& status) {
  ObjectFileKey key;
  key.device = status.st_dev;
  key.inode = status.st_ino;
  key.size = status.st_size;
  key.modified = status.st_mtim;
  return key;
}

}  // namespace

bool ObjectFileKey::operator==(const ObjectFileKey& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool ObjectFileKeyOf(const char* path, ObjectFileKey* key) {
  struct stat status;
  // stat follows symbolic links as open does, so this key can be compared with the one
  // ReadObjectFileImages takes from its descriptor.
  if (stat(path, &status) != 0) return false;
  *key = KeyOf(status);
  return true;
}

namespace {

// Writes the magic and the images into the new file and closes it, with
// the mode a newly created file would have: whether every byte is on disk.
bool WriteImagesAndClose(int descriptor, const ZuPtrArray& images) {
  bool written = FileWriteAll(descriptor, kObjectFileMagic, sizeof kObjectFileMagic);
  for (int32_t i = 0; written && i < images.Count(); ++i) {
    const auto* image = static_cast<const ZuLBuffer*>(images.GetAt(i));
    unsigned char length[kLengthBytes];
    PutLength(image->Length(), length);
    written = FileWriteAll(descriptor, length, sizeof length) &&
              FileWriteAll(descriptor, image->Data(), image->Length());
  }
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
  // file mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  written = written && fchmod(descriptor, 0666 & ~mask) == 0 && fsync(descriptor) == 0;
  // close stands first so that the descriptor is closed after a failed write too.
  return close(descriptor) == 0 && written;
}

}  // namespace

bool WriteObjectFile(const ZuPtrArray& images, const char* path) {
  // The temporary file goes into the target's directory because rename cannot cross file systems.
  // For "out/x.bof" it is "out/.bof" plus six generated characters.
  std::string temporary = DirectoryOf(path) + ".bofXXXXXX";
  int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    if (!NamesSqlcaModule(path)) PrintMessageWith(kMsgCannotOpenOutput, path);
    return false;
  }
  // rename replaces the target in one step, so an existing object file stays whole until the new
  // one is completely written.
  if (WriteImagesAndClose(descriptor, images) && rename(temporary.c_str(), path) == 0) return true;
  unlink(temporary.c_str());
  PrintMessageWith(kMsgCannotWriteOutput, path);
  return false;
}

bool WriteNewObjectFileIn(const ZuPtrArray& images, int directory, const char* name) {
  // O_EXCL makes an existing name fail here, so the removal after a failed write does not delete a
  // file that was there before.
  int descriptor =
      openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    PrintMessageWith(kMsgCannotOpenOutput, name);
    return false;
  }
  if (WriteImagesAndClose(descriptor, images)) return true;
  unlinkat(directory, name, 0);
  PrintMessageWith(kMsgCannotWriteOutput, name);
  return false;
}

bool ReadObjectFileImages(const char* path, ZuPtrArray* images, ObjectFileKey* key) {
  int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    PrintMessageWith(kMsgCannotOpenObject, path);
    return false;
  }
  struct stat status;
  // Asks the open descriptor, not the path, so size and key belong to the file being read even if
  // the path is replaced meanwhile.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    PrintMessage(kMsgNoFileLength);
    return false;
  }
  uint64_t left = static_cast<uint64_t>(status.st_size);
  char magic[sizeof kObjectFileMagic];
  // A file with nothing after its magic is refused as well.
  if (left <= sizeof magic) {
    close(descriptor);
    PrintMessage(kMsgInvalidFileFormat);
    return false;
  }
  if (!ReadAll(descriptor, magic, sizeof magic)) {
    close(descriptor);
    PrintMessage(kMsgCannotRead);
    return false;
  }
  if (std::memcmp(magic, kObjectFileMagic, sizeof magic) != 0) {
    close(descriptor);
    PrintMessage(kMsgInvalidFileFormat);
    return false;
  }
  left -= sizeof magic;
  bool complete = true;
  while (left > 0) {
    unsigned char lengthBytes[kLengthBytes];
    // A length word and its image must both lie inside the file.
    if (left < kLengthBytes || !ReadAll(descriptor, lengthBytes, sizeof lengthBytes)) {
      complete = false;
      break;
    }
    left -= kLengthBytes;
    uint32_t length = GetLength(lengthBytes);
    // Checked before allocating, so a wrong length cannot ask for more memory than the file has
    // bytes. With 14 bytes left, a length word of 10 fits its image exactly and 11 is refused.
    if (length > left) {
      complete = false;
      break;
    }
    // Asks for at least 1 byte, because a null result for size 0 would look like a failed
    // allocation.
    char* bytes = static_cast<char*>(ZuMalloc(length > 0 ? length : 1));
    if (bytes == nullptr || !ReadAll(descriptor, bytes, length)) {
      ZuFree(bytes);
      complete = false;
      break;
    }
    images->Append(new ZuLBuffer(bytes, length, false));
    left -= length;
  }
  close(descriptor);
  if (!complete) {
    // Empties the whole list, including entries it held before the call.
    DeleteImages(images);
    PrintMessage(kMsgCannotRead);
    return false;
  }
  if (key != nullptr) *key = KeyOf(status);
  return true;
}

ZiProgramDecl* ReadObjectFile(ZiInterp* interp, const char* path, const char* programName,
                              ObjectFileKey* key) {
  ZuPtrArray images;
  if (!ReadObjectFileImages(path, &images, key)) return nullptr;
  std::string failure;
  ZiProgramDecl* program = interp->CreateProgram({ZuString(programName), nullptr, images}, &failure);
  // Runs whether or not a program was made, so a program must not keep pointers to these images.
  // The key is already filled in by then, even when no program results.
  DeleteImages(&images);
  if (program == nullptr) {
    PrintMessageWith(kMsgCannotCreateProgramFrom, programName);
    std::printf("the object file %s makes no program: %s\n", path, failure.c_str());
  }
  return program;
}

void DeleteImages(ZuPtrArray* images) {
  for (int32_t i = 0; i < images->Count(); ++i) delete static_cast<ZuLBuffer*>(images->GetAt(i));
  images->RemoveAll();
}

bool IsObjectFile(const char* path) {
  int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  char magic[sizeof kObjectFileMagic];
  // A file shorter than the magic makes ReadAll fail and so counts as no object file.
  bool found = ReadAll(descriptor, magic, sizeof magic) &&
               std::memcmp(magic, kObjectFileMagic, sizeof magic) == 0;
  close(descriptor);
  return found;
}
