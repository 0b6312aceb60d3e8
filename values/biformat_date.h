#pragma once
#include <string>

// The text of a Date formatted without a picture: its default picture
// (DefaultDatePicture) through the Format picture compiler, so "ddddd" is
// the short date picture, "ttttt" the time picture and "AM/PM" the
// designators; a serial outside the supported years takes the general form
// (with Str$'s blank when strForm). A locale picture that does not compile
// (an open quote, a "ddddd" inside the short date picture) raises run-time
// error 5.
std::string FormatDateDefault(double serial, bool strForm);
