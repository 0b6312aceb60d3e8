/*
 * Brings up an interpreter whose Print and message boxes reach standard output, then compiles,
 * saves, reloads and runs one program in it. Compile or an image load sets program_, which Run,
 * ReloadFromImage and SaveImageFile then work on, so one of the two must have succeeded before
 * them. The output kind given at construction picks the path: console work is handed to the
 * console host's own functions, while plain work is done here, module by module and on a thread of
 * its own.
 */
#include "tests/host/host_program.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adapter/biobjectfile.h"
#include "adapter/spsql.h"
#include "broker/zynbroker.h"
#include "broker/zynview.h"
#include "calls/zbiconsoleprint.h"
#include "calls/zbiregistry.h"
#include "dbclient/cliconnect.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "engine/zithread.h"
#include "foundation/bistringcell.h"
#include "foundation/zuerror.h"
#include "host/hostbuiltins.h"
#include "host/hostrun.h"
#include "interpreter/bibuiltin.h"
#include "symbols/zulbuffer.h"
#include "values/bistringvalue.h"

namespace {

constexpr const char* kProgramName = "TestHost";
constexpr int32_t kModuleAttributes = 3;

// MsgBox: the text on a line of its own; the title and style are not shown.
int16_t PrintMsgBox(BiString text, int32_t, BiString title) {
  // The length carries a flag bit beside the byte count, so the flag is masked off for writing,
  // while the frees below get the unmasked length.
  fwrite(text.text, 1, text.length & ~BiStringTemporary, stdout);
  fputc('\n', stdout);
  fflush(stdout);
  FreeTemporaryString(text.text, text.length);
  FreeTemporaryString(title.text, title.length);
  return 1;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  *text = bytes.str();
  return true;
}


}  // namespace

// The broker's view and code adapter of a console host, with the console
// "Print" published on the adapter and the adapter on the search list.
HostProgram::HostProgram(HostOutput output, const std::string& database)
    : output_(output), database_(database) {
  if (output_ == HostOutput::kConsole) {
    RegisterTavrunBuiltIns();
    InstallEmbeddedSqlServices();
    SetDatabasePrompting(false);
  } else {
    // The first call is made for the table it returns; with msgBox alone replaced, that table is
    // registered again, so its other entries stay as they were returned.
    BuiltInHostRoutines host = RegisterHostBuiltIns({});
    host.msgBox = PrintMsgBox;
    RegisterHostBuiltIns(host);
  }
  ZynBroker* broker = ZynBroker::Acquire();
  view_ = new ZynSimpleView(broker, nullptr, ZuIntern("TQ5RVNInterp"), 0, 0);
  // The host takes a reference of its own on the view, and on the adapter below, and holds both
  // until the destructor releases them.
  view_->AddRef();
  broker->AddView(view_);
  codeAdapter_ = new ZynCodeAdapter(broker, ZuIntern("BasicInterpreter"), 0, 0);
  codeAdapter_->AddRef();
  broker->AddAdapter(codeAdapter_);
  RegisterConsolePrint(codeAdapter_);
  ZbiSearchHostServices(interp_.SearchList(), codeAdapter_, broker);
}

HostProgram::~HostProgram() {
  codeAdapter_->Release();
  view_->Release();
}

bool HostProgram::Compile(const std::vector<std::string>& files) {
  program_ = interp_.FindProgram(ZuString(kProgramName), nullptr, true);
  // Errors set the flag; warnings are reported and the program still runs.
  SetCompileErrorFlag(0);
  if (output_ == HostOutput::kConsole) {
    SetPrecompileDatabase(database_.c_str());
    return CompileHostSources(program_, files);
  }
  std::vector<ZiModuleDecl*> modules;
  for (const std::string& path : files) {
    std::string text;
    if (!ReadText(path, &text)) {
      printf("Cannot read %s\n", path.c_str());
      return false;
    }
    // The module is named after the file without its directory and extension: "src/callee.bas"
    // becomes "callee".
    std::string name = std::filesystem::path(path).stem().string();
    ZiModuleDecl* module = program_->Module(ZuString(name.c_str()), true, kModuleAttributes, 0);
    ZuPtrArray preloaded;
    module->Preload(preloaded, ZuString(text.c_str()));
    modules.push_back(module);
  }
  // The loop above added one module per file in order, so modules[i] belongs to files[i].
  for (size_t i = 0; i < files.size(); ++i)
    modules[i]->Load(ZuString(files[i].c_str()), nullptr, false);
  ReportErrors();
  return GetCompileErrorFlag() == 0;
}

