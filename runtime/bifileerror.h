#pragma once
#include <cstdint>
#include <string_view>

// The BASIC run-time errors of failed file-system calls. Errors about a
// path carry the path as their text (the message's "%s").

// The BASIC error for the errno of a failed call: EPERM, EACCES and EAGAIN
// 70; ENOENT and ENAMETOOLONG 53; EIO 57; ENXIO and ENODEV 68; ENOEXEC 321;
// EBADF 52; ENOMEM 7; EEXIST 58; ENOTDIR, EISDIR and EROFS 75; ENFILE and
// EMFILE 67; ENOSPC and EDQUOT 61; EXDEV 74; any other 17.
int32_t ErrnoToBasicError(int errnoValue);

// Raises number with the path as its text.
void RaisePathError(int32_t number, std::string_view path);

// Raises the BASIC error of the errno with the path as its text.
void MapErrnoToError(int errnoValue, std::string_view path);
