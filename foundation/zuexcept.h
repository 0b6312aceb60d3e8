#pragma once
#include <cstdint>
#include <string>

// The private exceptions through which the engine leaves a compile, a run or
// a call early. Each is thrown by a raiser and caught at the place that
// armed it (the compile entry, the evaluation loop, a public entry point);
// none ever crosses a public entry point or a C frame.

// Abandons the compile in progress; the compile entry returns its value.
struct ZuCompileAbandon {
  int32_t value;
};

// A run-time error raised while p-code runs; the evaluation loop catches it
// and goes on to its error recovery.
struct ZuRunTimeErrorThrow {
  int32_t number;
};

// Ends the current call of a library entry point (a fatal or internal error
// inside the adapter library) with the entry's failure code; the process
// lives on.
struct ZuEndOfCall {
  int32_t code;
};

// A failure while an image or object file is read, with its reason; the
// reader's entry turns it into its failure result.
struct ZuReadFailure {
  std::string reason;
};
