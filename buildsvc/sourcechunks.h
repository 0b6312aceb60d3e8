#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct sqlda;

// The source files of a build request: the input variables after the
// request block, each a chunk of a file's text or the marker that starts
// the next file.

// Drops the bytes 0x1A, 0x1C and 0x7F from the text in place, stepping by
// whole characters of the current code page (a character whose first byte
// is one of them goes whole): the number of bytes kept.
size_t FilterSourceChunk(char* text, size_t length);

// Reads the request's chunks into one text per module, filtered: false with
// the reason when a variable is not a chunk of type 456 whose two lengths
// agree and that carries at most 4096 bytes, when the request holds more
// variables than its modules allow, or when the markers start more files
// than the list names. The chunks of a library include are checked and
// dropped (its text stays empty).
bool ReadSourceChunks(sqlda* input, const std::vector<std::string>& modules,
                      std::vector<std::string>* texts, std::string* why);
