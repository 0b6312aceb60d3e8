#include "runtime/bishell_builtin.h"

#include <cerrno>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "platform/process_spawn.h"
#include "runtime/bifileerror.h"
#include "runtime/bifilepath.h"
#include "values/biscopedstring.h"

namespace {

constexpr int32_t kLowestStyle = 1;
constexpr int32_t kHighestStyle = 9;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t'; }

// The error of a program that did not start.
void RaiseStartFailure(int error, const std::string& program) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      // A missing directory is reported by the path check; a missing
      // program in a directory that exists, or along PATH, as not found.
      if (program.find('/') != std::string::npos) CheckPathExists(program, true, true);
      RaisePathError(kFileNotFound, program);
      return;
    case ENOMEM:
    case EAGAIN: RaiseError(kInsufficientMemory); return;
    default: RaiseError(kInvalidArgument); return;
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    while (at < command.size() && IsWhiteSpace(command[at])) ++at;
    if (at >= command.size()) return words;
    std::string word;
    bool quoted = false;
    for (; at < command.size() && (quoted || !IsWhiteSpace(command[at])); ++at) {
      if (command[at] == '"') quoted = !quoted;
      else word += command[at];
    }
    words.push_back(std::move(word));
  }
}

int32_t ZbiBuiltIn_Shell(BiString command, int32_t windowStyle) {
  ScopedString argument(command);
  const std::string_view text = argument.Text();
  if (windowStyle < kLowestStyle || windowStyle > kHighestStyle || text.empty()) {
    RaiseError(kInvalidArgument);
    return 0;
  }
  if (IsWhiteSpace(text[0])) {
    RaisePathError(kFileNotFound, {});
    return 0;
  }
  // A NUL, which no file name holds, would cut the command short.
  if (text.find('\0') != std::string_view::npos) {
    RaisePathError(kBadFileName, text);
    return 0;
  }
  std::vector<std::string> words = SplitCommandLine(text);
  // The program is a path as BASIC programs name them.
  words[0] = WithoutDrive(SlashPath(words[0]));
  pid_t pid = 0;
  const int error = PlatformSpawnProgram(words, &pid);
  if (error != 0) {
    RaiseStartFailure(error, words[0]);
    return 0;
  }
  return static_cast<int32_t>(pid);
}
