#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BiSymbol;

// What the stored-procedure entry hands a procedure for each argument, so
// that the run path can check it against the procedure's parameters before
// the run: a procedure reads each argument as the type it declares, so an
// argument of another form would be read as what it is not.
enum class ArgumentForm {
  kString,      // a String cell (character values)
  kArray,       // an array descriptor (an array blob)
  kData,        // the variable's own bytes, of its SQL type
  kIndicators,  // the array of null indicators (Integers)
  kSqlca,       // the SQLCA
};

struct EntryArgument {
  ArgumentForm form;
  int16_t sqlType = 0;       // kData: the SQL type without its null bit
  int16_t sqllen = 0;        // kData: its length
  size_t bytes = 0;          // kData: the bytes the procedure may read
  int16_t elementType = -1;  // kArray: the blob's element SQL type
  uint32_t elementSize = 0;  // kArray: the blob's element size
};

// Whether the procedure takes exactly these arguments, each in a form its
// parameter allows; otherwise false with the reason, naming the parameter.
bool CheckEntryArguments(const BiSymbol* procedure, const std::vector<EntryArgument>& arguments,
                         std::string* reason);

// Whether a stored procedure's last two parameters take what every call
// hands it there, the indicator array and the SQLCA; otherwise false with
// the reason, in the words of CheckEntryArguments.
bool CheckProcedureTail(const BiSymbol* procedure, std::string* reason);
