#include "dbclient/pathwatch.h"

#include <limits.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/zunamelist.h"

namespace {

// What counts in a directory the resolution passes through: its entries
// coming, going or given other attributes, and the directory itself moved,
// removed or given other rights. (Not writes to its files: the watched file
// has a watch of its own, and the others, a log say, would wake the watch
// for nothing.) In a file: its contents or attributes changing, the file
// moved or removed.
constexpr uint32_t kDirectoryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_MASK_ADD;
// As many symbolic links as the system's own resolution follows.
constexpr int kMostLinks = 40;
// Paths remembered, and watches held, at most; beyond them all are
// forgotten (and looked at again): the system counts each user's watches.
constexpr size_t kMostPaths = 4096;
constexpr size_t kMostWatches = 512;

struct Watched {
  bool whole = false;           // a file: every event counts
  std::set<std::string> names;  // a directory: the events of these entries count
};

int watchDescriptor = -1;
// The changes taken in that count: a path is unchanged while the count at
// its look is the count.
uint64_t changes = 0;
std::unordered_map<int, Watched> watches;
std::unordered_map<std::string, uint64_t> looks;
// Paths that could not be watched: looked at every time, as without the
// watch.
std::unordered_set<std::string> unwatched;

// Whether the watch hears of every change to the directory's file system:
// a local one. (One over the network changes on other machines.)
bool LocalFileSystem(const std::string& directory) {
  struct statfs system;
  if (statfs(directory.c_str(), &system) != 0) return false;
  switch (system.f_type) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// Watches the directory for the entry, or the file itself (no entry).
bool Watch(const std::string& path, uint32_t events, const std::string& entry) {
  const int watch = inotify_add_watch(watchDescriptor, path.c_str(), events);
  if (watch < 0) return false;
  Watched& watched = watches[watch];
  if (entry.empty()) {
    watched.whole = true;
  } else {
    watched.names.insert(entry);
  }
  return true;
}

std::deque<std::string> Components(const std::string& text) {
  const std::vector<std::string> parts = ZuSplitText(text, '/');
  return std::deque<std::string>(parts.begin(), parts.end());
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string Parent(const std::string& directory) {
  const size_t slash = directory.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

// Resolves the path as the system does, one entry at a time, each
// directory watched for the entry before the entry is read, and watches
// the file it comes to. False when something could not be watched.
bool WatchResolution(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::deque<std::string> left = Components(path);
  std::string directory = "/";
  int links = 0;
  while (!left.empty()) {
    const std::string name = left.front();
    left.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      directory = Parent(directory);
      continue;
    }
    if (!LocalFileSystem(directory) || !Watch(directory, kDirectoryEvents, name)) return false;
    const std::string entry = Join(directory, name);
    struct stat status;
    // A missing entry: its coming is watched.
    if (lstat(entry.c_str(), &status) != 0) return true;
    if (S_ISLNK(status.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = readlink(entry.c_str(), target, sizeof target);
      if (++links > kMostLinks || length <= 0 || static_cast<size_t>(length) >= sizeof target) return false;
      const std::deque<std::string> more = Components(std::string(target, static_cast<size_t>(length)));
      left.insert(left.begin(), more.begin(), more.end());
      if (target[0] == '/') directory.assign(1, '/');
      continue;
    }
    if (left.empty()) return Watch(entry, kFileEvents, "");
    directory = entry;
  }
  return true;
}

bool Counts(const struct inotify_event& event) {
  if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT)) != 0) return true;
  auto found = watches.find(event.wd);
  if (found == watches.end() || found->second.whole || event.len == 0) return true;
  return found->second.names.count(event.name) != 0;
}

// Drops every watch and every path: each is looked at again.
void ForgetWatches() {
  close(watchDescriptor);
  watchDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  watches.clear();
  looks.clear();
  unwatched.clear();
}

}  // namespace

bool StartPathWatch() {
  if (watchDescriptor < 0) watchDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return watchDescriptor >= 0;
}

int PathWatchDescriptor() { return watchDescriptor; }

void TakeInPathChanges() {
  if (watchDescriptor < 0) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = read(watchDescriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (const char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(at);
      at += sizeof *event + event->len;
      if (Counts(*event)) ++changes;
      if ((event->mask & IN_IGNORED) != 0) watches.erase(event->wd);
    }
  }
}

bool PathUnchanged(const std::string& path) {
  auto found = looks.find(path);
  return found != looks.end() && found->second == changes;
}

void WatchPath(const std::string& path) {
  if (watchDescriptor < 0 || unwatched.count(path) != 0) return;
  if (watches.size() >= kMostWatches) ForgetWatches();
  if (watchDescriptor < 0) return;
  if (looks.size() >= kMostPaths) looks.clear();
  if (unwatched.size() >= kMostPaths) unwatched.clear();
  if (WatchResolution(path)) {
    looks[path] = changes;
  } else {
    looks.erase(path);
    unwatched.insert(path);
  }
}
