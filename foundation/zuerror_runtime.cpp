#include <cstring>
#include <memory>
#include <string>

#include "foundation/bierrmsg.h"
#include "foundation/zualloc.h"
#include "foundation/zuconversions.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuerror.h"
#include "foundation/zuerror_internal.h"
#include "foundation/zuformat.h"
#include "foundation/zustrutil.h"
#include "platform/console_dialog.h"

namespace {

constexpr int32_t kMessageBoxStyle = 48;  // exclamation mark, OK button

uint32_t g_runTimeErrorsShown = 0;

// A ZuMalloc copy of the text marked as a temporary; the empty text stays
// the shared empty text, which no receiver frees.
BiString TemporaryCopy(const char* text) {
  static char empty[1] = "";
  size_t length = strlen(text);
  if (length == 0) return {empty, BiStringTemporary, 0};
  return {ZuStrDup(text), static_cast<uint32_t>(length) | BiStringTemporary, 0};
}

// The message filled with the pending text, in a ZuMalloc block. A message
// that does not read exactly one text (or none) is taken as it stands. NULL
// when memory runs out.
char* FormatWithPendingText(const char* message, const BiString& pending) {
  std::string argument(pending.text, pending.length & BiStringLengthMask);
  size_t size = strlen(message) + argument.size() + 4;
  char* text = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(size)));
  if (!text) return nullptr;
  if (ZuSameConversions(message, "%s") || ZuSameConversions(message, nullptr))
    ZuSnprintf(text, size, message, argument.c_str());
  else
    ZuSnprintf(text, size, "%s", message);
  return text;
}

// " method (" and the other openings of the procedure part.
const char* MemberOpening(int32_t kind) {
  switch (kind) {
    case 1: return " constructor of class (";
    case 2: return " destructor of class (";
    case 3: return " copy constructor of class (";
    case 4: return " method (";
    case 5: return " property (";
    default: return " procedure (";
  }
}

}  // namespace

void ZuShowMessageBox(const char* text, const char* caption) {
  const ZuEngineServices& services = ZuGetEngineServices();
  BiMsgBoxRoutine msgBox = services.msgBoxRoutine ? services.msgBoxRoutine() : nullptr;
  if (!msgBox) {
    // Before the engine installs its built-ins the report still reaches the
    // user, on standard error.
    static constexpr const char* kOkButton[] = {"OK"};
    ConsoleDialogShow({caption, text, ConsoleDialogIcon::Warning, kOkButton, 0}, stdin, stderr);
    return;
  }
  BiString shown = TemporaryCopy(text);
  BiString title = TemporaryCopy(caption);
  msgBox(shown.text, shown.length, kMessageBoxStyle, title.text, title.length);
}

void FormatErrorDisplay(const char* text, const char* caption, const uint16_t* line,
                        const BiSymbol* procedure, const BiSymbol* module) {
  ZuPendingError& pending = ZuPending();
  char lineText[8] = "";
  bool hasLine = line && *line != 0 && *line != 65535;
  if (hasLine) ZuSnprintf(lineText, sizeof lineText, "%hu", *line);

  const char* opening = "";
  const char* procedureName = "";
  if (procedure) {
    opening = " procedure (";
    procedureName = ZuSymbolName(procedure);
    if (ZuSymbolKind(procedure) == BiSymbolKindCodeBlock && pending.procedureKind != 0) {
      opening = MemberOpening(pending.procedureKind);
      procedureName = pending.procedureName ? pending.procedureName : "";
    }
  }
  pending.procedureKind = 0;
  pending.procedureName = nullptr;

  char display[512];
  ZuSnprintf(display, sizeof display, "%.260s%s%s%s%s%s%s%s%s%s%s", text,
             module || procedure ? " in" : "", module ? " module (" : "",
             module ? ZuSymbolName(module) : "", module ? ")" : "", opening, procedureName,
             procedure ? ")" : "", hasLine ? " line (" : "", lineText, hasLine ? ")" : "");
  ZuShowMessageBox(display, caption);
}

void RunTimeError(int32_t number, int32_t line, const BiSymbol* procedure) {
  ZuPendingError& pending = ZuPending();
  // The text is freed however the report ends (a message box may end the
  // call).
  std::unique_ptr<char, void (*)(void*)> owned(FormatWithPendingText(MessageText(number), pending.text),
                                                ZuFree);
  char* text = owned.get();
  ZuSetPendingText(nullptr, 0);
  if (!text) return;

  uint16_t reportedLine = line == -1 ? 0 : static_cast<uint16_t>(line);

  // The declaration object to report to, and the module symbol to show.
  ZiDecl* declaration = nullptr;
  const BiSymbol* module = nullptr;
  if (ZuSymbolKind(procedure) == BiSymbolKindProcedure)
    declaration = ZuSymbolDeclaration(procedure);
  if (!declaration) {
    const BiSymbol* symbol = procedure;
    while (symbol && ZuSymbolKind(symbol) != BiSymbolKindModule) symbol = ZuSymbolParent(symbol);
    if (symbol) {
      declaration = ZuSymbolDeclaration(symbol);
      module = symbol;
    }
    if (!declaration) {
      module = ZuCurrentModule();
      declaration = ZuSymbolDeclaration(module);
    }
  }

  const ZuEngineServices& services = ZuGetEngineServices();
  if (services.errorHook)
    services.errorHook(declaration, number, ZuStrDup(text), reportedLine, 0, 0);
  LogRunTimeError(procedure, text, reportedLine);
  if (!services.innermostFrameBorrowed || !services.innermostFrameBorrowed()) {
    ++g_runTimeErrorsShown;
    FormatErrorDisplay(text, kRunTimeErrorCaption, &reportedLine, procedure, module);
  }
}

uint32_t RunTimeErrorsShown() { return g_runTimeErrorsShown; }
