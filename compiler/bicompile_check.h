#pragma once

struct BiSymbol;

// The load check of freshly generated code: the check an image's code
// passes before it may run (symbols/biverify.h), run on each procedure as
// the compiler finishes it, so that code the compiler emits and its own
// load check refuses is found where it is made. Code blocks (initializers,
// debugger statements) are left out: the compiler starts them without the
// procedure header the check asks for. Off unless the build turns it on
// (TQ5_VERIFY_COMPILED_CODE) or a caller does, and idle once the compile
// reported an error (the compile-error flag); a procedure that fails ends
// the process with a message naming it and the word.
void SetCompiledCodeCheck(bool on);

// Checks the finished code of the procedure when the check is on; that of
// a procedure inside a Class block waits for its End Class.
void CheckCompiledCode(const BiSymbol* procedure);
// Checks the code of the class's procedures, its definition complete.
void CheckCompiledClassCode(const BiSymbol* classSymbol);
