#pragma once

// The program Dorvik: builds a stored-procedure or UDF library on the
// server from local BASIC sources through the build service, prints the
// service's answer and returns the exit status of its return code.
int RunDorvik(int argc, char** argv);
