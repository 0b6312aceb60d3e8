#pragma once

// The console host: "Tavrun files entry database" compiles the BASIC source
// files into one program, runs its entry procedure to the end and returns
// the process's exit status:
//   0  the entry ran to its end ("Basic Interpreter exits")
//   1  usage error (the usage text), or a signal ended the run (nothing)
//   3  no entry of that name ("Entry point not found"); also a fatal error
//   4  the run ended in an error ("Error in Evaluate")
//   37 the program cannot be created (status of code 1537)
// A signal ends the process from inside: its handlers are put back, output
// is flushed and the process exits with 1 without running exit handlers,
// since the engine's state is not to be trusted any more.
int RunTavrun(int argc, char** argv);
