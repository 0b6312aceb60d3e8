#pragma once
#include <string>
#include <string_view>

// Paths that BASIC programs name. '/' is the separator and a '\' reads as
// '/'. There is one drive, C:, whose root is "/": "C:/x" is "/x", and "C:x"
// is "x" in the current directory (which is on C:). Paths are compared and
// looked up exactly as given: case counts.

// The path with every '\' read as '/', walking whole characters so that a
// trail byte of a double-byte character is never taken for one. A path
// holding a NUL byte, which no file name can hold, raises 64 with the path.
std::string SlashPath(std::string_view path);

// Whether the path starts with a drive: a letter and ':'.
bool HasDrive(std::string_view path);

// The path with its drive "C:" taken away (a path without a drive is kept).
std::string WithoutDrive(std::string_view path);

// The directory part of a slash path: the text up to its last '/' (or the
// drive's ':') with any dots that follow, without a trailing '/' unless it
// is the root; "." and ".." without a '/' are kept, any other name without
// one gives "".
std::string DirectoryPart(const std::string& path);

// Checks that the path (or, with directoryPart, its directory part) can be
// reached, raising the error when it cannot:
// - a drive other than C: raises 68 for a directory part and 76 otherwise;
//   with reportAsNotFound the directory part's 68 is 53 with the whole path;
// - a directory part that is not empty, or a whole path holding a '/'
//   (other than "../"), that does not exist raises 76 with the text
//   checked.
// A whole path without a '/' is not looked up.
void CheckPathExists(std::string_view path, bool directoryPart, bool reportAsNotFound);
