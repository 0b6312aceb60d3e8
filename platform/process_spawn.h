#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starting other programs. A program runs from its argument vector, never
// through a shell, with the caller's environment, standard input, output
// and error, and no other descriptor of the caller. Each one started is
// kept until it has ended and been reaped.

// Starts arguments[0] (looked for along PATH when it holds no '/') with the
// arguments. 0 with the process id, else the errno of the failure (ENOENT
// when there is no such program).
int PlatformSpawnProgram(const std::vector<std::string>& arguments, pid_t* pid);

// Waits until a program started here has ended, and reaps it: 0 with its
// wait status, else the errno of the failure (ECHILD for a program not
// started here or reaped already).
int PlatformWaitProgram(pid_t pid, int* status);

// Reaps the programs started here that have ended, without waiting for the
// others; children started by anything else are left alone.
void PlatformReapEndedPrograms();
