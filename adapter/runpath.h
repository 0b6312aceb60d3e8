#pragma once
#include <cstdint>
#include <vector>

#include "adapter/stubblock.h"
#include "values/bivaluecell.h"

// What one run holds beyond the engine's own records. Its owner keeps it
// outside the run, so that a run cut short by a signal leaves nothing of
// it behind.
struct RunScratch {
  StubBlock block;
  std::vector<ValueCell> result;
};

// The run path proper: reads the block at word 1 of the argument vector,
// makes the interpreter objects on first use, loads the library's object
// file unless the same file is loaded, and runs the entry on the arguments
// from word 2 (up to a 0 word) to its end. 0, or 1539 (bad block), 1540
// (no such procedure), 1541 (the run failed), 1542 (the thread could not
// be deleted), 1564 (no server directory) or 1567 (the stored-procedure
// entry's arguments do not fit the parameters). The program run is stored in
// the program word.
int32_t RunProcedureFromBlock(void** arguments, void** programWord, RunScratch& scratch);
