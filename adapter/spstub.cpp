#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adapterstate.h"
#include "adapter/arrayblob.h"
#include "adapter/entryarguments.h"
#include "adapter/korvinel.h"
#include "adapter/stubblock.h"
#include "dbclient/proccaller.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlda.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "platform/codepage.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivaluecell.h"

namespace {

int16_t g_holdFlag = 0;

int16_t BaseType(int16_t type) { return static_cast<int16_t>(type & ~1); }

bool IsCharacter(int16_t type) {
  return BaseType(type) == kSqlTypeChar || BaseType(type) == kSqlTypeCString;
}

// One input variable as the procedure receives it.
struct Parameter {
  char* data = nullptr;    // the value's bytes: the input's, or the output's for a null
  size_t capacity = 0;     // bytes the data holds
  int16_t length = 0;      // its sqllen
  bool hasIndicator = false;
  BiString cell{};         // a character value's String
  BlobArray array;         // an array blob's live array
  bool isArray = false;
  ValueCell zero{};        // what a variable without data reads
};

size_t Capacity(const sqlda* area, int index) {
  long capacity = SqlvarCapacity(area, index);
  return capacity > 0 ? static_cast<size_t>(capacity) : 0;
}

// The bytes of the BLOB at the data, after its length word: its own length
// (or the doubled form's LOB length), never past its capacity.
size_t BlobBytes(const sqlda* area, int index, const char* data, size_t capacity) {
  if (data == nullptr || capacity < 4) return 0;
  uint32_t length = 0;
  if (SqldaIsDoubled(area) && area->sqln >= 2 * area->sqld)
    std::memcpy(&length, &area->sqlvar[area->sqld + index], sizeof length);
  else
    std::memcpy(&length, data, sizeof length);
  return std::min<size_t>(length, capacity - 4);
}

// The most bytes of the text, up to the limit, that end on a character
// boundary.
size_t WholeCharacters(const char* text, size_t length, size_t limit) {
  size_t at = 0;
  while (at < length) {
    int size = CodePageCharLen(text + at, length - at);
    if (size < 1) size = 1;
    if (at + static_cast<size_t>(size) > limit) break;
    at += static_cast<size_t>(size);
  }
  return at;
}

// A character value copied into a new String: the bytes up to the first
// NUL, padded to the variable's length. A fixed-length value is padded
// with NULs, as it was sent; a NUL-terminated one with blanks, as a
// BASIC String * n arrives, so that RTrim$ takes its padding off.
BiString CharacterCell(const char* data, int16_t length, int16_t type) {
  uint32_t size = data != nullptr && length > 0 ? static_cast<uint32_t>(length) : 0;
  BiString cell = AllocString(size);
  if (size > 0) {
    size_t used = strnlen(data, size);
    std::memcpy(cell.text, data, used);
    std::memset(cell.text + used, BaseType(type) == kSqlTypeCString ? ' ' : '\0', size - used);
  }
  cell.length = size;
  return cell;
}

// The procedure's String back into the variable's buffer, bounded by its
// length; fixed-length values are padded with NULs (the caller's services
// pad a BASIC variable with blanks). The length of a text that was cut, as
// a FETCH gives it in the indicator; 0 when the whole text went back.
size_t CopyBackCharacter(const BiString& cell, int16_t type, char* data, size_t capacity) {
  size_t textLength = cell.length & BiStringLengthMask;
  // A NUL-terminated value goes back without the blanks that padded it.
  if (BaseType(type) == kSqlTypeCString) {
    while (textLength > 0 && cell.text[textLength - 1] == ' ') --textLength;
  }
  size_t used = WholeCharacters(cell.text, textLength, capacity);
  std::memcpy(data, cell.text, used);
  if (BaseType(type) == kSqlTypeChar)
    std::memset(data + used, 0, capacity - used);
  else if (used < capacity)
    data[used] = '\0';
  // A fixed-length value's padding is no part of its text.
  if (BaseType(type) == kSqlTypeChar) {
    while (textLength > used && cell.text[textLength - 1] == '\0') --textLength;
  }
  return used < textLength ? textLength : 0;
}

// The variables in use, never more than the area has room for.
int UsedVariables(const sqlda* area) {
  return area != nullptr ? std::max(0, std::min<int>(area->sqld, area->sqln)) : 0;
}

// The text cut to fit the SQLCA's message tokens, on a whole character.
std::string TokenText(const std::string& text) {
  return text.substr(0, WholeCharacters(text.data(), text.size(), sizeof(sqlca::sqlerrmc)));
}

void ReportRunFailure(sqlca* ca, int32_t code) {
  if (code == kMsgAbnormallyTerminated) {
    // What ended the run (a run-time error's number and message, with the
    // procedure and line) goes to the caller and, whole, to the server's log.
    const std::string& ended = Adapter().runEndText;
    std::string text = ended.empty() ? std::to_string(code) : ended;
    ReportProcedureFailure(text.c_str());
    SqlcaSetClientError(ca, kSqlcodeProcedureAbended, TokenText(text).c_str());
  } else if (code == kMsgArgumentsRefused) {
    SqlcaSetClientError(ca, kSqlcodeRequestRefused, TokenText(Adapter().argumentRefusal).c_str());
  } else {
    SqlcaSetError(ca, -code, RVNVGetMsg(code, nullptr), "38000");
  }
}

// The parameters' Strings, freed however the call ends.
struct ParameterList {
  explicit ParameterList(size_t count) : items(count) {}
  ~ParameterList() {
    for (Parameter& p : items) FreeString(p.cell.text, p.cell.length);
  }
  ParameterList(const ParameterList&) = delete;
  ParameterList& operator=(const ParameterList&) = delete;
  std::vector<Parameter> items;
};

// Hands the arguments' forms to the run path for the duration of the call.
class EntryArgumentsInUse {
public:
  explicit EntryArgumentsInUse(const std::vector<EntryArgument>& forms) {
    Adapter().entryArguments = &forms;
    Adapter().argumentRefusal.clear();
  }
  ~EntryArgumentsInUse() { Adapter().entryArguments = nullptr; }
  EntryArgumentsInUse(const EntryArgumentsInUse&) = delete;
  EntryArgumentsInUse& operator=(const EntryArgumentsInUse&) = delete;
};

}  // namespace

