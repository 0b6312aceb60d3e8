#pragma once
#include <string>

// The text of a Date formatted without a picture: its default picture
// (DefaultDatePicture) rendered with the short date picture for "ddddd",
// the time picture for "ttttt" and the AM/PM designators; a serial outside
// the supported years takes the general form (with Str$'s blank when
// strForm). Within the pictures d, dd, m to mmmm, yy, yyyy, h, hh, n, nn,
// s, ss, quotes, backslashes and the "/" and ":" separators are rendered;
// other date tokens of Format pictures print as they stand. A picture that
// does not compile (an open quote, a "ddddd" inside the short date picture)
// raises run-time error 5.
std::string FormatDateDefault(double serial, bool strForm);
