#pragma once
#include <cstdint>

// What the precompiler answers for one embedded statement: a list of
// (task, value) pairs that the compiler turns, in order, into calls of the
// run-time SQL services (sqlrtservices.h); and the call kinds of sqlacall.
// The compiler reads these numbers; the precompiler (sqlprecompile.h)
// writes them; the run-time services read the call kinds.

struct sqla_task {
  int32_t task;
  int32_t value;
};
static_assert(sizeof(sqla_task) == 8);

// Tasks.
inline constexpr int32_t kSqlaTaskStart = 0;          // value: the section; sqlastrt(program id, 0, SQLCA)
inline constexpr int32_t kSqlaTaskWarning = 1;        // the compiler warns
inline constexpr int32_t kSqlaTaskInclude = 2;        // value: kSqlaIncludeSqlca, kSqlaIncludeSqlda or 0
inline constexpr int32_t kSqlaTaskAllocInput = 3;     // value: variables; sqlaaloc(2, count, section, 0)
inline constexpr int32_t kSqlaTaskAllocOutput = 4;    // value: variables; sqlaaloc(3, count, section, 0)
inline constexpr int32_t kSqlaTaskHostVariable = 5;   // value: the variable's id (see below)
inline constexpr int32_t kSqlaTaskUserDaInput = 6;
inline constexpr int32_t kSqlaTaskUserDaOutput = 7;
inline constexpr int32_t kSqlaTaskCall = 8;           // value: the call kind; sqlacall
inline constexpr int32_t kSqlaTaskError = 9;
inline constexpr int32_t kSqlaTaskStop = 10;          // sqlastop(0)
inline constexpr int32_t kSqlaTaskWheneverError = 11;     // SQLERROR
inline constexpr int32_t kSqlaTaskWheneverWarning = 12;   // SQLWARNING
inline constexpr int32_t kSqlaTaskWheneverNotFound = 13;  // NOT FOUND

// The host variables of a descriptor follow its allocation task, one
// kSqlaTaskHostVariable each, in marker order, with the id given to
// sqlaahvr. An indicator variable follows the variable it belongs to as
// (kSqlaTaskHostVariable, -its id) and is not counted in the allocation.
// The variables of OPEN are those registered with the cursor's DECLARE.

// The value of a WHENEVER task. In the list of a WHENEVER statement (a list
// without kSqlaTaskStart) it sets the condition: kSqlaWheneverContinue
// drops the condition's label, a positive value is the byte offset of the
// label's name in the statement's text (the name runs to the next blank or
// the end). In the list of an executable statement, after its call,
// kSqlaWheneverTest asks for the test of the condition with a jump to its
// label; only conditions that have a label get one.
inline constexpr int32_t kSqlaWheneverTest = 0;
inline constexpr int32_t kSqlaWheneverContinue = -1;

// The values of an INCLUDE task.
inline constexpr int32_t kSqlaIncludeSqlca = 10;
inline constexpr int32_t kSqlaIncludeSqlda = 11;

// Descriptor numbers of sqlaaloc, sqlastlv and sqlacall.
inline constexpr int16_t kSqlaInputDescriptor = 2;
inline constexpr int16_t kSqlaOutputDescriptor = 3;

// Call kinds: sqlacall(kind, section, input descriptor or 0, output
// descriptor or 0, 0).
inline constexpr int16_t kSqlaCallClose = 20;       // CLOSE a cursor (section)
inline constexpr int16_t kSqlaCallCommit = 21;      // COMMIT (no section)
inline constexpr int16_t kSqlaCallSelectInto = 22;  // SELECT INTO: one row into the output
inline constexpr int16_t kSqlaCallFetch = 25;       // FETCH a cursor into the output
inline constexpr int16_t kSqlaCallOpen = 26;        // OPEN a cursor with the input
inline constexpr int16_t kSqlaCallExecute = 27;     // any other statement, with the input
inline constexpr int16_t kSqlaCallRollback = 28;    // ROLLBACK (no section)

// Precompiler options of sqlainit (type; value, or the length of text).
struct sqla_option {
  int32_t type;
  int32_t value;
  const char* text;
};
static_assert(sizeof(sqla_option) == 16);

inline constexpr int32_t kSqlaOptionBindFile = 3;     // value 1: write the bind file
inline constexpr int32_t kSqlaOptionCollection = 31;  // text: the package's schema
// text: what the package belongs to (a library and module); a package of
// the same name that belongs to another owner is not replaced.
inline constexpr int32_t kSqlaOptionOwner = 100;
// text: the version of the module's source; the same version of the same
// package gets the same program id, so that precompiling an unchanged
// module leaves its stored package, and the programs that use it, alone.
inline constexpr int32_t kSqlaOptionVersion = 101;

// The length of a program id.
inline constexpr int kSqlaProgramIdLength = 40;
