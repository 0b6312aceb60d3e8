#pragma once
#include <string>

#include "dbclient/procconfig.h"

// The procedure server: listens on its socket, takes a call only from a
// peer whose credentials name a configured user, and hands the connection
// with the verified user name to an idle worker (starting one when none is
// idle and fewer than the configured number run). A worker that ends is
// reaped (the server learns of its end from its process), with what it
// started; the next call gets another. Workers start from the program
// open on the descriptor given (the server's own, opened when it started:
// a program file removed or replaced since then changes nothing), named
// as the program given, with "--worker" and the configuration the server
// read at its start (not the file, read again), each in a process group of
// its own, standard input on /dev/null, standard output into the server's
// log line by line, and only the configured environment variables (and
// TQ5DBDIR).

// Runs until SIGTERM, SIGINT or SIGHUP, then stops: the socket goes,
// waiting callers are answered, and workers still running after the stop
// grace are killed. Returns the exit status: 1 when the server cannot
// listen or another server holds the database directory's lock.
int RunProcedureServer(const ServerConfig& config, const std::string& program, int programFd);
