#pragma once
#include <string>

// The "Windows directory": $WINDIR when set, else /etc/tq5rvn. The profile
// files ("win.ini", "pelland.ini") are read from it.
std::string PlatformWindowsDirectory();

// Entries of the [intl] section of "win.ini" in the Windows directory, read
// once and again whenever the file changes (its modification time, size or
// identity); the caller's default applies when the file, the section or the
// key is absent. Key names are compared without regard to case.
std::string IntlProfileString(const char* key, const char* defaultValue);
// The value read as a decimal number, as the Windows profile reads one: the
// digits at its start, 0 when it has none; the default also for an empty
// value.
int IntlProfileInt(const char* key, int defaultValue);
// Forgets what was read, so the next call reads the file again.
void IntlProfileReload();
