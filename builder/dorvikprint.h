#pragma once
#include "builder/buildsettings.h"

// What Dorvik prints before it builds.

// The usage text, 16 lines.
void PrintDorvikUsage();
// The kind of build, the arguments one a line as they were typed, the
// note of NOTRAP, and a rule.
void PrintDorvikBanner(int argc, char** argv, const BuildSettings& settings);
