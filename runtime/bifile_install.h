#pragma once

// Registers the routines of files and the file system in the built-in
// table.
void RegisterFileBuiltIns();

// The file half of the resets around a run: every open file is closed; at
// the end of a run the directory current when it began comes back too.
void CloseFilesOfRun();
void EndFilesOfRun();
