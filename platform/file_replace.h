#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// Files that others may reach into the directory of (a build's target, a
// bind file's directory) are written through a descriptor of the directory:
// a new file under a fresh name (never following a link), then renamed over
// the name. A link planted under the name is replaced, never followed, and
// a failed write leaves the old file as it was.

// The directory opened for writing into, or -1 with the reason.
int OpenTargetDirectory(const std::string& path, std::string* why);

// A name for a new file of a directory that no one can guess: a dot, the
// final name and a random suffix.
std::string TemporaryNameFor(const std::string& name);

// Writes the bytes as a new file of the directory under a fresh temporary
// name for `name` (never following a link), set to the mode: true with that
// name, or false with the reason, nothing left behind.
bool WriteTemporaryFileIn(int directory, const std::string& name, const void* bytes, size_t size,
                          mode_t mode, std::string* temporary, std::string* why);

// Writes the bytes as the file `name` of the directory with the mode: true,
// or false with the reason, the temporary file removed. `renameRefused` is
// set when everything but the final rename worked.
bool ReplaceFileIn(int directory, const std::string& name, const void* bytes, size_t size,
                   mode_t mode, std::string* why, bool* renameRefused = nullptr);
