#pragma once
#include <sql.h>

#include <string>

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

// Replaces the entry's row on the connection in one transaction: the
// earlier row of the schema, name and location deleted (a row of another
// library stays), the new one inserted, every value bound as a parameter. 0, or 1572 (no catalog table), 1568 (a value
// longer than its column) or 1569 (no connection, or the insert failed:
// the earlier row stays), with its message.
int CatalogProcedure(SQLHENV environment, SQLHDBC connection, const CatalogRow& row,
                     std::string* message);
