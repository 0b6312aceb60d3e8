#pragma once
#include <cstdint>

struct BiSymbol;

// The native side of a Declare'd routine, resolved on its first call and
// kept in its symbol: the library it comes from (held loaded until the
// symbol goes), its entry point and the descriptors of its parameters.

// One parameter as the native receives it: Strings as NUL-terminated text
// (_CString), with the by-reference mark.
struct NativeParameter {
  int32_t typeCode;
  bool byReference;
};

// The entry point of the routine. The library is loaded through the
// process's library loader (that of the broker's extension registry) by
// its name rule; it stays loaded while the symbol lives. Errors: 48 a
// library that does not load, 35 an entry that is not there or an alias
// by ordinal ("#n"), which a shared library has no way to name.
void* ResolveNativeRoutine(BiSymbol* routine);

// The routine's parameters, first parameter first; built once.
const NativeParameter* NativeParameters(BiSymbol* routine, int32_t* count);

// Lets go of the library the routine's binding holds. The symbol teardown
// calls it before the binding goes.
void ReleaseExternalBinding(BiSymbol* routine);
