/*
 * Holds the built-in English wording of the numbered messages and finds one by binary search. The
 * lookup depends on the table's ascending order, so a new entry has to go in at its sorted place,
 * not at the end. Numbers may have gaps, and a number in a gap gives NULL just as one outside the
 * table does. Texts are returned exactly as stored, placeholders and trailing newlines included,
 * and filling them in is left to the code that formats them.
 */
#include <algorithm>
#include <iterator>

#include "foundation/bierrmsg.h"

namespace {

// One table row. Some texts are printf formats, so changing a placeholder's type or order means
// changing the arguments passed with that number as well: 1576 takes a string and an integer, 1622
// two strings, and 1639 six arguments.
struct RvnMessage {
  // The search key; each number stands in the table once.
  int32_t number;
  // A string literal with static lifetime, so the pointer handed out stays valid and must not be
  // freed.
  const char* text;
};

// The built-in texts of the adapter's and the build road's numbered
// messages, in ascending order of number.
constexpr RvnMessage kRvnMessages[] = {
    {1538, "Cannot create TQ5RVNProgram"},
    {1539, "Incorrect Target was passed in to run"},
    {1540, "Subroutine/function name not found"},
    {1541, "Run of TQ5RVNProgram failed"},
    {1542, "Destroy of thread failed"},
    {1545, "kavromin not found. SPSERVER environment variable may be incorrect"},
    {1546, "Cannot open create file"},
    {1547, "Cannot open source file"},
    {1551, "NUVA procedure fails"},
    {1552, "malloc error, insufficient memory"},
    {1553, "Target Path invalid or files are write protected"},
    {1556, "UDF BASIC function with at least 2 arguments required"},
    {1557, "Cannot create temporary file"},
    {1558, "Cannot redirect I/O"},
    {1559, "UDF with more than 90 arguments not supported in TQ5"},
    {1560, "Entry name(s) not found or syntax error found"},
    {1561, "Stored procedure/UDF abnormally terminated"},
    {1562, "Errors detected from SQL precompiler services"},
    {1563, "Build request refused: %s"},
    {1564, "Cannot get default sqllib/function directory in server"},
    {1565, "DLL/shared library name too long or invalid "},
    {1566, "Number of files or file size exceeded allowable limit"},
    {1567, "Arguments refused: %s"},
    {1568, "Internal error: RVN catalog string exceeds maximum"},
    {1569, "Attempt to catalog the stored procedure failed"},
    {1570, "Can not build the DLL/shared library due to link or system error"},
    {1571, "Can not replace the DLL/shared library due to its protection"},
    {1572, "Cannot catalog stored procedure: tq5cli.procedures (stored procedure catalog) table does not exist."},
    {1573, "The server stub is in invalid format"},
    {1574, "Invalid number of parameters."},
    {1575, "Build of Server Library not completed"},
    {1576, "%s: ERROR: Connection is not established. Error Code: %d\n"},
    {1577, "%s: terminate error. sqlcode = %d\n"},
    {1578, "Message from Server:"},
    {1579, "Return Code = %d\n"},
    {1580, "Out of memory..."},
    {1589, "%s matches more than one entry in the tq5cli.procedures (stored procedures) catalog"},
    {1594, "FAILURE"},
    {1595, "%s not found in the tq5cli.procedures (stored procedures) catalog"},
    {1612, "Fatal error"},
    {1615, "Basic Interpreter exits"},
    {1616, "Compiling: %s"},
    {1617, "Unknown options"},
    {1619, "temporary file could not be created."},
    {1621, "Attempting to catalog Stored Procedure.\n"},
    {1622, "%s: Successfully cataloged stored procedure: %s\n"},
    {1623, "%s: ERROR: Could not catalog stored procedure: %s\n"},
    {1624, "%s: ERROR: cannot open file: %s \n Incorrect Target path supplied or \n clean up needs to be done in target directory \n"},
    {1625, "Cannot open file. Target path invalid or files are write-protected."},
    {1627, "%s: return code from RemoteBuild=%d\n"},
    {1628, "Server Library Build is successful!"},
    {1629, "Attempting to delete Stored Procedure catalog entry."},
    {1630, "Attempt to delete Stored Procedure catalog entry failed."},
    {1631, "%s: Required file %s, created during installation, was not found.\n"},
    {1632, "Syntax Error found. Remote build with build log to see exact error in log."},
    {1633, "(Note: Line number referenced in syntax errors refers to line number in file.\n"},
    {1634, " It may not corresponds to line number in code editor)"},
    {1636, "Fatal Error: unable to create TQ5RVN program"},
    {1637, "Entry point not found"},
    {1638, "Error in Evaluate"},
    {1639, "Error: %ld:%s\n%s: line: %u, column: %u, length: %u\n"},
    {1640, "Error: unable to open file <%s> for output"},
    {1641, "Error: unable to write to output file <%s>"},
    {1642, "Error: unable to archve program <%s>"},
    {1643, "Error: program <%s> not found"},
    {1644, "Command Error --> usage: Save Program <ProgramName> <FileName>"},
    {1645, "Error: Module <%s> not found"},
    {1646, "Command Error --> usage: Unload Module <ProgramName>"},
    {1647, "Commandline error: unable to find file <%s>"},
    {1649, "Error: module <%s> already loaded"},
    {1650, "Error: unable to preload file <%s>"},
    {1651, "Error: unable to create new module <%s>"},
    {1652, "Error: unable to open <%s>"},
    {1653, "Error: unable to determine file length"},
    {1654, "Error: invalid file format"},
    {1655, "Error: unable to read from file"},
    {1656, "Error: unable to create new program <%s>"},
};

}  // namespace

// Finds the first entry whose number is not below the wanted one, then checks that it is an exact
// match. For 1551 the search stops on that very entry and returns its text. For 1543 it stops on
// 1545, the next higher number, and the result is NULL.
const char* RvnMessageDefault(int32_t number) {
  const RvnMessage* end = std::end(kRvnMessages);
  // The comparison takes the entry first and the plain number second, the order lower_bound calls
  // it in, so no RvnMessage has to be built for the search.
  const RvnMessage* found = std::lower_bound(
      std::begin(kRvnMessages), end, number,
      [](const RvnMessage& entry, int32_t wanted) { return entry.number < wanted; });
  // The end test has to come first: for a number above the last entry, such as 1700, the search
  // returns end, which must not be dereferenced. A number below the first entry, such as 1, lands
  // on 1538 and fails the equality test instead.
  return found != end && found->number == number ? found->text : nullptr;
}
