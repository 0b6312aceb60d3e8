/*
 * Turns SQLSTATEs into SQLCODEs and SQLCODEs into messages, from constant tables that are searched
 * top to bottom. A database's state goes through SqlcodeForSqlstate, which tries whole states
 * before two-character classes. A code that the client sets itself takes its SQLSTATE from kCodes
 * in SqlcaSetClientError; sqlaintp_api later finds the text in the same table and puts the first
 * token into it. The C entry points at the end keep no state of their own between calls.
 */
#include "dbclient/sqlcodes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dbclient/proccaller.h"

namespace {

// Each text is the format of an snprintf in sqlaintp_api that passes one string, so a text may
// hold at most one %s, and a literal percent sign has to be doubled. kSqlcodeNotFound has no entry
// and gets the general text there.
constexpr ClientSqlcode kCodes[] = {
    {kSqlcodeProcedureNotFound, "42884", "The procedure library or its entry point is not found: %s"},
    {kSqlcodeServerNotStarted, "08001", "The procedure server is not started: %s"},
    {kSqlcodeServerBusy, "57030", "The procedure server has no free worker"},
    {kSqlcodeRequestRefused, "54001", "The procedure call request is refused: %s"},
    {kSqlcodeCallerRefused, "42501", "The procedure server does not accept the user %s"},
    {kSqlcodeProcedurePathRefused, "42501", "The procedure library lies outside the procedure directories: %s"},
    {kSqlcodeProcedureAbended, "38503", "The procedure call ended abnormally: %s"},
    {kSqlcodeRunAbended, "01000", "The procedure run ended abnormally"},
    {kSqlcodeStatementRefused, "42612", "The statement is not taken as embedded static SQL: %s"},
    {kSqlcodeStatementInvalid, "42601", "The statement is not valid: %s"},
    {kSqlcodeUndefinedObject, "42704", "An object that the statement names is not defined: %s"},
    {kSqlcodeUndefinedColumn, "42703", "A column that the statement names is not defined: %s"},
    {kSqlcodeDataException, "22000", "A value does not fit: %s"},
    {kSqlcodeNullWithoutIndicator, "22002", "A NULL value has no indicator variable to go to"},
    {kSqlcodeNullNotAllowed, "23502", "A NULL value goes into a column that takes none: %s"},
    {kSqlcodeNotANumber, "22018", "A value is not a number: %s"},
    {kSqlcodeCursorNotOpen, "24501", "The cursor is not open"},
    {kSqlcodeCursorAlreadyOpen, "24502", "The cursor is already open"},
    {kSqlcodeCursorUnknown, "34000", "The cursor is not declared: %s"},
    {kSqlcodeForeignKey, "23503", "A foreign key refused the change: %s"},
    {kSqlcodeCheckConstraint, "23514", "A check constraint refused the change: %s"},
    {kSqlcodeDuplicateKey, "23505", "A duplicate key, or a constraint, refused the change: %s"},
    {kSqlcodeHostVariableInvalid, "07002", "A host variable is not valid: %s"},
    {kSqlcodePackageNotFound, "51002", "The package or its section is not found: %s"},
    {kSqlcodeMoreThanOneRow, "21000", "The SELECT INTO found more than one row"},
    {kSqlcodeResourceUnavailable, "57000", "A resource is not available: %s"},
    {kSqlcodeDatabaseBusy, "57033", "The database stayed busy, and the wait for it ended: %s"},
    {kSqlcodeDatabaseFailure, "58000", "The database failed: %s"},
    {kSqlcodeRolledBack, "40000", "The transaction was rolled back: %s"},
    {kSqlcodeTransactionState, "25000", "The transaction state does not allow it: %s"},
    {kSqlcodeNoConnection, "08003", "There is no database connection: %s"},
    {kSqlcodePrecompileNotStarted, "51000", "No package is being precompiled"},
    {kSqlcodeHostVariableMismatch, "07001", "The host variables do not match the statement: %s"},
    {kSqlcodePackageOwned, "42710", "The package belongs to another library or module: %s"},
};

// The SQLCODE of each SQLSTATE, or SQLSTATE class, that has one of its
// own: the standard's states, PostgreSQL's and ODBC's.
struct ClassCode {
  // Five characters in kStateCodes and two in kClassCodes; SqlcodeForSqlstate compares exactly
  // that many.
  const char* sqlstateClass;
  int32_t code;
};
constexpr ClassCode kStateCodes[] = {
    {"42601", kSqlcodeStatementInvalid},  // syntax error
    {"42704", kSqlcodeUndefinedObject},   // undefined object
    {"42P01", kSqlcodeUndefinedObject},   // undefined table
    {"42S02", kSqlcodeUndefinedObject},   // base table or view not found
    {"42883", kSqlcodeUndefinedObject},   // undefined function
    {"42703", kSqlcodeUndefinedColumn},   // undefined column
    {"42S22", kSqlcodeUndefinedColumn},   // column not found
    {"23502", kSqlcodeNullNotAllowed},    // a NULL into a NOT NULL column
    {"23503", kSqlcodeForeignKey},        // a foreign key violation
    {"23505", kSqlcodeDuplicateKey},      // a unique or primary key violation
    {"23514", kSqlcodeCheckConstraint},   // a check violation
    {"57033", kSqlcodeDatabaseBusy},      // a lock wait ended without a deadlock
    {"55P03", kSqlcodeDatabaseBusy},      // lock not available
};
// Reached only by a state that kStateCodes does not list: 23503 gives -530 there, while 23000
// comes here and gives -803 by its class.
constexpr ClassCode kClassCodes[] = {
    {"00", 0},
    {"01", 0},
    {"02", kSqlcodeNotFound},
    {"07", kSqlcodeHostVariableInvalid},
    {"08", kSqlcodeNoConnection},
    {"21", kSqlcodeMoreThanOneRow},
    {"22", kSqlcodeDataException},
    {"23", kSqlcodeDuplicateKey},
    {"24", kSqlcodeCursorNotOpen},
    {"25", kSqlcodeTransactionState},
    {"40", kSqlcodeRolledBack},
    {"42", kSqlcodeStatementInvalid},
    {"53", kSqlcodeResourceUnavailable},
    {"54", kSqlcodeResourceUnavailable},
    {"57", kSqlcodeResourceUnavailable},
};

}  // namespace

