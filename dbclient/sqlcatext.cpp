#include "dbclient/sqlcatext.h"

#include "dbclient/sqlcodes.h"

std::string SqlcaMessageText(const sqlca& ca) {
  char text[512];
  // The catalog's service only reads the SQLCA.
  sqlaintp_api(text, sizeof text, 0, "tq5sql.mo", const_cast<sqlca*>(&ca));
  return text;
}
