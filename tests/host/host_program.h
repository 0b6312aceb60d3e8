#pragma once
#include <string>
#include <vector>

#include "engine/ziinterp.h"

class ZiProgramDecl;
class ZynCodeAdapter;
class ZynSimpleView;

inline constexpr int kRunErrorExit = 1;
inline constexpr int kCompileErrorsExit = 2;

// One interpreter with one program, whose MsgBox writes to standard output.
class HostProgram {
public:
  HostProgram();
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
  // kRunErrorExit after a run-time error.
  int Run(const std::string& entry);

private:
  // Builds the program from the buffers and deletes them; false, with the
  // reason written, when the image is refused.
  bool BuildFromImage(ZuPtrArray& buffers);
  // Writes the program's recorded errors and warnings.
  void ReportErrors();

  ZiInterp interp_;
  ZiProgramDecl* program_ = nullptr;
  ZynSimpleView* view_ = nullptr;
  ZynCodeAdapter* codeAdapter_ = nullptr;
};
