/*
 * Compares a procedure's declared parameters with what a call will hand it and words the refusal
 * when one cannot be read as declared. Both public checks get one type word per parameter from
 * GetEntrySignature and walk those words in step with the parameter symbols, since a word holds
 * only the type code and the by-reference bit while element types and sizes are in the symbol.
 * Fits judges each pair, using the tables below for raw data and array elements. The first
 * mismatch ends the walk, and Misfit turns it into the caller's reason. Nothing is kept between
 * calls.
 */
#include "adapter/entryarguments.h"

#include "dbclient/sqlda.h"
#include "engine/zwbi_run.h"
#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "symbols/bivalue_parts.h"
#include "values/typecodes.h"

namespace {

// This bit is combined with the type code in a signature word, so it must be masked off before the
// code is compared.
constexpr int32_t kByReference = 0x80;

// The SQL types whose own bytes a parameter of the type may read: numbers
// of the same width, and a plain BLOB's 32-bit length word as a Long.
struct DataPair {
  int16_t sqlType;
  int16_t sqllen;  // 0: any
  int32_t parameterType;
  size_t width;    // the bytes the parameter reads
};
// A pair without a row is refused: an 8-byte FLOAT fits a Double but not a Single, and BIGINT fits
// nothing.
constexpr DataPair kDataPairs[] = {
    {kSqlTypeInteger, 0, kTypeLong, 4},     {kSqlTypeInteger, 0, kTypeInt32, 4},
    {kSqlTypeSmallint, 0, kTypeInteger, 2}, {kSqlTypeFloat, 8, kTypeDouble, 8},
    {kSqlTypeFloat, 4, kTypeSingle, 4},     {kSqlTypeBlob, 0, kTypeLong, 4},
};

// The element types that an array blob of an element SQL type may fill
// (-1: an element type the sender did not name, of the same size).
struct ElementPair {
  int16_t elementType;
  int32_t parameterElement;
};
// A named element type matches only its own rows, so FLOAT elements fill Double but not Single.
// Elements of unnamed type (-1) have no user Type row and so can never fill one.
constexpr ElementPair kElementPairs[] = {
    {kSqlTypeInteger, kTypeLong}, {kSqlTypeInteger, kTypeInt32}, {kSqlTypeSmallint, kTypeInteger},
    {kSqlTypeFloat, kTypeDouble}, {kSqlTypeChar, kTypeUserType}, {-1, kTypeSingle},
    {-1, kTypeCurrency},          {-1, kTypeDouble},             {-1, kTypeLong},
    {-1, kTypeInteger},
};

// The SQL type as a refusal names it, with its number ("BIGINT (492)"),
// and a FLOAT's length, which decides between Double and Single.
std::string SqlTypeName(int16_t type, int16_t sqllen) {
  static constexpr struct {
    int16_t type;
    const char* name;
  } kNames[] = {
      {kSqlTypeDate, "DATE"}, {kSqlTypeTime, "TIME"}, {kSqlTypeTimestamp, "TIMESTAMP"},
      {kSqlTypeBlob, "BLOB"}, {kSqlTypeClob, "CLOB"}, {kSqlTypeDbclob, "DBCLOB"},
      {kSqlTypeVarchar, "VARCHAR"}, {kSqlTypeChar, "CHAR"}, {kSqlTypeLongVarchar, "LONG VARCHAR"},
      {kSqlTypeCString, "CSTRING"}, {kSqlTypeFloat, "FLOAT"}, {kSqlTypeDecimal, "DECIMAL"},
      {kSqlTypeBigint, "BIGINT"}, {kSqlTypeInteger, "INTEGER"}, {kSqlTypeSmallint, "SMALLINT"},
  };
  // Stays in place for a type the table lacks, so the refusal still carries its number.
  const char* name = "SQL type";
  for (const auto& known : kNames) {
    if (known.type == type) name = known.name;
  }
  std::string text = std::string(name) + " (" + std::to_string(type) + ")";
  if (type == kSqlTypeFloat) text += " of " + std::to_string(sqllen) + " bytes";
  return text;
}

std::string FormName(const EntryArgument& argument) {
  switch (argument.form) {
    case ArgumentForm::kString:
    case ArgumentForm::kData: return SqlTypeName(argument.sqlType, argument.sqllen);
    case ArgumentForm::kArray: return "an array BLOB";
    case ArgumentForm::kIndicators: return "the indicator array";
    case ArgumentForm::kSqlca: return "the SQLCA";
  }
  return "?";
}

// Whether the user Type holds only fixed-length strings, as character
// elements fill it.
bool IsFixedStringRecord(const BiSymbol* type) {
  // A Type without members is refused, as is one with a single member of any other kind.
  const BiSymbol* member = type->kindWords.type.typeMembers;
  if (member == nullptr) return false;
  for (; member != nullptr; member = member->sibling) {
    if (!IsFixedLengthString(member)) return false;
  }
  return true;
}

// Whether the array parameter's elements may be the blob's.
bool ElementsFit(const BiSymbol* parameter, const EntryArgument& argument) {
  const BiSymbol* element = parameter != nullptr ? parameter->typeSymbol : nullptr;
  // The size must be positive before the cast, or a negative one would turn into a large unsigned
  // number. Equal sizes keep the procedure's element steps in line with the blob's.
  if (element == nullptr || element->size <= 0 ||
      static_cast<uint32_t>(element->size) != argument.elementSize)
    return false;
  for (const ElementPair& pair : kElementPairs) {
    // Several rows share an element type, so a row that does not match only moves the search on;
    // INTEGER, for instance, is tried against Long and then Int32.
    if (pair.elementType != argument.elementType || pair.parameterElement != element->typeCode) continue;
    return element->typeCode != kTypeUserType || IsFixedStringRecord(element);
  }
  return false;
}

// The symbol may be null when the parameter list ends early; the array and SQLCA forms then fail,
// while strings and data are judged by the word alone.
bool Fits(int32_t word, const BiSymbol* parameter, const EntryArgument& argument) {
  const int32_t type = word & ~kByReference;
  const bool byReference = (word & kByReference) != 0;
  switch (argument.form) {
    case ArgumentForm::kString:
      // A String passed by value would be the callee's to free.
      return type == kTypeString && byReference;
    case ArgumentForm::kArray:
      return type == kTypeArray && ElementsFit(parameter, argument);
    case ArgumentForm::kIndicators:
      return type == kTypeArray && parameter != nullptr && parameter->typeSymbol != nullptr &&
             parameter->typeSymbol->typeCode == kTypeInteger;
    case ArgumentForm::kSqlca:
      // The declared Type may be shorter than the SQLCA but not longer, because its last members
      // would then lie beyond the structure.
      return type == kTypeUserType && parameter != nullptr && parameter->size > 0 &&
             static_cast<size_t>(parameter->size) <= sizeof(sqlca);
    case ArgumentForm::kData:
      for (const DataPair& pair : kDataPairs) {
        // Type, length and available bytes must all agree. A BLOB with 4 readable bytes fits a
        // Long; with 2 it does not, as the Long would read past them.
        if (pair.sqlType == argument.sqlType && pair.parameterType == type &&
            (pair.sqllen == 0 || pair.sqllen == argument.sqllen) && argument.bytes >= pair.width)
          return true;
      }
      return false;
  }
  return false;
}

// The reason a parameter (0-based index) does not take its argument.
std::string Misfit(int32_t index, const BiSymbol* parameter, const std::string& procedure,
                   const EntryArgument& argument) {
  // The index counts from 0 but the message counts from 1, so index 2 is reported as parameter 3.
  const char* name = parameter != nullptr && parameter->name != nullptr ? parameter->name : "?";
  return "parameter " + std::to_string(index + 1) + " (" + name + ") of " + procedure + " does not take " +
         FormName(argument);
}

}  // namespace

