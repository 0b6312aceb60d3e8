// The test host: compiles BASIC files into one program, optionally saves
// the program as an image and reads it back, runs the entry procedure and
// writes what MsgBox shows to standard output, one line per box.
//
//   tq5_testhost [--entry NAME] [--image] FILE.bas...
//   tq5_testhost [--entry NAME] --save-image IMAGE FILE.bas...
//   tq5_testhost [--entry NAME] --load-image IMAGE
//   tq5_testhost --load-image IMAGE --save-image AGAIN
//
// --console shows the run as the console host Tavrun does (its dialogs,
// compile messages and statuses, embedded SQL precompiled against and run
// on the database "sample", or the one --database names), so that a
// program run from its image prints what Tavrun prints for its source.
// --image saves and reads the image in this process; --save-image writes it
// to a file and --load-image runs it in a fresh one (or, with --save-image,
// archives what it read again). Exit code: the code
// End gave (0 when the entry returned), 1 after a run-time error, 2 after
// compile errors, 64 for a usage or image problem.

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/host/host_program.h"

namespace {

constexpr int kUsage = 64;

struct Options {
  std::string entry = "Main";
  std::string saveImage;
  std::string loadImage;
  std::string database = "sample";
  bool sameProcessImage = false;
  bool console = false;
  std::vector<std::string> files;
};

bool ParseArguments(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--entry" && hasValue) {
      options->entry = argv[++i];
    } else if (argument == "--save-image" && hasValue) {
      options->saveImage = argv[++i];
    } else if (argument == "--load-image" && hasValue) {
      options->loadImage = argv[++i];
    } else if (argument == "--database" && hasValue) {
      options->database = argv[++i];
    } else if (argument == "--console") {
      options->console = true;
    } else if (argument == "--image") {
      options->sameProcessImage = true;
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      options->files.push_back(argument);
    }
  }
  return options->loadImage.empty() != options->files.empty();
}

// Compiles or loads the program and runs it; the exit code.
int RunHost(HostProgram& host, const Options& options) {
  if (!options.loadImage.empty()) {
    if (!host.LoadImageFile(options.loadImage)) return kUsage;
    if (!options.saveImage.empty()) return host.SaveImageFile(options.saveImage) ? 0 : kUsage;
    return host.Run(options.entry);
  }
  if (!host.Compile(options.files)) return kCompileErrorsExit;
  if (!options.saveImage.empty()) return host.SaveImageFile(options.saveImage) ? 0 : kUsage;
  if (options.sameProcessImage && !host.ReloadFromImage()) return kUsage;
  return host.Run(options.entry);
}

// The program's output ends with its run: what the engine prints while the
// program is torn down (traces of declarations) goes to standard error.
void EndProgramOutput() {
  fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) {
    fprintf(stderr,
            "usage: tq5_testhost [--console [--database NAME]] [--entry NAME]\n"
            "                    [--image | --save-image IMAGE] FILE.bas...\n"
            "       tq5_testhost [--console [--database NAME]] [--entry NAME] --load-image IMAGE\n");
    return kUsage;
  }
  HostProgram host(options.console ? HostOutput::kConsole : HostOutput::kPlain, options.database);
  const int status = RunHost(host, options);
  EndProgramOutput();
  return status;
}
