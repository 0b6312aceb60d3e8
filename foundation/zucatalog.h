#pragma once
#include <cstdint>

#include "foundation/zupath.h"
#include "foundation/zustring.h"

// The message catalog: a text file of numbered texts that replace the
// built-in English messages without a rebuild. Each line is "id<TAB>text",
// the text with the escapes \n, \t and \\; other lines are skipped. Ids are
// unique over the whole catalog. A catalog file is read once per process, on
// its first lookup, and kept until the process ends.

inline constexpr const char* ZuCatalogFileName = "catalog.txt";

struct ZuCatalogTexts;  // the texts of one catalog file, by id

class ZuCatalog {
public:
  // The catalog file of that name in the catalog directory. An empty or
  // NULL name, or one that names no file, gives a catalog of defaults only.
  explicit ZuCatalog(const char* name);

  // The catalog's text for the id, when it has one whose printf conversions
  // match the default's; otherwise the default (NULL gives the empty text).
  ZuString GetMessage(int32_t id, const char* defaultText);

private:
  ZuPathName path_;
  bool enabled_ = false;
  const ZuCatalogTexts* texts_ = nullptr;  // NULL until the file is read
};

// Sets the directory the catalog files are read from. Empty (the start)
// means the directory of the program or library that holds this code.
void ZuSetCatalogDirectory(const char* directory);
// Counts the settings of the catalog directory, so that a copy of a text
// can tell when the catalog it came from may have changed.
uint32_t ZuCatalogGeneration();
