/*
 * Runs text commands against a program. DispatchCommand takes the first token as the command name
 * and hands the remaining tokens to the matching Cmd function, which works through the public
 * functions below it. Loading ends for each file in PrintCompileErrors, which empties the
 * program's error list and keeps the first error's place and text in a file-wide string until
 * ClearFirstCompileError. Failures are printed where they are found and travel up as nonzero
 * results.
 */
#include "adapter/bicommand.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "adapter/adaptermessages.h"
#include "adapter/biobjectfile.h"
#include "engine/ziinterp.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"

namespace {

// A module attribute word of a module compiled from a file.
constexpr int32_t kFileModuleAttributes = 3;
// Errors of this number are notes of the compile, not failures.
constexpr int32_t kIgnoredCompileError = -254;

// The place of the first compile error printed since the last clear.
std::string firstError;

bool Matches(const std::string& name, const char* shortName, const char* longName) {
  return strcasecmp(name.c_str(), shortName) == 0 || strcasecmp(name.c_str(), longName) == 0;
}

bool CanOpen(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int32_t CmdLoads(ZiProgramDecl* program, CommandTokens& tokens) {
  std::vector<std::string> files;
  std::string token;
  while (tokens.Next(&token)) {
    // Next does not hand out empty tokens, so token[0] exists. A token with a leading "-" ends the
    // file list.
    if (token[0] == '-') break;
    std::string file = FindSourceFile(token);
    if (file.empty()) {
      PrintMessageWith(kMsgCannotFindFile, token.c_str());
      break;
    }
    files.push_back(file);
  }
  int32_t result = 0;
  // The declaration pass covers the whole list before the full load begins, so the declarations of
  // later files are in place when an earlier one is loaded. A file named twice fails here, because
  // the second preload finds its module already present.
  for (const std::string& file : files) {
    result = LoadModuleFile(program, file, true);
    if (result != 0) return result;
  }
  for (const std::string& file : files) {
    result = LoadModuleFile(program, file, false);
    if (result != 0) return result;
  }
  return result;
}

int32_t CmdArchiveProgram(ZiProgramDecl* program, CommandTokens& tokens) {
  std::string name, path;
  if (!tokens.Next(&name) || !tokens.Next(&path)) {
    PrintMessage(kMsgArchiveUsage);
    return -1;
  }
  return ArchiveProgramNamed(program, name, path);
}

int32_t CmdUnloadModule(ZiProgramDecl* program, CommandTokens& tokens) {
  std::string name;
  if (!tokens.Next(&name)) {
    PrintMessage(kMsgUnloadUsage);
    return -1;
  }
  return UnloadModuleNamed(program, name);
}

}  // namespace

// Cuts tokens off the front of rest_: "  um  mod1" yields "um", then "mod1", then false. The view
// does not own the line, which must outlive this object; the token is a copy.
bool CommandTokens::Next(std::string* token) {
  size_t start = rest_.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest_ = {};
    return false;
  }
  rest_.remove_prefix(start);
  size_t end = rest_.find_first_of(" \t");
  if (end == std::string_view::npos) end = rest_.size();
  token->assign(rest_.substr(0, end));
  rest_.remove_prefix(end);
  return true;
}

// An empty line or an unknown name returns with matched false and result 0, so a result of 0 means
// success only when matched is set.
CommandOutcome DispatchCommand(ZiProgramDecl* program, std::string_view line) {
  CommandTokens tokens(line);
  std::string name;
  CommandOutcome outcome;
  if (!tokens.Next(&name)) return outcome;
  if (Matches(name, "um", "UnloadModule")) {
    outcome.matched = true;
    outcome.result = CmdUnloadModule(program, tokens);
  } else if (Matches(name, "l", "Loads")) {
    outcome.matched = true;
    outcome.result = CmdLoads(program, tokens);
  } else if (Matches(name, "ap", "ArchiveProgram")) {
    outcome.matched = true;
    outcome.result = CmdArchiveProgram(program, tokens);
  }
  return outcome;
}

