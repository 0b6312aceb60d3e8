/*
 * Looks up message texts by id in catalog files, falling back to the caller's default text.
 * Constructing a catalog only fixes its path and checks that the file exists; the first GetMessage
 * reads it. Texts are cached by full path and shared by the catalog objects of that path, with the
 * catalog lock guarding the directory, the cache and the list of absent files.
 */
#include "foundation/zucatalog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/zuconversions.h"
#include "foundation/zulibrary.h"
#include "foundation/zulock.h"

struct ZuCatalogTexts {
  std::unordered_map<int32_t, std::string> byId;
};

namespace {

// Guards the catalog directory and the cache of catalogs read.
constinit ZuLock g_catalogLock;
ZuUnitLockRegistration ZuCatalogLockInit(g_catalogLock);
std::atomic<uint32_t> g_catalogGeneration{0};

// Allocated once and never freed: messages are still looked up during exit.
struct CatalogState {
  std::string directory;
  // Catalog objects keep pointers to these values; an unordered_map does not move its elements
  // when it grows, so the pointers stay valid.
  std::unordered_map<std::string, ZuCatalogTexts> byPath;  // never unloaded
  // Catalog files found missing, so a lookup does not probe for them again
  // (forgotten when the directory is set).
  std::unordered_set<std::string> absent;
};

CatalogState& State() {
  static CatalogState* state = new CatalogState;
  return *state;
}

std::string Unescape(const char* text, size_t length) {
  std::string result;
  result.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < length) {
      char next = text[i + 1];
      // Taking both characters at once makes an escaped backslash followed by n come out as a
      // backslash and an n, not a line break. An unknown escape, or a backslash at the very end,
      // stays as written.
      if (next == 'n' || next == 't' || next == '\\') {
        result += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

// Reads a catalog file; false when it cannot be opened.
bool ReadCatalog(const char* path, ZuCatalogTexts* texts) {
  FILE* file = fopen(path, "re");
  if (!file) return false;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t read;
  while ((read = getline(&line, &capacity, file)) > 0) {
    size_t length = static_cast<size_t>(read);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    char* end;
    long id = strtol(line, &end, 10);
    // For "12<TAB>Open", strtol stops at the tab, giving id 12 and a text that starts at offset 3.
    if (end == line || *end != '\t' || id < INT32_MIN || id > INT32_MAX) continue;
    size_t start = static_cast<size_t>(end + 1 - line);
    if (start > length) continue;
    // When an id occurs twice, the later line wins.
    texts->byId[static_cast<int32_t>(id)] = Unescape(line + start, length - start);
  }
  // getline allocates and grows this one buffer, reusing it for each line, so it is freed once
  // after the loop.
  free(line);
  fclose(file);
  return true;
}

}  // namespace

ZuCatalog::ZuCatalog(const char* name) {
  if (!name || !*name) return;
  ZuLockGuard hold(g_catalogLock);
  CatalogState& state = State();
  ZuPathName directory =
      state.directory.empty() ? ZuSystemDirectory() : ZuPathName(state.directory.c_str());
  if (directory.IsEmpty()) return;  // never the current directory
  path_ = directory;
  path_.AppendCStr(name);
  auto cached = state.byPath.find(path_.Text());
  if (cached != state.byPath.end()) {
    texts_ = &cached->second;
    enabled_ = true;
  } else if (!state.absent.contains(path_.Text())) {
    enabled_ = path_.Exists();
    if (!enabled_) state.absent.insert(path_.Text());
  }
}

ZuString ZuCatalog::GetMessage(int32_t id, const char* defaultText) {
  if (enabled_ && !texts_) {
    ZuLockGuard hold(g_catalogLock);
    CatalogState& state = State();
    // Another object may have read the same file since this one was constructed, so the cache is
    // asked again under the lock.
    auto cached = state.byPath.find(path_.Text());
    if (cached != state.byPath.end()) {
      texts_ = &cached->second;
    } else {
      ZuCatalogTexts texts;
      if (ReadCatalog(path_.Text(), &texts))
        texts_ = &state.byPath.emplace(path_.Text(), std::move(texts)).first->second;
      else
        enabled_ = false;  // not cached: the next catalog object tries again
    }
  }
  if (texts_) {
    auto found = texts_->byId.find(id);
    // An empty catalog text counts as missing, so it cannot blank out a message.
    if (found != texts_->byId.end() && !found->second.empty() &&
        ZuSameConversions(found->second.c_str(), defaultText))
      return ZuString(found->second.c_str());
  }
  return ZuString(defaultText);
}

void ZuSetCatalogDirectory(const char* directory) {
  ZuLockGuard hold(g_catalogLock);
  CatalogState& state = State();
  state.directory = directory ? directory : "";
  // Cached texts stay, since they are keyed by full path and existing catalog objects still point
  // at them.
  state.absent.clear();
  g_catalogGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint32_t ZuCatalogGeneration() { return g_catalogGeneration.load(std::memory_order_relaxed); }
