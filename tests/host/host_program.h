#pragma once
#include <string>
#include <vector>

#include "engine/ziinterp.h"

class ZiProgramDecl;
class ZynCodeAdapter;
class ZynSimpleView;

inline constexpr int kRunErrorExit = 1;
inline constexpr int kCompileErrorsExit = 2;

// How the host shows what a program does: kPlain writes each MsgBox's text
// on a line and reports errors tersely; kConsole shows everything as the
// console host Tavrun does (its dialogs, compile messages, modules named by
// their paths, and the end of the run with its status).
enum class HostOutput { kPlain, kConsole };

// One interpreter with one program, whose MsgBox writes to standard output.
// With kConsole output, embedded SQL is precompiled against the database
// and the program runs on it, as Tavrun does with its command line's.
class HostProgram {
public:
  explicit HostProgram(HostOutput output = HostOutput::kPlain,
                       const std::string& database = "sample");
  ~HostProgram();
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

  // Preloads every file, then loads each; false after compile errors,
  // which are written to standard output.
  bool Compile(const std::vector<std::string>& files);
  // Archives the program and builds it again from the image.
  bool ReloadFromImage();
  // The image as an object file (".bof"): the magic, then the buffers,
  // each a 32-bit length and its bytes.
  bool SaveImageFile(const std::string& path);
  bool LoadImageFile(const std::string& path);
  // Runs the procedure of that name (the first in module order) to its end: End's code, 0, or
  // kRunErrorExit after a run-time error; with kConsole output, the
  // console host's status of the run on the database.
  int Run(const std::string& entry);

private:
  // Builds the program from the buffers and deletes them; false, with the
  // reason written, when the image is refused.
  bool BuildFromImage(ZuPtrArray& buffers);
  // Writes the program's recorded errors and warnings.
  void ReportErrors();

  HostOutput output_;
  std::string database_;
  ZiInterp interp_;
  ZiProgramDecl* program_ = nullptr;
  ZynSimpleView* view_ = nullptr;
  ZynCodeAdapter* codeAdapter_ = nullptr;
};
