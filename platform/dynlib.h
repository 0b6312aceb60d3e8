#pragma once
#include <string>

// The dynamic-loader layer. Libraries named "X.dll" in the system's texts
// are the files "libX.so".

// The file name of a library name: a last component "X.dll" (any case of
// the extension) becomes "libX.so"; any other name is unchanged.
std::string PlatformLibraryFileName(const std::string& name);

// Loads the library (a name without '/' is looked for by the dynamic
// loader's own search); NULL on failure.
void* PlatformLibraryOpen(const char* file);
// Whether a library of that name is already mapped into the process; never
// loads anything.
bool PlatformLibraryIsLoaded(const char* file);
void* PlatformLibrarySymbol(void* handle, const char* name);
// The symbol only when the library itself defines it: a name that the
// lookup finds in one of the library's dependencies gives NULL.
void* PlatformLibraryOwnSymbol(void* handle, const char* name);
void PlatformLibraryClose(void* handle);

// The absolute directory of the program or library that holds this code.
std::string PlatformOwnDirectory();
