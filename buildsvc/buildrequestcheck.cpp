/*
 * Takes a build request apart and checks its parts as text, before names from it are put to use.
 * ReadBuildRequestFields copies the fields out of the raw block, the splitters turn the module and
 * entry lists into vectors, and the predicates each judge one kind of name. Nothing here looks at
 * the file system or the database. Functions with a why argument set it when they return false;
 * what they had filled in by then stays, so the output counts only after true.
 */
#include "buildsvc/buildrequestcheck.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "dbclient/buildrequest.h"

namespace {

// Plain ranges, unlike isalpha, do not depend on the locale and take negative char values.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }
// Without the cast, bytes from 0x80 up would be negative where char is signed and count as control
// characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

struct NamedField {
  const char* name;
  BuildRequestField field;
  std::string BuildRequestFields::*value;
};

constexpr NamedField kTextFields[] = {
    {"database", kRequestDatabase, &BuildRequestFields::database},
    {"target", kRequestTarget, &BuildRequestFields::target},
    {"modules", kRequestModules, &BuildRequestFields::modules},
    {"entries", kRequestEntries, &BuildRequestFields::entries},
    {"library", kRequestLibrary, &BuildRequestFields::library},
    {"display", kRequestDisplay, &BuildRequestFields::display},
    {"catalog", kRequestCatalog, &BuildRequestFields::catalog},
    {"log", kRequestLog, &BuildRequestFields::log},
};

bool ReadField(const char* block, const char* name, BuildRequestField field, std::string* value,
               std::string* why) {
  const char* start = block + field.offset;
  // The search stops at the field's width, so a field without a NUL is refused instead of running
  // into the next one. Bytes after the first NUL are ignored.
  const void* end = std::memchr(start, '\0', field.width);
  if (end == nullptr) {
    *why = std::string("the ") + name + " field holds no NUL within its " +
           std::to_string(field.width) + " bytes";
    return false;
  }
  value->assign(start, static_cast<const char*>(end));
  return true;
}

// Kept in lower case, because IsLibraryName lowers a name before it compares.
constexpr const char* kSystemLibraries[] = {"ferrox", "tq5rvn", "korvinel", "korvine2", "kavromin",
                                            "zeltroda"};

constexpr const char* kLibraryIncludes[] = {"tq5rvn.bas", "sqlext.bas", "sqlenv.bas",
                                            "sql.bas",    "sqlcli.bas", "sqlcli1.bas"};

}  // namespace

bool ReadBuildRequestFields(const char* block, BuildRequestFields* fields, std::string* why) {
  for (const NamedField& text : kTextFields) {
    if (!ReadField(block, text.name, text.field, &(fields->*text.value), why)) return false;
  }
  std::string runtimeDebug, userDebug;
  if (!ReadField(block, "run-time debug", kRequestRuntimeDebug, &runtimeDebug, why) ||
      !ReadField(block, "user debug", kRequestUserDebug, &userDebug, why)) {
    return false;
  }
  // The first four letters decide, so RUNTIMEDEBUG and USERDEBUG count as set and an empty field
  // as not set.
  fields->runtimeDebug = runtimeDebug.starts_with("RUNT");
  fields->userDebug = userDebug.starts_with("USER");
  return true;
}

// With no slash allowed and a word character in front, a name can neither hold a path nor start
// with a dot. "a.b-1.bas" passes; ".bas", "../x.bas" and "x.BAS" do not.
bool IsModuleName(const std::string& name) {
  constexpr size_t kSuffix = 4;  // ".bas"
  if (name.size() <= kSuffix || !name.ends_with(".bas") || !IsWordCharacter(name[0])) return false;
  return std::all_of(name.begin(), name.end() - kSuffix,
                     [](char c) { return IsWordCharacter(c) || c == '.' || c == '-'; });
}

// One to eight characters, a letter first. A system library's name is refused in any case, so
// "Ferrox" fails like "ferrox".
bool IsLibraryName(const std::string& name) {
  if (name.empty() || name.size() > 8 || !IsAsciiLetter(name[0])) return false;
  if (!std::all_of(name.begin(), name.end(), IsWordCharacter)) return false;
  const std::string lower = Lower(name);
  return std::none_of(std::begin(kSystemLibraries), std::end(kSystemLibraries),
                      [&](const char* own) { return lower == own; });
}

