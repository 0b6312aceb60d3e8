#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bistringcell.h"

// Shell: starts a program from a command line and returns its process id.
// The program runs from the words of the command line, never through a
// shell, so no character of it is interpreted beyond the splitting into
// words; a shell runs only when the command names one.

// The words of a command line: split at blanks and tabs, a double-quoted
// stretch kept whole (the quotes themselves dropped); "" is an empty word.
std::vector<std::string> SplitCommandLine(std::string_view command);

// The program (the first word) is a path as BASIC names them: '\' reads
// as '/' and a drive C: is the root. Raises 5 for a window style outside 1
// to 9 (the style is otherwise not used) or an empty command, 64 for a
// command holding a NUL, 53 for a command that starts with white space or a
// program that cannot be found (naming it), the error of the path check for
// a program whose directory is missing, 7 when the system lacks the
// resources to start it and 5 for any other failure.
int32_t ZbiBuiltIn_Shell(BiString command, int32_t windowStyle);
