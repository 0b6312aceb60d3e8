/*
 * Reads the server's configuration file into a ServerConfig and passes the result to workers
 * through a sealed in-memory file. ReadServerConfig checks each line by its key, then the rules
 * that span several keys, and stops at the first fault. HandedServerConfig and
 * TakeHandedServerConfig walk the same two tables, kTextLists and kNumberKeys, so the order of the
 * entries is also the byte order of the handed file. On false, either reader may leave the
 * configuration half filled.
 */
#include "dbclient/procconfig.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"

namespace {

std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

bool Resolve(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return false;
  *resolved = buffer;
  return true;
}

// Digits alone are let through, as strtoul would also take blanks and a sign. A number too long
// for it comes back as ULONG_MAX, which exceeds the limits used here and is refused.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::strtoul(text.c_str(), nullptr, 10);
  return *value <= max;
}

// A byte count: digits with an optional K, M or G.
bool ParseBytes(const std::string& text, uint64_t* value) {
  static constexpr struct {
    char suffix;
    int shift;
  } kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};
  std::string digits = text;
  int shift = 0;
  for (const auto& unit : kUnits) {
    if (!digits.empty() && std::toupper(static_cast<unsigned char>(digits.back())) == unit.suffix) {
      digits.pop_back();
      shift = unit.shift;
    }
  }
  unsigned long number = 0;
  // The limit is shifted down instead of the number up, so the shift below cannot overflow. "16M"
  // leaves 16 with shift 20: the limit is 1048576, and the value becomes 16777216. With G the
  // largest number is 1024.
  if (!ParseNumber(digits, (1ul << 40) >> shift, &number)) return false;
  *value = static_cast<uint64_t>(number) << shift;
  return true;
}

// The numeric keys with their ranges.
struct NumberKey {
  const char* key;
  unsigned long min;
  unsigned long max;
  int ServerConfig::*field;
};
// One row serves parsing, the range message and the handover, so a new int key needs a row here
// and a field.
constexpr NumberKey kNumberKeys[] = {
    {"workers", 2, 256, &ServerConfig::workers},
    {"queue", 0, 4096, &ServerConfig::queue},
    {"request_timeout", 1, 3600, &ServerConfig::requestTimeout},
    {"call_timeout", 0, 86400, &ServerConfig::callTimeout},
    {"stop_grace", 0, 3600, &ServerConfig::stopGrace},
    {"worker_cpu", 0, 86400, &ServerConfig::workerCpu},
    {"connection_idle", 0, 86400, &ServerConfig::connectionIdle},
};

const NumberKey* FindNumberKey(const std::string& key) {
  for (const NumberKey& number : kNumberKeys) {
    if (key == number.key) return &number;
  }
  return nullptr;
}

}  // namespace

// The character after the directory must be a slash: "/srv/proc" holds "/srv/proc/a" but not
// "/srv/process/a". The directory itself does not count as inside. "/" is a case apart because it
// already ends in the slash.
bool PathInside(const std::string& path, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    if (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
        (directory == "/" || path[directory.size()] == '/')) {
      return true;
    }
  }
  return false;
}

