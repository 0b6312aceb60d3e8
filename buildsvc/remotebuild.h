#pragma once
#include <sql.h>

#include <string>
#include <vector>

#include "adapter/entrysignature.h"

// Makes the procedure library of a compiled build and catalogs its entries.

// The parameter count of a signature record whose entry the build entry
// did not find.
inline constexpr int32_t kEntryNotFound = -1;

class BuildOutput;

struct RemoteBuildJob {
  BuildOutput* output = nullptr;  // where the object file lies and the library goes
  std::string templatePath;  // the stub template of the library's kind
  // The linker path (USELINKER): the linker program and the stub object of
  // the library's kind; without a linker the template is patched.
  std::string linker;
  std::string objectTemplate;
  std::string adapterDirectory;  // the run path of the library
  std::string target;  // the resolved target directory
  std::string library;
  std::vector<std::string> compileList;  // the source files' paths
  std::vector<std::string> entries;
  std::vector<EntrySignature> signatures;  // one per entry
  bool userFunction = false;
  bool runLog = false;
  bool runtimeDebug = false;
  bool userDebug = false;
  std::string display;
  bool catalog = false;
  std::string schema;  // the catalog rows' procschema and definer
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  std::string unconnected;  // why there is no connection for the catalog
};

// Makes the library once for every entry that the build entry signed (an
// entry it did not find is left out, noted in the log): patches the
// template, or on the linker path links the patched stub objects, which
// takes user-defined functions of 2 to 90 arguments (else 1556 or 1559,
// before anything is made). When asked, writes the catalog's rows of the
// library (LibraryCatalog), then puts the library in place with the object
// file, then commits the rows. 0, with a line naming the entries left out
// (empty when none was), or the first failure's code with its message.
// *inPlace (when given) tells whether the new library and object file
// were put in place: only the catalog's commit comes after.
int RemoteBuild(const RemoteBuildJob& job, std::string* message, bool* inPlace = nullptr);
