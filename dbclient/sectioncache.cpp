/*
 * Packages are kept by program id, each stamped from a running use count. Find returns a kept
 * package or loads it, and the pointer it gives holds until Trim or Clear erases that package.
 * Sections own raw statement handles, so both free these before they drop the entry.
 */
#include "dbclient/sectioncache.h"

#include <algorithm>

namespace {

// A Section has no destructor that frees its handle: erasing a package without this call would
// leak its statements.
void FreeStatements(CachedPackage* package) {
  for (auto& [number, section] : package->sections) {
    if (section.statement != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, section.statement);
  }
  package->sections.clear();
}

}  // namespace

SQLRETURN SectionCache::Find(SQLHDBC connection, const std::string& programId, CachedPackage** package,
                             SQLHSTMT* failed) {
  auto found = packages_.find(programId);
  if (found == packages_.end()) {
    CachedPackage read;
    SQLRETURN rc = LoadPackage(connection, programId, &read.key, &read.texts, failed);
    // SQL_NO_DATA leaves here too, so a missing package is not remembered and the next Find asks
    // the store again.
    if (!SQL_SUCCEEDED(rc)) return rc;
    found = packages_.emplace(programId, std::move(read)).first;
  }
  found->second.lastUse = ++uses_;
  *package = &found->second;
  return SQL_SUCCESS;
}

void SectionCache::CloseCursors() {
  for (auto& [id, package] : packages_) {
    for (auto& [number, section] : package.sections) {
      // SQL_CLOSE discards only the result; the statement stays prepared for its next use.
      if (section.open) SQLFreeStmt(section.statement, SQL_CLOSE);
      section.open = false;
    }
  }
}

bool SectionCache::HasOpenCursor() const {
  return std::any_of(packages_.begin(), packages_.end(), [](const auto& package) {
    return std::any_of(package.second.sections.begin(), package.second.sections.end(),
                       [](const auto& section) { return section.second.open; });
  });
}

void SectionCache::Trim() {
  // With 34 packages kept, two passes drop the two with the smallest lastUse.
  while (packages_.size() > kCachedPackagesMost) {
    auto oldest = std::min_element(packages_.begin(), packages_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    FreeStatements(&oldest->second);
    packages_.erase(oldest);
  }
}

void SectionCache::Clear() {
  for (auto& [id, package] : packages_) FreeStatements(&package);
  packages_.clear();
}

bool KeepsSession(const std::string& firstWord) {
  static const char* const kWords[] = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "VALUES"};
  return std::find(std::begin(kWords), std::end(kWords), firstWord) != std::end(kWords);
}
