// The adapter library's own source: everything it exports comes from the
// adapter's archive, taken whole, and from the client layer below it.

#include "dbclient/executesql.h"

namespace {

// The client layer's exports that nothing in the adapter calls: named here
// so that the link takes them into the library.
[[gnu::used]] const void* const kClientExports[] = {
    reinterpret_cast<const void*>(&ExecuteSQLwithHandle),
    reinterpret_cast<const void*>(&ExecuteSQL),
};

}  // namespace
