#pragma once
#include <cstdint>

#include "winmodel/wingdi.h"

namespace wm {

// Metafiles are byte vectors: an 18-byte header (type 1 or 2, header size
// 9 words, version, u32 size in 16-bit words, object count, u32 largest
// record, parameter count) and records (u32 size in words, u16 function,
// parameters) ending with the record of function 0 and size 3. The model
// keeps the bytes; it draws nothing.

// A metafile of the first size bytes; NULL when the header is not one or
// its size in words needs more bytes than given. The metafile keeps the
// bytes its header counts.
HMETAFILE SetMetaFileBitsEx(UINT size, const void* bytes);
// With a NULL buffer, the metafile's size in bytes; else copies the
// metafile when size holds it and answers its size; 0 otherwise.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer);
// Reads a metafile file (no placeable header); NULL when it cannot be read
// or is not a metafile.
HMETAFILE GetMetaFileA(LPCSTR path);
// A copy in memory (path NULL) or written to the file (the copy is then
// of that file); NULL on failure.
HMETAFILE CopyMetaFileA(HMETAFILE metafile, LPCSTR path);
int32_t DeleteMetaFile(HMETAFILE metafile);
// Checks the record chain (every record at least 3 words, inside the
// metafile, the last the end record) and draws nothing: non-zero when the
// chain holds.
int32_t PlayMetaFile(HDC dc, HMETAFILE metafile);
int32_t LiveMetafileCount();

}  // namespace wm
