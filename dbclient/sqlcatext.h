#pragma once
#include <string>

#include "dbclient/sqlda.h"

// The client's message of an SQLCA, as its message catalog gives it
// ("SQL1060N  <text>  SQLSTATE=42501"); empty for SQLCODE 0.
std::string SqlcaMessageText(const sqlca& ca);
