/*
 * Turns the errno of a failed system call into a BASIC error and raises it with the path as its
 * text; MapErrnoToError joins the two steps.
 */
#include "runtime/bifileerror.h"

#include <cerrno>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/bistringvalue.h"

int32_t ErrnoToBasicError(int errnoValue) {
  switch (errnoValue) {
    case EPERM:
    case EACCES:
    case EAGAIN:
      return kPermissionDenied;
    // A missing directory also yields ENOENT, which is why the Open statement tests the directory
    // itself beforehand.
    case ENOENT:
    case ENAMETOOLONG:
      return kFileNotFound;
    case EIO:
      return kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOEXEC:
      return kBadInterfaceFile;
    case EBADF:
      return kBadFileNameOrNumber;
    case ENOMEM:
      return kInsufficientMemory;
    case EEXIST:
      return kFileAlreadyExists;
    case ENOTDIR:
    case EISDIR:
    case EROFS:
      return kPathFileAccessError;
    case ENFILE:
    case EMFILE:
      return kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EXDEV:
      return kRenameAcrossDisks;
    // Any errno not listed, 0 included, still gives an error number, so MapErrnoToError must be
    // called after real failures only.
    default:
      return kCannotContinue;
  }
}

void RaisePathError(int32_t number, std::string_view path) {
  BiString text = TemporaryStringOf(path);
  RaiseErrorWithText(number, text.text, text.length);
}

void MapErrnoToError(int errnoValue, std::string_view path) {
  RaisePathError(ErrnoToBasicError(errnoValue), path);
}
