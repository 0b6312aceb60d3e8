#pragma once
#include <cstdint>

#include "foundation/zuengine.h"
#include "foundation/zuexport.h"

// The error log: a text file to which run-time errors, syntax errors and the
// numbered messages of the adapter and the build service are appended. Each
// record opens the file for appending, writes and closes it, so that it
// reaches the file at once. With no name set nothing is logged; a record
// whose file cannot be opened is dropped.

extern "C" {
// Names the log file (an empty name turns logging off). -1, keeping the
// previous name, when the name is NULL or 80 characters or longer; else 0.
ZU_EXPORT int32_t record_filename(const char* name);
// Appends the text and a line end.
ZU_EXPORT void Record_LogMsg(const char* text);
}

// The log file's name ("" when none is set); valid until the next
// record_filename.
ZU_EXPORT const char* ErrorLogFileName();

// Appends "Runtime error: <text>\n in <procedure>, line <line>\n".
void LogRunTimeError(const BiSymbol* procedure, const char* text, int32_t line);
// Appends "Syntax Error in file: <module>\n line:<l> col:<c> len:<n>\n<text>\n"
// with the current module's name.
void LogSyntaxError(const char* text, const BiSourcePosition& position);
