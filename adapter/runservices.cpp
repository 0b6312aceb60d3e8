/*
 * Hands out temporary file names and text tokens, which have different owners. A name from
 * GetTempFile belongs to its caller, and the empty file stays on disk. A token cut by GetNextToken
 * goes on one process-wide list, which StartRunTokens empties without freeing and ReleaseRunTokens
 * frees, so no token may be used after that release.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "adapter/korvinel.h"
#include "adapter/runtokens.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"

namespace {

std::vector<char*>& RunTokens() {
  // Allocated once and never deleted, so the list outlives static destruction at exit.
  static auto* tokens = new std::vector<char*>;
  return *tokens;
}

bool IsDirectory(const char* path) {
  struct stat status;
  return path != nullptr && path[0] != '\0' && stat(path, &status) == 0 &&
         S_ISDIR(status.st_mode);
}

// Where temporary files go: $TMP, else /tq5rvn, else /tmp.
std::string TemporaryDirectory() {
  const char* tmp = std::getenv("TMP");
  if (IsDirectory(tmp)) return tmp;
  if (IsDirectory("/tq5rvn")) return "/tq5rvn";
  return "/tmp";
}

}  // namespace

void StartRunTokens() { RunTokens().clear(); }

void ReleaseRunTokens() {
  for (char* token : RunTokens()) ZuFree(token);
  RunTokens().clear();
}

char* GetTempFile(const char* prefix) {
  std::string pattern = TemporaryDirectory();
  if (pattern.back() != '/') pattern += '/';
  pattern += prefix != nullptr ? prefix : "";
  pattern += "XXXXXX";
  // Created new (never through an existing name or a link), private to the
  // user.
  int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    std::printf("%s\n", RVNVGetMsg(kMsgTempFileFailed, nullptr));
    return nullptr;
  }
  close(descriptor);
  // mkostemp has replaced the six X's in place, so the pattern now holds the file's real name.
  auto* name = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(pattern.size() + 1)));
  if (name == nullptr) {
    unlink(pattern.c_str());
    std::printf("%s\n", RVNVGetMsg(kMsgTempFileFailed, nullptr));
    return nullptr;
  }
  std::memcpy(name, pattern.c_str(), pattern.size() + 1);
  return name;
}

char* GetNextToken(char* text, char separator) {
  char* found = std::strchr(text, separator);
  // strchr finds the terminator when asked for '\0', so that separator needs its own test. For
  // "ab,c" and ',' the length is 2 and the copy takes 3 bytes.
  if (found == nullptr || separator == '\0') return text;
  size_t length = static_cast<size_t>(found - text);
  auto* token = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(length + 1)));
  if (token == nullptr) return nullptr;
  std::memcpy(token, text, length);
  token[length] = '\0';
  RunTokens().push_back(token);
  return token;
}
