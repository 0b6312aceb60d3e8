#pragma once

// The console host: "Tavrun files entry database" compiles the BASIC source
// files into one program, runs its entry procedure to the end and returns
// the process's exit status:
//   0  the entry ran to its end ("Basic Interpreter exits")
//   1  usage error (the usage text), or a signal ended the run (nothing)
//   3  no entry of that name ("Entry point not found"); also a fatal error,
//      such as a database that refused the connection (its failure printed)
//   4  the run ended in an error ("Error in Evaluate")
//   37 the program cannot be created (status of code 1537)
// A signal ends the process from inside: the handlers are put back and the
// process exits with 1 at once, without flushing a partial output line or
// running exit handlers, since the state of the engine and of the output
// stream is not to be trusted any more. Output is line-buffered.
int RunTavrun(int argc, char** argv);
