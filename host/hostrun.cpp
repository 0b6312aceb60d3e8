#include "host/hostrun.h"

#include <cstdio>
#include <memory>

#include "adapter/bicommand.h"
#include "dbclient/proccaller.h"
#include "dbclient/sqlrun.h"
#include "engine/zidecl.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bisym.h"

namespace {

// Modules made from source files.
constexpr int32_t kSourceModuleAttributes = 3;

}  // namespace

void PrintHostMessage(int32_t number) { std::printf("%s\n", RVNVGetMsg(number, nullptr)); }

int RunHostEntry(ZiProgramDecl* program, const char* entry, const char* database) {
  ZiDecl* procedure = program->FindEntry(ZuString(entry));
  if (procedure == nullptr) {
    PrintHostMessage(kMsgHostEntryNotFound);
    return kHostEntryNotFoundStatus;
  }
  // The entry is called without arguments: one that declares parameters
  // fails the run, which says why.
  const BiSymbol* symbol = procedure->Symbol();
  if (symbol != nullptr && symbol->kind == kSymbolProcedure &&
      symbol->kindWords.procedure.parameters != nullptr) {
    std::printf("%s declares parameters, but the entry that Tavrun runs takes none\n",
                symbol->name != nullptr ? symbol->name : entry);
    PrintHostMessage(kMsgErrorInEvaluate);
    return kHostRunFailedStatus;
  }
  // A procedure the run calls works on the run's database.
  if (database != nullptr && database[0] != '\0') SetProcedureCallDatabase(database);
  SqlRunBegin(database);
  // An error no handler took fails the run, also where the run went on
  // after it (in a destructor or an event handler), and in the Delete of an
  // object that the modules' variables still held when the run ended: the
  // modules are taken down before the run's end is told, its work committed
  // with the run's.
  const uint32_t shownBefore = RunTimeErrorsShown();
  bool ran = program->RunEntry(procedure, true) == 0;
  program->ResetModules();
  ran = ran && RunTimeErrorsShown() == shownBefore;
  bool committed = SqlRunEnd(ran, nullptr) == 0;
  if (!ran || !committed) {
    PrintHostMessage(kMsgErrorInEvaluate);
    return kHostRunFailedStatus;
  }
  PrintHostMessage(kMsgInterpreterExits);
  return 0;
}

bool CompileHostSources(ZiProgramDecl* program, const std::vector<std::string>& files) {
  SetCompileErrorFlag(0);
  // A module's preload errors wait for its load: a load that fails names the
  // fault again, at its place in the user's text, so they are printed only
  // for a module whose load reports nothing.
  std::vector<std::vector<std::unique_ptr<ZiError>>> preloadErrors;
  for (const std::string& file : files) {
    ZuString name(file.c_str());
    ZiModuleDecl* module = program->Module(name, true, kSourceModuleAttributes, 0);
    std::string text;
    ReadTextFile(file, &text);
    ZuPtrArray declared;
    if (module != nullptr) module->Preload(declared, ZuString(text.c_str()));
    preloadErrors.push_back(program->TakeErrors());
  }
  for (size_t i = 0; i < files.size(); ++i) {
    ZuString name(files[i].c_str());
    ZiModuleDecl* module = program->Module(name, false, 0, 0);
    if (module != nullptr) module->Load(name, nullptr, false);
    if (PrintCompileErrors(program) != 0) continue;
    for (std::unique_ptr<ZiError>& error : preloadErrors[i]) program->AppendError(error.release());
    PrintCompileErrors(program);
  }
  return GetCompileErrorFlag() == 0;
}