int32_t ArchiveProgramNamed(ZiProgramDecl* program, const std::string& name,
                            const std::string& path, int directory) {
  // Searches the interpreter by name, so the program found may be another than the one passed in.
  ZiProgramDecl* found = program->Interp()->FindProgram(ZuString(name.c_str()), nullptr, false);
  if (found == nullptr) {
    PrintMessageWith(kMsgProgramNotFound, name.c_str());
    return -1;
  }
  BeginSavePass();
  ZuPtrArray images;
  bool written = false;
  if (found->Archive(images, 1) != 0) {
    PrintMessageWith(kMsgCannotArchive, name.c_str());
  } else {
    written = directory >= 0 ? WriteNewObjectFileIn(images, directory, path.c_str())
                             : WriteObjectFile(images, path.c_str());
  }
  // Reached after a failed Archive too, so that images it had already appended are freed.
  DeleteImages(&images);
  return written ? 0 : -1;
}

int32_t UnloadModuleNamed(ZiProgramDecl* program, const std::string& name) {
  ZiModuleDecl* module = program->Module(ZuString(name.c_str()), false, 0, 0);
  if (module == nullptr) {
    PrintMessageWith(kMsgModuleNotFound, name.c_str());
    return -1;
  }
  return program->RemoveMember(module, true) == 0 ? 0 : -1;
}

std::string FindSourceFile(const std::string& name) {
  for (const std::string& candidate : {name, name + ".bof", name + ".bas"}) {
    if (CanOpen(candidate)) return candidate;
  }
  return {};
}

int32_t LoadModuleFile(ZiProgramDecl* program, const std::string& file, bool preload) {
  // An object file holds images, never source text: it is not compiled.
  if (IsObjectFile(file.c_str())) {
    PrintMessageWith(kMsgCannotPreload, file.c_str());
    return -1;
  }
  ZuString name(file.c_str());
  ZiModuleDecl* module = program->Module(name, false, 0, 0);
  // Only the declaration pass objects to an existing module. The full load normally finds the one
  // that pass made, and creates it when there was no such pass.
  if (module != nullptr && preload) {
    PrintMessageWith(kMsgModuleAlreadyLoaded, file.c_str());
    return -1;
  }
  if (module == nullptr) {
    module = program->Module(name, true, kFileModuleAttributes, 0);
    if (module == nullptr) {
      PrintMessageWith(kMsgCannotCreateModule, file.c_str());
      return -1;
    }
  }
  if (preload) {
    std::string text;
    if (!ReadTextFile(file, &text)) {
      PrintMessageWith(kMsgCannotPreload, file.c_str());
    } else {
      ZuPtrArray declared;
      module->Preload(declared, ZuString(text.c_str()));
    }
  } else {
    module->Load(name, nullptr, false);
  }
  return PrintCompileErrors(program);
}

int32_t PrintCompileErrors(ZiProgramDecl* program) {
  const ZuPtrArray& errors = program->Errors();
  if (errors.Count() == 0) return 0;
  int32_t result = 0;
  for (int32_t i = 0; i < errors.Count(); ++i) {
    const auto* error = static_cast<const ZiError*>(errors.GetAt(i));
    // Skipped errors are still cleared below, so a list holding nothing but these gives 0.
    if (error->Code() == kIgnoredCompileError) continue;
    ZuString text;
    error->Text(&text);
    const ZiDecl* module = error->Location().Module();
    std::printf(RVNVGetMsg(kMsgCompileErrorLine, nullptr), static_cast<long>(error->Code()),
                text.Text(), module != nullptr ? module->NameText() : "",
                static_cast<unsigned>(error->Location().Line()),
                static_cast<unsigned>(error->Location().Column()),
                static_cast<unsigned>(error->Length()));
    std::printf("\n");
    if (firstError.empty()) {
      const char* name = module != nullptr ? module->NameText() : "";
      const char* slash = std::strrchr(name, '/');
      char place[96];
      std::snprintf(place, sizeof place, "%.60s: line: %u, column: %u: ", slash != nullptr ? slash + 1 : name,
                    static_cast<unsigned>(error->Location().Line()),
                    static_cast<unsigned>(error->Location().Column()));
      // The stored text is never empty, so later errors, also those of further files, leave it
      // alone.
      firstError = place + std::string(text.Text());
    }
    result = -1;
  }
  // Emptying the list keeps the call for the next file from reporting these errors again.
  program->ClearErrors();
  return result;
}

// Hands out the shared string itself, so a caller that needs the text after a clear must copy it.
const std::string& FirstCompileError() { return firstError; }

void ClearFirstCompileError() { firstError.clear(); }

bool ReadTextFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  // An empty file inserts nothing and only sets the output stream's fail bit; the text is then
  // empty and the result still true.
  bytes << file.rdbuf();
  *text = bytes.str();
  return true;
}
