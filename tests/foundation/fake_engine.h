/*
 * Lets foundation code run alone by answering its service calls from fields a test sets and by
 * logging what it asked for. The services capture nothing, so they find their object through the
 * static current_, which the constructor sets and the destructor clears; only one FakeEngine may
 * therefore be alive at a time. A test sets the answers, calls the foundation, then reads the
 * recorded calls and events. TempDir and ReadWholeFile serve the tests that also look at a log on
 * disk.
 */
#pragma once
// A stand-in for the subsystems above the foundation: fake symbols, an error
// hook, a MsgBox routine and the compiler's and interpreter's answers, all
// recorded for the error tests. Constructing a FakeEngine installs its
// services; destroying it puts the previous ones and the engine mode back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"

// Passed to the foundation under the type BiSymbol, though it has none of that type's layout. It
// may only be read back through FakeOf, as the symbol services below do.
struct FakeSymbol {
  int32_t kind;
  const char* name;
  FakeSymbol* parent;
  ZiDecl* declaration;

  BiSymbol* Symbol() { return reinterpret_cast<BiSymbol*>(this); }
};

inline const FakeSymbol* FakeOf(const BiSymbol* symbol) {
  return reinterpret_cast<const FakeSymbol*>(symbol);
}

// A declaration object is only compared by address here.
inline ZiDecl* FakeDeclaration(int number) {
  // The eight bytes give eight distinct addresses, so number must be 0 to 7. The same number gives
  // the same address on each call.
  static char objects[8];
  return reinterpret_cast<ZiDecl*>(&objects[number]);
}

struct HookCall {
  ZiDecl* declaration;
  int32_t number;
  std::string text;
  uint16_t line;
  uint16_t column;
  uint16_t length;
};

// The lengths are kept as they were passed, flag bits included; mask them with BiStringLengthMask
// to compare a size.
struct BoxCall {
  std::string text;
  uint32_t textLength;
  int32_t style;
  std::string title;
  uint32_t titleLength;
};

class FakeEngine {
public:
  // The mode is read before the test can change it, so the destructor has the right one to put
  // back.
  FakeEngine() : previousMode_(GetEngineMode()) {
    current_ = this;
    ZuEngineServices services = {};
    services.errorHook = ErrorHook;
    services.currentModule = [] { return current_->module ? current_->module->Symbol() : nullptr; };
    services.currentScope = [] { return current_->scope ? current_->scope->Symbol() : nullptr; };
    services.symbolKind = [](const BiSymbol* s) { return FakeOf(s)->kind; };
    services.symbolName = [](const BiSymbol* s) { return FakeOf(s)->name; };
    services.symbolParent = [](const BiSymbol* s) {
      FakeSymbol* parent = FakeOf(s)->parent;
      return parent ? parent->Symbol() : nullptr;
    };
    services.symbolDeclaration = [](const BiSymbol* s) { return FakeOf(s)->declaration; };
    // Without a position the caller's structure stays untouched and the answer is false.
    services.errorPosition = [](BiSourcePosition* position) {
      if (current_->hasPosition) *position = current_->position;
      return current_->hasPosition;
    };
    services.syntaxErrorToken = [] { return current_->token; };
    services.tokenIsNamedConstant = [](const TokenRecord*) { return current_->namedConstant; };
    services.tokenName = [](const TokenRecord*) { return current_->tokenName; };
    services.setFoldingFailure = [] { current_->foldingFailed = true; };
    services.throwRunTimeError = [](int32_t number) -> int32_t {
      current_->events.push_back("throw " + std::to_string(number));
      // Armed, the call leaves by exception as a running program would; disarmed, it returns 0 to
      // the foundation. The event is recorded in both cases.
      if (current_->runArmed) throw ZuRunTimeErrorThrow{number};
      return 0;
    };
    services.innermostFrameBorrowed = [] { return current_->borrowedFrame; };
    services.msgBoxRoutine = [] { return &MsgBox; };
    services.freeString = [](char* text, uint32_t length) {
      // The length word also carries flags such as BiStringTemporary, so it is masked before use.
      // The copy must be made before the text is freed.
      current_->freedStrings.push_back(std::string(text, length & BiStringLengthMask));
      ZuFree(text);
    };
    services.currencyToText = [](int64_t value, int32_t radix) {
      current_->events.push_back("currency " + std::to_string(value) + " radix " +
                                 std::to_string(radix));
      std::string text = std::to_string(value / 10000) + "." + std::to_string(value % 10000);
      // The text has to come from ZuMalloc because the flag BiStringTemporary hands it to the
      // receiver to free. The length leaves out the closing zero.
      char* copy = static_cast<char*>(ZuMalloc(static_cast<uint32_t>(text.size() + 1)));
      text.copy(copy, text.size());
      copy[text.size()] = '\0';
      return BiString{copy, static_cast<uint32_t>(text.size()) | BiStringTemporary, 0};
    };
    previous_ = ZuSetEngineServices(services);
  }

  ~FakeEngine() {
    ZuSetEngineServices(previous_);
    SetEngineMode(previousMode_);
    current_ = nullptr;
  }

  // A copy would put the previous services back a second time and clear current_ under the
  // original.
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // What the fake subsystems answer.
  FakeSymbol* module = nullptr;
  FakeSymbol* scope = nullptr;
  bool hasPosition = false;
  BiSourcePosition position = {};
  TokenRecord* token = nullptr;
  bool namedConstant = false;
  const char* tokenName = "";
  bool runArmed = true;
  bool borrowedFrame = false;

  // What the foundation did.
  bool foldingFailed = false;
  std::vector<HookCall> hookCalls;
  std::vector<BoxCall> boxes;
  std::vector<std::string> freedStrings;
  std::vector<std::string> events;  // "hook", "box", "throw N", ... in order

  // When set, the hook and the MsgBox routine record the log's contents too.
  std::string logPath;
  // Grows only with \"hook\" and \"box\" events. The throw and currency entries go to events
  // directly, so the indexes of the two lists need not match.
  std::vector<std::string> logAtEvent;

private:
  static void ErrorHook(ZiDecl* declaration, int32_t number, char* text, uint16_t line,
                        uint16_t column, uint16_t length) {
    current_->Record("hook");
    current_->hookCalls.push_back({declaration, number, text ? text : "", line, column, length});
    ZuFree(text);  // the hook owns the text
  }

  // Frees its texts as the real routine does.
  static int32_t MsgBox(char* text, uint32_t textLength, int32_t style, char* title,
                        uint32_t titleLength) {
    current_->Record("box");
    current_->boxes.push_back({text, textLength, style, title, titleLength});
    // Only a temporary text with a length above 0 belongs to this routine; borrowed and empty ones
    // are left alone. A length word of 5 with the flag set is freed, the same 5 without it is not.
    for (auto [owned, length] : {std::pair{text, textLength}, std::pair{title, titleLength}})
      if ((length & BiStringTemporary) && (length & BiStringLengthMask)) ZuFree(owned);
    return 0;
  }

  void Record(const char* event) {
    events.push_back(event);
    if (!logPath.empty()) {
      // Reading the file at this moment shows what had reached the disk before the hook or box was
      // called, which the finished log could not tell.
      std::ifstream in(logPath);
      logAtEvent.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }

  static inline FakeEngine* current_ = nullptr;
  ZuEngineServices previous_;
  int32_t previousMode_;
};

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir {
public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string. If
    // it fails, the path stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "tq5errXXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
