#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The procedure libraries of a worker. A library stays loaded while its
// file is unchanged (device, inode, size, modification time to the
// nanosecond), whatever its entries answer about keeping it; a changed
// file is loaded afresh.

// The file a "path!entry" path names: a path without a directory is looked
// for in $SPSERVER/function, any other must be absolute; "<dir>/<name>" is "<dir>/lib<name>.so" (a
// name "X.dll" is the file "libX.so"). It must resolve inside one of the
// procedure directories. False with the client's SQLCODE and the reason.
bool ResolveProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                             std::string* resolved, int32_t* code, std::string* reason);

// The loaded library that the path names (as ResolveProcedureLibrary
// finds it), loading it when it is not loaded or its file changed. The
// path is resolved again only when the file it names is not the one
// loaded for it: a link swapped to another file, or a file replaced, is
// seen by the file's identity. NULL with the client's SQLCODE and the
// reason.
void* LoadProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                           int32_t* code, std::string* reason);

// The entry of that name that the loaded library defines itself (a name
// that only one of its dependencies defines is none), or NULL.
void* ProcedureLibraryEntry(void* library, const std::string& name);
