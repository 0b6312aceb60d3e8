#pragma once
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/builder/program_run.h"
#include "tests/dbclient/serverlaunch.h"

// Builds a procedure library as a user does, for tests that need one:
// Dorvik, run in the target directory, sends the sources named there (base
// names, "|"-separated) for the entries (blank-separated) to the build
// service of the build tree, without cataloging. The service runs in a
// procedure server started for the build and stopped after it, with the
// test's user as builder and the target's parent as build root, in a
// database directory of its own, so that a server the test runs is not
// disturbed. Needs DORVIK_PROGRAM, TQ5SRV_PROGRAM and SERVER_DIRECTORY.
// True when Dorvik exits 0; `output` holds what it printed, then the
// server's log.
inline bool BuildWithDorvik(const std::string& target, const std::string& library, const std::string& entries,
                            const std::string& modules, std::string* output) {
  char pattern[] = "/tmp/tq5buildXXXXXX";
  struct passwd* self = getpwuid(geteuid());
  if (mkdtemp(pattern) == nullptr || self == nullptr) return false;
  const std::string home = pattern;
  const std::string root = std::filesystem::path(target).parent_path();
  std::ofstream(home + "/tq5srv.conf") << "builder = " << self->pw_name << "\nbuild_root = " << root
                                       << "\nprocedure_dir = " << root
                                       << "\nprocedure_dir = " SERVER_DIRECTORY "/function\nenv = SPSERVER"
                                          "\nenv = TQ5DBDIR\nenv = ODBCINI\nenv = LANG\nenv = LC_ALL\nenv = LC_CTYPE\n";
  std::ofstream(home + "/dorvik.in");
  pid_t server = LaunchProcedureServer(TQ5SRV_PROGRAM, home + "/tq5srv.conf", home + "/tq5srv.log",
                                       {{"SPSERVER", SERVER_DIRECTORY}, {"TQ5DBDIR", home.c_str()}},
                                       home + "/run/tq5srv.sock");
  ProgramOutcome outcome;
  if (server > 0) {
    outcome = RunProgramIn(target, DORVIK_PROGRAM, "Dorvik",
                           {library, entries, target, "sample", modules, "0", "0", "0"}, {{"TQ5DBDIR", home}},
                           home + "/dorvik.in", home + "/dorvik.out");
    StopLaunchedProcess(server);
  }
  std::ifstream log(home + "/tq5srv.log");
  *output = outcome.output + "--- the procedure server's log\n" +
            std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return outcome.status == 0;
}
