#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ZiProgramDecl;

// Exit statuses of a console host's run.
inline constexpr int kHostEntryNotFoundStatus = 3;
// A fatal error before the run: the database refused the connection or
// stayed busy.
inline constexpr int kHostFatalStatus = 3;
inline constexpr int kHostRunFailedStatus = 4;

// The message of that number on a line of its own.
void PrintHostMessage(int32_t number);

// Runs the program's entry procedure to its end inside a database run on
// `database` (committed when the run ends well, rolled back otherwise) and
// reports the end as the console host does: 0 after "Basic Interpreter
// exits", kHostRunFailedStatus after "Error in Evaluate" (the run ended in
// an error, or showed one that no handler took and went on), and
// kHostEntryNotFoundStatus after "Entry point not found" when the program
// has no entry of that name.
int RunHostEntry(ZiProgramDecl* program, const char* entry, const char* database);

// Compiles the BASIC source files into the program as the console host
// does: every file is preloaded (an unreadable one as an empty text), then
// each is loaded, its module named by the path as given. The compile errors
// of each load are printed, those of a file's preload only when its load
// reported none (the load names the same fault again), and the compile
// goes on. False when a module failed to compile (a file that cannot be
// read is no such failure): its declarations are gone, so the program has
// no entry to run.
bool CompileHostSources(ZiProgramDecl* program, const std::vector<std::string>& files);
