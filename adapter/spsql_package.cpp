#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "adapter/spsql_internal.h"
#include "dbclient/texthash.h"

// Package names. A module's package is named after its library (a build
// inside the server), PKGEPREFIX or its own file name, followed by a hash
// of the library and the module's resolved path: the same module of the
// same library gets the same package in every build, and another module or
// library another one. The precompiler refuses a name that a package of another owner
// holds already, so no build replaces someone else's package: the module
// then takes the next name of the same form, whose digits hash the owner
// with a salt (calls find a package by its program id, which carries the
// name, so a name need only be unique).

namespace spsql_internal {

namespace {

constexpr size_t kPrefixLength = 3;
constexpr size_t kHashDigits = 5;

// The module's file by its resolved path (links, "." and ".." and
// doubled slashes gone), so that one file has one package however its name
// was typed; a name that is no file (a module compiled from a text) as it
// is.
std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string text = resolved;
  std::free(resolved);
  return text;
}

// The version of the module's source: a hash of its file's bytes, or ""
// when there is no file to read.
std::string SourceVersion(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream bytes;
  bytes << file.rdbuf();
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(TextHash64(bytes.str())));
  return digits;
}

// The file name without its directory.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without its extension (the text after the last ".").
std::string WithoutExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Up to kPrefixLength characters of the text as a package name takes them:
// letters upper-cased, digits and "_" kept, anything else "_".
std::string PrefixOf(const std::string& text) {
  std::string prefix;
  for (unsigned char c : text) {
    if (prefix.size() == kPrefixLength) break;
    prefix += std::isalnum(c) && c < 0x80 ? static_cast<char>(std::toupper(c)) : '_';
  }
  return prefix;
}

}  // namespace

PackageName BuildPackageName(const char* modulePath, const std::string& library, int salt) {
  const std::string module = ResolvedPath(modulePath);
  const bool ofLibrary = !library.empty() && library[0] != '0';
  const char* prefixSetting = std::getenv("PKGEPREFIX");
  std::string base;
  if (ofLibrary)
    base = "_" + library;
  else if (prefixSetting && *prefixSetting)
    base = prefixSetting;
  else
    base = WithoutExtension(BaseName(module));

  PackageName package;
  package.version = SourceVersion(module);
  package.owner = (ofLibrary ? library : std::string()) + "/" + module;
  char digits[16];
  const std::string hashed = salt == 0 ? package.owner : package.owner + '\0' + std::to_string(salt);
  std::snprintf(digits, sizeof digits, "%05X", TextHash32(hashed) & 0xFFFFFu);
  package.name = PrefixOf(base) + std::string(digits, kHashDigits);

  if (ofLibrary) {
    const char* target = std::getenv("RVNTARGETPATH");
    package.bindFile = (target && *target ? std::string(target) + "/" : std::string()) +
                       package.name + ".bnd";
  } else {
    package.bindFile = WithoutExtension(module) + ".bnd";
  }
  return package;
}

}  // namespace spsql_internal
