#pragma once

// Registers the routines of the run-time library and the interpreter that
// exist, and makes opcode 6 and the error display (which shows its boxes
// through slot 106) use the table. The engine's start calls it after the
// evaluator's.
void InstallBuiltIns();
