#pragma once
#include <string>
#include <vector>

// The bind file of a package: a text file that lists the package, its
// program id and each section with its host-variable types and SQL text.
//   TQ5BIND 1
//   package SCHEMA NAME
//   program PROGRAMID
//   section N HOSTVARIABLES     (one per section; "-" without variables)
//   sql TEXT                    (backslash and line ends escaped: \\ \n \r)

struct BindSection {
  int number;
  std::string sql;
  std::string hostVariables;
};

// Writes the file through a descriptor of its directory: a new file under a
// name no one can guess, renamed over the name, so a reader never sees half
// of it and a link planted under either name is never followed. False when
// it cannot be written.
bool WriteBindFile(const std::string& path, const std::string& schema, const std::string& name,
                   const std::string& programId, const std::vector<BindSection>& sections);

// While a build runs, the bind files it writes into its target directory go
// through the descriptor of the directory it checked, never through the
// path, which may have been swapped for a link since: a bind file whose
// directory part is `path` is written through `directory` (the caller's to
// close). -1 ends it.
void SetBindFileTarget(int directory, const std::string& path);