int spstub2(void*, sqlda* input, sqlda* output, sqlca* ca, char* block, void** programWord,
            int16_t* debugFlag) {
  EntryLock lock;
  sqlfupd item{kSqlfHoldFlag, reinterpret_cast<char*>(&g_holdFlag)};
  sqlfxsys(1, &item, nullptr);
  const int inputCount = UsedVariables(input);
  const int outputCount = UsedVariables(output);
  // The procedure always gets an SQLCA.
  sqlca scratch;
  if (ca == nullptr) {
    SqlcaClear(&scratch);
    ca = &scratch;
  }

  ParameterList list(static_cast<size_t>(inputCount));
  std::vector<Parameter>& parameters = list.items;
  std::vector<int16_t> indicators(static_cast<size_t>(inputCount) + 1, 0);
  std::vector<void*> words = {nullptr, block};
  std::vector<EntryArgument> forms;
  for (int i = 0; i < inputCount; ++i) {
    Parameter& p = parameters[i];
    const sqlvar& var = input->sqlvar[i];
    p.data = var.sqldata;
    p.length = var.sqllen;
    p.capacity = Capacity(input, i);
    if ((var.sqltype & 1) != 0 && var.sqlind != nullptr) {
      p.hasIndicator = true;
      indicators[i] = *var.sqlind;
      // A null value: the procedure writes straight into the output.
      if (*var.sqlind == -1 && i < outputCount) {
        p.data = output->sqlvar[i].sqldata;
        p.length = output->sqlvar[i].sqllen;
        p.capacity = Capacity(output, i);
      }
    }
    if (p.data == nullptr) p.capacity = 0;
    if (IsCharacter(var.sqltype)) {
      p.cell = CharacterCell(p.data,
                             static_cast<int16_t>(std::min<size_t>(static_cast<uint16_t>(p.length), p.capacity)),
                             var.sqltype);
      words.push_back(&p.cell);
      forms.push_back({ArgumentForm::kString, BaseType(var.sqltype)});
    } else if (BaseType(var.sqltype) == kSqlTypeBlob && p.data != nullptr &&
               IsArrayBlob(p.data + 4, BlobBytes(input, i, p.data, p.capacity))) {
      if (!ReadArrayBlob(p.data + 4, BlobBytes(input, i, p.data, p.capacity), &p.array)) {
        SqlcaSetClientError(ca, kSqlcodeRequestRefused, "the array blob does not describe its data");
        return 1;
      }
      p.isArray = true;
      p.array.descriptor.bounds = p.array.bounds.data();
      ConvertArrayBlobElements(p.array);
      words.push_back(&p.array.descriptor);
      EntryArgument form{ArgumentForm::kArray};
      form.elementType = p.array.elementType;
      form.elementSize = p.array.descriptor.elementSize;
      forms.push_back(form);
    } else {
      words.push_back(p.data != nullptr ? static_cast<void*>(p.data) : &p.zero);
      EntryArgument form{ArgumentForm::kData, BaseType(var.sqltype), p.length};
      form.bytes = p.data != nullptr ? p.capacity : sizeof p.zero;
      forms.push_back(form);
    }
  }
  forms.push_back({ArgumentForm::kIndicators});
  forms.push_back({ArgumentForm::kSqlca});
  ArrayBound indicatorBound{0, inputCount};
  ArrayDescriptor indicatorArray{};
  indicatorArray.flags = ArrayFlagBorrowedStorage;
  indicatorArray.dimensionCount = 1;
  indicatorArray.elementSize = sizeof(int16_t);
  indicatorArray.dataSize = static_cast<uint32_t>(sizeof(int16_t) * inputCount);
  indicatorArray.data = indicators.data();
  indicatorArray.bounds = &indicatorBound;
  words.push_back(&indicatorArray);
  words.push_back(ca);
  words.push_back(nullptr);

  char* logName = nullptr;
  int32_t result;
  {
    EntryArgumentsInUse inUse(forms);
    result = InterpPcode(words.data(), &logName, 1, 0, 0, g_holdFlag, programWord);
  }
  if (result == kMsgAbnormallyTerminated) {
    // The run was cut short: nothing is copied back.
    ReportRunFailure(ca, result);
    return 1;
  }
  for (int i = 0; i < inputCount; ++i) {
    Parameter& p = parameters[i];
    size_t cutFrom = 0;
    if (IsCharacter(input->sqlvar[i].sqltype) && result == 0 && p.data != nullptr)
      cutFrom = CopyBackCharacter(p.cell, input->sqlvar[i].sqltype, p.data,
                                  std::min<size_t>(static_cast<uint16_t>(p.length), p.capacity));
    if (p.isArray) ConvertArrayBlobElements(p.array);
    if (result == 0 && p.hasIndicator) *input->sqlvar[i].sqlind = indicators[i];
    // A text cut to its variable warns as a FETCH's does.
    if (cutFrom > 0) {
      SqlcaSetWarning(ca, true);
      if (p.hasIndicator) *input->sqlvar[i].sqlind = static_cast<int16_t>(std::min<size_t>(cutFrom, 32767));
    }
  }
  if (result != 0) {
    ReportRunFailure(ca, result);
    return 1;
  }
  for (int i = 0; i < std::min(inputCount, outputCount); ++i) {
    const Parameter& p = parameters[i];
    sqlvar& out = output->sqlvar[i];
    size_t length = BaseType(input->sqlvar[i].sqltype) == kSqlTypeBlob
                        ? 4 + BlobBytes(input, i, p.data, p.capacity)
                        : static_cast<uint16_t>(p.length);
    length = std::min({length, p.capacity, Capacity(output, i)});
    if (length > 0 && out.sqldata != nullptr && out.sqldata != p.data)
      std::memcpy(out.sqldata, p.data, length);
    if (p.hasIndicator && out.sqlind != nullptr) *out.sqlind = *input->sqlvar[i].sqlind;
  }
  if (debugFlag != nullptr) *debugFlag = Adapter().userDebug;
  return g_holdFlag != 0 ? 2 : 1;
}

int OnlyProcedureCalls() { return InProcedureWorker() ? 1 : 0; }

void RefuseFunctionCall(sqlca* ca, const char* block) {
  if (ca == nullptr) return;
  StubBlock parsed;
  const bool named = block != nullptr && ParseStubBlock(block, &parsed);
  const std::string entry = named ? parsed.entryName + " of " + parsed.libraryName : "the entry";
  const std::string text = entry + " is a user-defined function, not a stored procedure";
  SqlcaSetClientError(ca, kSqlcodeRequestRefused, TokenText(text).c_str());
}

void spcparray(BiString* cell, ArrayDescriptor* descriptor, int16_t mode, int16_t elementType) {
  if (cell == nullptr || descriptor == nullptr) return;
  if (mode == 0) {
    uint32_t length = 0;
    char* record = PackArrayBlob(*descriptor, elementType, &length);
    if (record == nullptr) return;
    FreeString(cell->text, cell->length);
    *cell = BiString{record, length, 0};
  } else {
    UnpackArrayBlob(cell->text, cell->length & BiStringLengthMask, descriptor);
  }
}
