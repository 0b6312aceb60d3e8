#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"
#include "foundation/zuexport.h"

struct sqlca;
struct sqlda;
struct EntrySignature;

// The entry points that the adapter library exports: the run of a stored
// procedure or UDF, the stored-procedure entry of the stub libraries, the
// build entry, the two services of the build service and the packer of
// array arguments (the console built-ins: korvinel_console.h).
extern "C" {
// Runs the procedure that the block at word 1 of the argument vector names
// (the arguments from word 2 up to a 0 word): 0, or the run's failure code.
ZU_EXPORT int InterpPcode(void** arguments, char** logName, int allowLog, int reserved,
                          int callCount, int holdFlag, void** programWord);
// The stored-procedure entry: runs the block's procedure on the SQLDAs'
// values and copies the results back. 2 keeps the library loaded, else 1.
ZU_EXPORT int spstub2(void* data, sqlda* input, sqlda* output, sqlca* ca, char* block,
                      void** programWord, int16_t* debugFlag);
// Whether this process calls entries only as stored procedures, with the
// four arguments of spstub2 (a procedure server's worker): a user-defined
// function's entry, which takes its arguments as its own, must then refuse
// the call (RefuseFunctionCall) before it reads one.
ZU_EXPORT int OnlyProcedureCalls();
// Refuses the call of the user-defined function whose block (its run path
// part) is given, in the SQLCA of the stored-procedure call: -1042, naming
// the entry and its library.
ZU_EXPORT void RefuseFunctionCall(sqlca* ca, const char* block);
// The build entry: compiles, archives and unloads a program and fills one
// signature record per entry name found. 0, or the build's failure code.
ZU_EXPORT int Tavrun(char** arguments, char** entryNames, EntrySignature* signatures,
                     int* environment, int* connection);
// Why the build entry's last call failed: the first compile error's module
// file base name, line, column and message (a precompile error's message
// among them), or the reason of another failure ("" when it had none).
ZU_EXPORT const char* TavrunFirstError();
// Where the build entry's next calls write: the object file as the new file
// `objectName` of the directory of the descriptor (the caller's, which
// renames it once the whole build is made), never following a link, and
// the bind files of the target through the same descriptor. A descriptor
// of -1 returns to writing "<target>/<library>.bof" by its path.
ZU_EXPORT void SetBuildOutput(int directory, const char* objectName);
// Whether the build entry's next calls build stored procedures (nonzero):
// then each entry must take, as its last two parameters, the indicator
// array and the SQLCA that every call hands it, or the build is refused
// (1563) with the reason a call would give. Off until set.
ZU_EXPORT void SetBuildOfProcedures(int procedures);
// A new (ZuMalloc) name of a newly created, empty temporary file whose
// name starts with the prefix; NULL after message 1619.
ZU_EXPORT char* GetTempFile(const char* prefix);
// The text before the separator's first occurrence as a new text, freed
// when the run returns; the text itself when the separator does not occur.
ZU_EXPORT char* GetNextToken(char* text, char separator);
}

struct ArrayDescriptor;

extern "C" {
// Carries a BASIC array in a String for an SQL call: mode 0 packs the array
// into an array blob that the String then holds; any other mode copies the
// elements of the blob the String holds back into the array.
ZU_EXPORT void spcparray(BiString* cell, ArrayDescriptor* descriptor, int16_t mode,
                         int16_t elementType);
}