bool ReadServerConfig(const std::string& path, ServerConfig* config, std::string* error) {
  *config = ServerConfig{};
  // The field has no initializer of its own, so it is set here before any line is read.
  config->requestLimit = kDefaultRequestLimit;
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    std::string where = path + ":" + std::to_string(number) + ": ";
    // The comment is cut first, so a value cannot contain '#'; without one, find gives npos and
    // the whole line stays.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      *error = where + "no '='";
      return false;
    }
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    unsigned long numeric = 0;
    std::string resolved;
    // Tested before the key, so an empty value is a fault for every key, and no list gets an empty
    // entry.
    if (value.empty()) {
      *error = where + "no value";
      return false;
    } else if (key == "user") {
      config->users.push_back(value);
    } else if (key == "builder") {
      config->builders.push_back(value);
    } else if (key == "env") {
      config->environment.push_back(value);
    } else if (key == "procedure_dir" || key == "build_root") {
      // The directory must exist when the file is read, since the comparisons in PathInside work
      // on real paths.
      if (!Resolve(value, &resolved)) {
        *error = where + value + " does not exist";
        return false;
      }
      (key == "procedure_dir" ? config->procedureDirs : config->buildRoots).push_back(resolved);
    } else if (key == "request_limit") {
      if (!ParseNumber(value, kDefaultRequestLimit * 16ul, &numeric) || numeric < 1024) {
        *error = where + "request_limit must be 1024 to " + std::to_string(kDefaultRequestLimit * 16ul);
        return false;
      }
      config->requestLimit = static_cast<uint32_t>(numeric);
    } else if (key == "hold") {
      if (!ParseNumber(value, 1, &numeric)) {
        *error = where + "hold must be 0 or 1";
        return false;
      }
      config->hold = static_cast<int16_t>(numeric);
    } else if (key == "worker_memory") {
      // 0 passes as no limit; 1 to 16777215 bytes are refused.
      if (!ParseBytes(value, &config->workerMemory) ||
          (config->workerMemory != 0 && config->workerMemory < (16u << 20))) {
        *error = where + "worker_memory must be 0 or 16M to 1024G";
        return false;
      }
    } else if (const NumberKey* number = FindNumberKey(key)) {
      // A repeated numeric key overwrites the earlier value, unlike the list keys.
      if (!ParseNumber(value, number->max, &numeric) || numeric < number->min) {
        *error = where + key + " must be " + std::to_string(number->min) + " to " +
                 std::to_string(number->max);
        return false;
      }
      config->*number->field = static_cast<int>(numeric);
    } else {
      *error = where + "unknown key " + key;
      return false;
    }
  }
  // Checked after the last line, so a build_root may stand before its procedure_dir. The search by
  // find admits a root that is itself a procedure directory, which PathInside does not.
  for (const std::string& root : config->buildRoots) {
    if (root != "/" && !PathInside(root, config->procedureDirs) &&
        std::find(config->procedureDirs.begin(), config->procedureDirs.end(), root) ==
            config->procedureDirs.end()) {
      *error = path + ": the build root " + root + " lies in no procedure directory";
      return false;
    }
  }
  if (config->users.empty()) config->users.push_back(UserName(geteuid()));
  return true;
}

namespace {

void WriteTexts(WireWriter& out, const std::vector<std::string>& texts) {
  out.U32(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) out.Text(text);
}

// The configuration's lists, in the order they are handed over.
constexpr std::vector<std::string> ServerConfig::*kTextLists[] = {
    &ServerConfig::users, &ServerConfig::procedureDirs, &ServerConfig::builders, &ServerConfig::buildRoots,
    &ServerConfig::environment};

// Each text read lowers the count, so a count left above 0 means that a text failed to read.
bool ReadTexts(WireReader& in, std::vector<std::string>* texts) {
  uint32_t count = 0;
  if (!in.U32(&count)) return false;
  texts->clear();
  for (std::string text; count > 0 && in.Blob(&text, PATH_MAX); --count) texts->push_back(text);
  return count == 0;
}

}  // namespace

int HandedServerConfig(const ServerConfig& config) {
  WireWriter out;
  for (auto list : kTextLists) WriteTexts(out, config.*list);
  out.U32(config.requestLimit);
  out.I16(config.hold);
  for (const NumberKey& number : kNumberKeys) out.I32(config.*number.field);
  // The 64-bit size travels as two halves: 1024G, or 2^40, gives high 256 and low 0.
  out.U32(static_cast<uint32_t>(config.workerMemory >> 32));
  out.U32(static_cast<uint32_t>(config.workerMemory));
  int fd = memfd_create("tq5srv.conf", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  const std::string& bytes = out.Bytes();
  if (fd < 0) return -1;
  // Sealing must follow the write, as F_SEAL_WRITE forbids later ones. A short write counts as
  // failure.
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
    // close may change errno, which the caller reads for the reason.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool TakeHandedServerConfig(int fd, ServerConfig* config) {
  struct stat status;
  if (fstat(fd, &status) != 0 || status.st_size <= 0 || status.st_size > (16 << 20)) return false;
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  // pread starts at 0 whatever the file offset; an inherited descriptor shares the offset that the
  // write left at the end.
  if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return false;
  WireReader in(bytes.data(), bytes.size());
  *config = ServerConfig{};
  for (auto list : kTextLists) {
    if (!ReadTexts(in, &(config->*list))) return false;
  }
  int32_t value = 0;
  uint32_t high = 0, low = 0;
  bool ok = in.U32(&config->requestLimit) && in.I16(&config->hold);
  for (const NumberKey& number : kNumberKeys) {
    ok = ok && in.I32(&value);
    config->*number.field = value;
  }
  // Bytes left over fail too, so both sides must agree on the whole layout.
  ok = ok && in.U32(&high) && in.U32(&low) && in.AtEnd();
  config->workerMemory = uint64_t{high} << 32 | low;
  return ok;
}