const ClientSqlcode* FindClientSqlcode(int32_t code) {
  for (const ClientSqlcode& entry : kCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

int32_t SqlcodeForSqlstate(const char* sqlstate) {
  if (sqlstate == nullptr) return kSqlcodeDatabaseFailure;
  for (const ClassCode& entry : kStateCodes) {
    // The comparison ends at a NUL, so a state shorter than five characters matches nothing here
    // but can still match by its class.
    if (std::strncmp(sqlstate, entry.sqlstateClass, 5) == 0) return entry.code;
  }
  for (const ClassCode& entry : kClassCodes) {
    if (std::strncmp(sqlstate, entry.sqlstateClass, 2) == 0) return entry.code;
  }
  // A class without an entry, such as HY, counts as a failure of the database (-901), not as a
  // success.
  return kSqlcodeDatabaseFailure;
}

void SqlcaSetClientError(sqlca* ca, int32_t code, const char* token) {
  const ClientSqlcode* entry = FindClientSqlcode(code);
  // A code without an entry in kCodes is still set, with the SQLSTATE 58004.
  SqlcaSetError(ca, code, token, entry != nullptr ? entry->sqlstate : "58004");
}

// The message file's name is not used, as the texts come from kCodes. A missing SQLCA is reported
// before a bad buffer. For SQLCODE 0 the buffer gets an empty string, so a caller may print it
// without looking at the result.
int sqlaintp_api(char* buffer, int16_t size, int16_t width, const char*, sqlca* ca) {
  if (ca == nullptr) return -5;
  if (buffer == nullptr || size <= 0 || width < 0) return -4;
  buffer[0] = '\0';
  if (ca->sqlcode == 0) return 0;
  // The first token (tokens are separated by 0xFF).
  size_t length = ca->sqlerrml > 0 ? static_cast<size_t>(ca->sqlerrml) : 0;
  // The length is held to the size of sqlerrmc, whatever sqlerrml says, and strnlen then ends the
  // token at an earlier NUL.
  if (length > sizeof ca->sqlerrmc) length = sizeof ca->sqlerrmc;
  std::string token(ca->sqlerrmc, strnlen(ca->sqlerrmc, length));
  // Without a separator find gives npos, and substr keeps the whole text.
  token = token.substr(0, token.find('\xFF'));
  const ClientSqlcode* entry = FindClientSqlcode(ca->sqlcode);
  char text[512];
  if (entry != nullptr) {
    std::snprintf(text, sizeof text, entry->text, token.c_str());
  } else {
    std::snprintf(text, sizeof text, "The database answered this code. Tokens: %s", token.c_str());
  }
  // The SQLSTATE in the SQLCA has no NUL after it; the zeroed last byte here ends it.
  char state[6] = {};
  std::memcpy(state, ca->sqlstate, sizeof ca->sqlstate);
  // The sign becomes a letter: -84 starts the message with SQL84N and 1131 with SQL1131W.
  std::string message = "SQL" + std::to_string(ca->sqlcode < 0 ? -ca->sqlcode : ca->sqlcode) +
                        (ca->sqlcode < 0 ? "N  " : "W  ") + text + "  SQLSTATE=" + state;
  if (width > 0) {
    // Breaks at the last blank within each line, or hard at the width.
    std::string wrapped;
    size_t start = 0;
    while (message.size() - start > static_cast<size_t>(width)) {
      // The search begins one past the width, so that a blank just after a full line counts: "AB
      // CDE F" at width 6 finds the blank at index 6 and gives the lines "AB CDE" and "F".
      size_t cut = message.rfind(' ', start + width);
      // A word longer than the line, or a blank right at its start, is cut at the width; cut thus
      // stays beyond start and the loop ends.
      if (cut == std::string::npos || cut <= start) cut = start + width;
      wrapped += message.substr(start, cut - start) + "\n";
      // The blank at a break is dropped, as the newline stands for it; a hard cut loses no
      // character.
      start = message[cut] == ' ' ? cut + 1 : cut;
    }
    message = wrapped + message.substr(start);
  }
  // A message too long for the buffer is cut to size - 1 bytes, and the result is the length after
  // that cut.
  std::snprintf(buffer, static_cast<size_t>(size), "%s", message.c_str());
  return static_cast<int>(std::strlen(buffer));
}

int sqleisig_api(sqlca* ca) {
  if (ca != nullptr) SqlcaClear(ca);
  return 0;
}

int sqlfxsys(int16_t count, sqlfupd* items, sqlca* ca) {
  if (ca != nullptr) SqlcaClear(ca);
  for (int16_t i = 0; items != nullptr && i < count; ++i) {
    if (items[i].token == kSqlfHoldFlag && items[i].ptrvalue != nullptr) {
      int16_t hold = ProcedureServerHoldFlag();
      // Two bytes are copied, whatever the alignment of the char pointer, so the caller needs room
      // for a 16-bit value there.
      std::memcpy(items[i].ptrvalue, &hold, sizeof hold);
    }
  }
  return 0;
}
