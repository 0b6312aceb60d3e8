#include "helperlib/handletable.h"

#include <map>
#include <mutex>

namespace {

// At most this many connections are open at once.
constexpr size_t kMaxConnections = 256;

struct Table {
  std::mutex lock;
  std::map<int32_t, ConnectionHandles> entries;
  int32_t lastId = 0;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

int32_t KeepConnection(const ConnectionHandles& handles) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (table.entries.size() >= kMaxConnections) return 0;
  // Ids are not reused while the process lives (until they wrap), so a
  // stale id does not name a later connection.
  do {
    table.lastId = table.lastId == INT32_MAX ? 1 : table.lastId + 1;
  } while (table.entries.count(table.lastId) != 0);
  table.entries[table.lastId] = handles;
  return table.lastId;
}

ConnectionHandles* ConnectionOf(int32_t id) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.entries.find(id);
  return found == table.entries.end() ? nullptr : &found->second;
}

void ForgetConnectionIfFreed(int32_t id) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.entries.find(id);
  if (found != table.entries.end() && found->second.environment == SQL_NULL_HENV &&
      found->second.connection == SQL_NULL_HDBC)
    table.entries.erase(found);
}
