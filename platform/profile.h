#pragma once
#include <string>

// The "Windows directory": $WINDIR when set, else /etc/tq5rvn. The profile
// files ("win.ini", "pelland.ini") are read from it.
std::string PlatformWindowsDirectory();

// Entries of the [intl] section of "win.ini" in the Windows directory, read
// once; the caller's default applies when the file, the section or the key is
// absent.
std::string IntlProfileString(const char* key, const char* defaultValue);
int IntlProfileInt(const char* key, int defaultValue);
// Forgets what was read, so the next call reads the file again (tests and
// hosts that change $WINDIR).
void IntlProfileReload();
