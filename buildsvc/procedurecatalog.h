#pragma once
#include <sql.h>

#include <string>
#include <utility>
#include <vector>

// The row of one built entry in the procedure catalog "tq5cli.procedures".
struct CatalogRow {
  std::string schema;    // the verified caller, upper-cased: procschema and definer
  std::string name;      // the entry
  std::string location;  // "<target>/<library>!<entry>"
  std::string signature; // the entry's parameter types
  std::string remarks;
};

// The remarks of a row cataloged at the time: the fixed text and the date
// in the C library's ctime form, newline included.
std::string CatalogRemarks(time_t when);

// The catalog rows of a library's entries, written in one transaction
// before the library is put in place and committed once it is; a catalog
// that is not committed (the build failed) is rolled back when it goes.
class LibraryCatalog {
public:
  // Without a connection, `unconnected` says why.
  LibraryCatalog(SQLHENV environment, SQLHDBC connection, std::string unconnected = "")
      : environment_(environment), connection_(connection), unconnected_(std::move(unconnected)) {}
  ~LibraryCatalog();
  LibraryCatalog(const LibraryCatalog&) = delete;
  LibraryCatalog& operator=(const LibraryCatalog&) = delete;

  // Replaces every row of the schema whose location is the library's
  // (`prefix`, "<target>/<library>!", and an entry: those of entries a
  // rebuild dropped too) by the rows, every value bound as a parameter; a row of
  // another library stays. 0, or 1572 (no catalog table), 1568 (a value
  // longer than its column) or 1569 (no connection, or a statement
  // failed), with its message, the database's reason first; the earlier
  // rows stay then.
  int Write(const std::string& schema, const std::string& prefix, const std::vector<CatalogRow>& rows,
            std::string* message);
  // Commits what Write wrote: 0, or 1569 with its message.
  int Commit(std::string* message);

private:
  SQLHENV environment_;
  SQLHDBC connection_;
  std::string unconnected_;
  bool open_ = false;
};
