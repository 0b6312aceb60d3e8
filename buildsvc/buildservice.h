#pragma once
#include "foundation/zuexport.h"

struct sqlca;
struct sqlda;

// The build service's entry, which the procedure server reaches as
// "ferrox!vrmintp": the builder's request (the request block and the
// source files' chunks) in the input area, the reply (message and return
// code) in the output area. Only a caller on the configured builders list
// builds; a request that breaks a rule writes nothing. Writes the sources
// into the target directory, compiles and archives them through the
// adapter's build entry, makes the procedure library and catalogs its
// entries. Always 1; the outcome is the reply's code.
extern "C" ZU_EXPORT int vrmintp(void* data, sqlda* input, sqlda* output, sqlca* ca);
