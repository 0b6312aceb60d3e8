#pragma once

// The current directory belongs to the whole process. A run that changes it
// (ChDir) has the directory current before its first change restored when
// the run is reset.
void RestoreRunDirectory();