bool CheckEntryArguments(const BiSymbol* procedure, const std::vector<EntryArgument>& arguments,
                         std::string* reason) {
  int32_t count = 0, resultType = 0, resultSize = 0;
  int32_t* words = nullptr;
  if (GetEntrySignature(procedure, &count, &words, &resultType, &resultSize) != 0) {
    *reason = "the entry has no signature";
    return false;
  }
  const std::string name = procedure->name != nullptr ? procedure->name : "?";
  bool fits = true;
  // A wrong count clears fits, which also skips the loop below; that keeps arguments[i] within the
  // vector.
  if (static_cast<size_t>(count) != arguments.size()) {
    *reason = name + " takes " + std::to_string(count) + " parameters, not " +
              std::to_string(arguments.size());
    fits = false;
  }
  const BiSymbol* parameter = procedure->kindWords.procedure.parameters;
  for (int32_t i = 0; fits && i < count; ++i, parameter = parameter != nullptr ? parameter->sibling : nullptr) {
    if (Fits(words[i], parameter, arguments[static_cast<size_t>(i)])) continue;
    *reason = Misfit(i, parameter, name, arguments[static_cast<size_t>(i)]);
    fits = false;
  }
  // The words are this function's to free, on a mismatch as well as on success, which is why the
  // loop ends through fits and not through a return.
  if (count > 0) ZuFree(words);
  return fits;
}

bool CheckProcedureTail(const BiSymbol* procedure, std::string* reason) {
  int32_t count = 0, resultType = 0, resultSize = 0;
  int32_t* words = nullptr;
  if (GetEntrySignature(procedure, &count, &words, &resultType, &resultSize) != 0) {
    *reason = "the entry has no signature";
    return false;
  }
  const std::string name = procedure->name != nullptr ? procedure->name : "?";
  // With fewer than two parameters there is no tail to look at, and the loop is skipped.
  bool fits = count >= 2;
  if (!fits) *reason = name + " takes " + std::to_string(count) + " parameters, not the indicator array and the SQLCA";
  const BiSymbol* parameter = procedure->kindWords.procedure.parameters;
  for (int32_t i = 0; fits && i < count; ++i, parameter = parameter != nullptr ? parameter->sibling : nullptr) {
    // Leading parameters are passed over unchecked, but the loop must still step through them to
    // reach the right symbols. With 5 parameters, indexes 0 to 2 are skipped, 3 must take the
    // indicators and 4 the SQLCA.
    if (i < count - 2) continue;
    // The form alone is enough here, because neither Fits nor FormName reads the other fields for
    // these two forms.
    const EntryArgument argument{i == count - 1 ? ArgumentForm::kSqlca : ArgumentForm::kIndicators};
    if (Fits(words[i], parameter, argument)) continue;
    *reason = Misfit(i, parameter, name, argument);
    fits = false;
  }
  if (count > 0) ZuFree(words);
  return fits;
}
