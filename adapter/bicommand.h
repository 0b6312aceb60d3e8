#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZiProgramDecl;

// The command interpreter of the build entry: the commands "Loads" ("l"),
// "ArchiveProgram" ("ap") and "UnloadModule" ("um"), names matched ignoring
// case, their arguments the further tokens of the command line.

// The tokens of a command line, separated by blanks and tabs.
class CommandTokens {
public:
  explicit CommandTokens(std::string_view line) : rest_(line) {}
  // The next token; false at the end of the line.
  bool Next(std::string* token);

private:
  std::string_view rest_;
};

// What a command reports beyond its messages.
struct CommandOutcome {
  bool matched = false;  // a command of the table was found and run
  int32_t result = 0;    // 0, or the command's failure (Loads: -1 or a compile failure)
};

// Runs the command line's command on the program.
CommandOutcome DispatchCommand(ZiProgramDecl* program, std::string_view line);

// Archives the program of the name (a new save pass) into the object file
// at the path, or, given a directory's descriptor, into a new file of that
// directory named by the path: 0, or -1 after message 1643, 1642 or the
// writer's.
int32_t ArchiveProgramNamed(ZiProgramDecl* program, const std::string& name,
                            const std::string& path, int directory = -1);

// Removes and deletes the program's module of the name: 0, or -1 after
// message 1645.
int32_t UnloadModuleNamed(ZiProgramDecl* program, const std::string& name);

// The first of the name, the name with ".bof" and the name with ".bas"
// that can be opened for reading; "" when none can.
std::string FindSourceFile(const std::string& name);

// Compiles the file into the module of its name (creating it): the
// declaration pass when preload is set, else the full load. 0, or -1 after
// its message or the compile errors it printed.
int32_t LoadModuleFile(ZiProgramDecl* program, const std::string& file, bool preload);

// Prints message 1639 for each error of the program's error list except
// those numbered -254, then clears the list: 0 when nothing was printed,
// else -1.
int32_t PrintCompileErrors(ZiProgramDecl* program);

// The module file's base name, line and column, and the message, of the
// first error that PrintCompileErrors printed since the last clear (""
// when none).
const std::string& FirstCompileError();
void ClearFirstCompileError();

// The whole file as text; false when it cannot be opened.
bool ReadTextFile(const std::string& path, std::string* text);
