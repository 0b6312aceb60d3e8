#pragma once
#include <cstddef>

// Reads one line from a file descriptor straight into the caller's buffer
// (no stdio buffer keeps a copy): at most size - 1 bytes are kept, the rest
// of a longer line is read and dropped, the newline is not kept. With echo
// off and a terminal on the descriptor, the terminal does not echo while
// the line is read and its settings come back afterwards, also when a
// terminating signal (SIGINT, SIGTERM, SIGQUIT, SIGHUP) ends the process
// meanwhile. Returns the length kept, or -1 at end of input before any byte.
long ReadConsoleLine(int fd, char* buffer, size_t size, bool echo);
