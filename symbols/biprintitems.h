#pragma once

// The kinds of the items of a Print statement as the compiler lists them,
// for Print # and for the console Print alike, and as the load check reads
// the list: each kind is an int, followed by a value for 1 (the text) and
// for 2 and 3 (an int count).
enum PrintItemKind : int {
  kPrintNextZone = 0,
  kPrintText = 1,
  kPrintSpc = 2,
  kPrintTab = 3,
  kPrintLineEnd = 4,
};
