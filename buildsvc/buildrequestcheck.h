#pragma once
#include <string>
#include <vector>

// The rules a build request must meet before the build service writes
// anything: who may build, where, and under which names.

// The fields of the request block that the service reads.
struct BuildRequestFields {
  std::string database;
  std::string target;
  std::string modules;
  std::string entries;
  std::string library;
  std::string display;
  std::string catalog;
  std::string log;
  bool runtimeDebug = false;
  bool userDebug = false;
};

// Reads the fields of the block (kBuildRequestSize bytes): false, naming
// the field, when one holds no NUL within its width.
bool ReadBuildRequestFields(const char* block, BuildRequestFields* fields, std::string* why);

// A plain source file name: [A-Za-z0-9_][A-Za-z0-9_.-]*\.bas.
bool IsModuleName(const std::string& name);
// 1 to 8 ASCII letters, digits or "_", starting with a letter, naming none
// of the system's own libraries (case ignored).
bool IsLibraryName(const std::string& name);
// A BASIC identifier of at most 63 characters.
bool IsEntryName(const std::string& name);
// At most 78 characters, no "#", no control character.
bool IsDisplayText(const std::string& text);
// A database name, never a path.
bool IsPlainDatabaseName(const std::string& name);
// A resolved target that fits the stub block and the compile list: at most
// 127 bytes, no "#", "|", blank or control character.
bool IsTargetPathText(const std::string& path);

// Whether the caller may build; else the reason. A nested call reaches the
// service as the server's own user, which the reason then names.
bool CallerMayBuild(const char* caller, const std::vector<std::string>& builders,
                    const std::string& serverUser, std::string* why);

// The modules of the "|" list and the entries of the blank-separated list,
// each checked (none named twice): false with the rule broken.
bool SplitModules(const std::string& list, std::vector<std::string>* modules, std::string* why);
bool SplitEntries(const std::string& list, std::vector<std::string>* entries, std::string* why);

// The library includes, which the service takes from the include directory
// (under their upper-case names) rather than from the request.
bool IsLibraryInclude(const std::string& module);