bool IsEntryName(const std::string& name) {
  return !name.empty() && name.size() <= 63 && IsAsciiLetter(name[0]) &&
         std::all_of(name.begin(), name.end(), IsWordCharacter);
}

// An empty text passes, and so do blanks; "#" and control characters do not.
bool IsDisplayText(const std::string& text) {
  return text.size() <= 78 && std::none_of(text.begin(), text.end(), [](char c) {
           return c == '#' || IsControl(c);
         });
}

// Without separators, "." and "..", the name can only be a single path component.
bool IsPlainDatabaseName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || IsControl(c); });
}

// Judges the spelling alone, not whether the directory exists. Unlike a display text, a path may
// hold neither a blank nor "|".
bool IsTargetPathText(const std::string& path) {
  return !path.empty() && path.size() <= 127 && std::none_of(path.begin(), path.end(), [](char c) {
           return c == '#' || c == '|' || c == ' ' || IsControl(c);
         });
}

bool CallerMayBuild(const char* caller, const std::vector<std::string>& builders,
                    const std::string& serverUser, std::string* why) {
  // Has to come before the search, which compares strings with the pointer and may not be given
  // null.
  if (caller == nullptr || *caller == '\0') {
    *why = "the call has no verified caller";
    return false;
  }
  // The comparison is exact, so a name that differs in case is not found.
  if (std::find(builders.begin(), builders.end(), caller) != builders.end()) return true;
  *why = std::string("the caller ") + caller + " is not on the builders list";
  // Adds a hint to the message only; the server's user is refused like another caller who is not
  // on the list.
  if (serverUser == caller) *why += " (a nested call runs as the server's user)";
  return false;
}

bool SplitModules(const std::string& list, std::vector<std::string>* modules, std::string* why) {
  modules->clear();
  std::istringstream parts(list);
  std::string module;
  // An empty part between two bars reaches IsModuleName and is refused, but a bar at the end
  // yields no further part: "a.bas|" is one module.
  while (std::getline(parts, module, '|')) {
    if (!IsModuleName(module)) {
      *why = "the module name \"" + module + "\" is not a plain .bas file name";
      return false;
    }
    // The compile knows a module by its name in any case.
    for (const std::string& earlier : *modules) {
      if (strcasecmp(earlier.c_str(), module.c_str()) == 0) {
        *why = "the module " + module + " is named twice";
        return false;
      }
    }
    modules->push_back(module);
  }
  if (modules->empty()) {
    *why = "no module is named";
    return false;
  }
  return true;
}

bool SplitEntries(const std::string& list, std::vector<std::string>* entries, std::string* why) {
  entries->clear();
  std::istringstream words(list);
  std::string entry;
  // Runs of white space count as one separator, so blanks at either end or doubled ones do no
  // harm.
  while (words >> entry) {
    if (!IsEntryName(entry)) {
      *why = "the entry name \"" + entry + "\" is not a BASIC identifier of at most 63 characters";
      return false;
    }
    // Case matters here, unlike for modules: "Run" and "run" are two entries.
    if (std::find(entries->begin(), entries->end(), entry) != entries->end()) {
      *why = "the entry name " + entry + " is named twice";
      return false;
    }
    // Checked before the entry is added, so exactly kBuildMaxEntries names still pass and the next
    // new one is refused.
    if (entries->size() == static_cast<size_t>(kBuildMaxEntries)) {
      *why = "more than " + std::to_string(kBuildMaxEntries) + " entry names";
      return false;
    }
    entries->push_back(entry);
  }
  if (entries->empty()) {
    *why = "no entry name is given";
    return false;
  }
  return true;
}

// Compares the whole name in any case: "Sql.bas" matches, "mysql.bas" does not.
bool IsLibraryInclude(const std::string& module) {
  const std::string lower = Lower(module);
  return std::any_of(std::begin(kLibraryIncludes), std::end(kLibraryIncludes),
                     [&](const char* include) { return lower == include; });
}