void HostProgram::ReportErrors() {
  const ZuPtrArray& errors = program_->Errors();
  for (int32_t i = 0; i < errors.Count(); ++i) {
    const auto* error = static_cast<const ZiError*>(errors.GetAt(i));
    ZuString text;
    error->Text(&text);
    const ZiDecl* module = error->Location().Module();
    printf("Error %d in %s at %d:%d: %s\n", error->Code(),
           module != nullptr ? module->NameText() : "?", error->Location().Line(),
           error->Location().Column(), text.Text());
  }
}

bool HostProgram::ReloadFromImage() {
  ZuPtrArray buffers;
  BeginSavePass();
  program_->Archive(buffers, 1);
  // From here on the buffers are what is left of the program, so archiving must come before the
  // removal, and a refused image leaves no program to run.
  interp_.RemoveProgram(program_);
  return BuildFromImage(buffers);
}

bool HostProgram::SaveImageFile(const std::string& path) {
  ZuPtrArray buffers;
  BeginSavePass();
  program_->Archive(buffers, 1);
  bool written = WriteObjectFile(buffers, path.c_str());
  DeleteImages(&buffers);
  return written;
}

bool HostProgram::LoadImageFile(const std::string& path) {
  ZuPtrArray buffers;
  // A file that cannot be read leaves program_ as it was, while an image refused by BuildFromImage
  // sets it to null.
  if (!ReadObjectFileImages(path.c_str(), &buffers, nullptr)) {
    printf("The program image cannot be read: %s is no object file\n", path.c_str());
    return false;
  }
  return BuildFromImage(buffers);
}

bool HostProgram::BuildFromImage(ZuPtrArray& buffers) {
  std::string failure;
  program_ = interp_.CreateProgram({ZuString(), nullptr, buffers}, &failure);
  // The images are deleted whether or not the program was built, so callers must not use the
  // buffers again.
  DeleteImages(&buffers);
  if (program_ == nullptr) printf("The program image cannot be read: %s\n", failure.c_str());
  return program_ != nullptr;
}

int HostProgram::Run(const std::string& entry) {
  if (output_ == HostOutput::kConsole) {
    int status = RunHostEntry(program_, entry.c_str(), database_.c_str());
    program_->ResetModules();
    return status;
  }
  // The entry is a public procedure: a Private one of that name is skipped.
  auto* procedure = dynamic_cast<ZiProcedureDecl*>(program_->FindEntry(ZuString(entry.c_str())));
  if (procedure == nullptr) {
    printf("No procedure %s\n", entry.c_str());
    return kRunErrorExit;
  }
  ZiThread* thread = program_->NewThread();
  // Start may return before the procedure has ended; the loop resumes the thread while it is ready
  // or stepping, so the lines below see the state it settled in.
  int32_t state = thread->Start(procedure, nullptr, nullptr, true, nullptr);
  while (state == kThreadReady || state == kThreadStepping) state = thread->Continue(kActionRun);
  int exitCode = state == kThreadFinished ? thread->ExitCode() : kRunErrorExit;
  // The error is read from the thread, so its text is printed before DeleteThread.
  if (state == kThreadStopped && thread->Error().Code() != 0) {
    ZuString text;
    thread->Error().Text(&text);
    printf("Stopped by error %d: %s\n", thread->Error().Code(), text.Text());
  }
  program_->DeleteThread(thread);
  program_->ResetModules();
  return exitCode;
}
