#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "symbols/biimage.h"
#include "symbols/bisym_table.h"
#include "symbols/builtin_slots.h"
#include "test_compile_fixture.h"

// Every built-in that takes a String, walked from the table of built-in
// slots, takes a Variant in each String position: the call compiles to
// code that passes the load check an image's code must pass. (What the
// calls do at run time, from source and from an image, the behaviour
// program builtins_variant_text_arguments shows.)

namespace {

// The statements that call each slot's built-in, "@" standing for each
// String argument the program writes.
const std::map<std::string, std::vector<std::string>>& CallsBySlot() {
  static const std::map<std::string, std::vector<std::string>> calls{
      {"AppActivate", {"AppActivate @"}},
      {"ChDir", {"ChDir @"}},
      {"ChDrive", {"ChDrive @"}},
      {"CurDir_", {"x = CurDir$(@)"}},
      {"DateAdd", {"x = DateAdd(@, 1, Now)"}},
      {"DateDiff", {"x = DateDiff(@, Now, Now)"}},
      {"DatePart", {"x = DatePart(@, Now)"}},
      {"DateValue", {"x = DateValue(@)"}},
      {"Date_Statement", {"Date$ = @"}},
      {"Dir_", {"x = Dir$(@)", "x = Dir$(@, 16)"}},
      {"Environ_", {"x = Environ$(@)"}},
      {"FileCopy", {"FileCopy @, @"}},
      {"FileLen", {"x = FileLen(@)"}},
      {"FileDateTime", {"x = FileDateTime(@)"}},
      {"Format_", {"x = Format$(1.5, @)"}},
      {"GetAttr", {"x = GetAttr(@)"}},
      {"InputBox_",
       {"x = InputBox$(@)", "x = InputBox$(@, @)", "x = InputBox$(@, @, @)",
        "x = InputBox$(@, @, @, 1, 2)", "x = InputBox(@, @, @)"}},
      {"IsDir", {"x = IsDir(@)"}},
      {"Kill", {"Kill @"}},
      {"LCase_", {"x = LCase$(@)"}},
      {"LTrim_", {"x = LTrim$(@)"}},
      {"LeftB_", {"x = LeftB$(@, 1)"}},
      {"Left_", {"x = Left$(@, 1)"}},
      {"LSetString", {"LSet s = @"}},
      {"MidB_", {"x = MidB$(@, 1, 1)", "x = MidB$(@, 1)"}},
      {"Mid_", {"x = Mid$(@, 1, 1)", "x = Mid$(@, 1)"}},
      {"Mid_Statement", {"Mid$(s, 1, 1) = @"}},
      {"MidB_Statement", {"MidB$(s, 1, 1) = @"}},
      {"MsgBox", {"x = MsgBox(@)", "x = MsgBox(@, 0, @)", "MsgBox \"m\" & @, 0, @"}},
      {"MkDir", {"MkDir @"}},
      {"Name", {"Name @ As @"}},
      {"Open", {"Open @ For Input As #1"}},
      {"RSetString", {"RSet s = @"}},
      {"RTrim_", {"x = RTrim$(@)"}},
      {"RightB_", {"x = RightB$(@, 1)"}},
      {"Right_", {"x = Right$(@, 1)"}},
      {"RmDir", {"RmDir @"}},
      {"SendKeys", {"SendKeys @", "SendKeys @, 1"}},
      {"SetAttr", {"SetAttr @, 0"}},
      {"Shell", {"x = Shell(@)", "x = Shell(@, 1)"}},
      {"TimeValue", {"x = TimeValue(@)"}},
      {"Time_Statement", {"Time$ = @"}},
      {"Trim_", {"x = Trim$(@)"}},
      {"UCase_", {"x = UCase$(@)"}},
      {"Val", {"x = Val(@)"}},
      // The class name TypeOf passes is the compiler's own String: no
      // program writes it.
      {"TypeOfIs", {}},
  };
  return calls;
}

// The Variant expressions put in each String position.
const char* const kVariantTexts[] = {"v", "(\"p\" & \"q\")", "(v & 1)"};

std::string WithVariant(std::string call, const std::string& variant) {
  for (size_t at = call.find('@'); at != std::string::npos; at = call.find('@', at))
    call.replace(at, 1, variant);
  return call;
}

// Whether a routine's parameters hold a String: the dispatcher then reads
// a String from the cell, whatever the slot's row declares.
template <typename R, typename... A>
constexpr bool TakesText(R (*)(A...)) {
  return (std::is_same_v<A, BiString> || ...);
}
template <typename R, typename... A>
constexpr bool TakesText(R (*)(A..., ...)) {
  return (std::is_same_v<A, BiString> || ...);
}

struct RoutineText {
  int32_t slot;
  bool text;
};

constexpr RoutineText kRoutineTexts[] = {
#define BUILTIN(...)
#define BUILTIN_ROUTINE(slot, routine, ...) {slot, TakesText(static_cast<decltype(&routine)>(nullptr))},
#include "symbols/builtin_slots.def"
#undef BUILTIN_ROUTINE
#undef BUILTIN
};

// A slot that opcode 6 calls with the arguments the program writes, whose
// row or routine takes a String.
bool TakesAString(const BuiltInSlotInfo& slot) {
  if (slot.shape != BuiltInShape::Plain && slot.shape != BuiltInShape::InputBox) return false;
  for (int i = 0; i < slot.argumentCount; ++i) {
    if (slot.arguments[i] == BuiltInValue::String) return true;
  }
  for (const RoutineText& routine : kRoutineTexts) {
    if (routine.slot == static_cast<int32_t>(slot.slot)) return routine.text;
  }
  return false;
}

class BuiltInTextArguments : public CompileTest {
protected:
  // Compiles the call in a procedure of a module of its own; the message
  // of the compile or of the load check, empty when both pass.
  std::string CompileAndCheck(const std::string& call) {
    messages().clear();
    BiSymbol* module = NewModule("Fresh");
    const std::string text =
        "Sub Probe()\n  Dim v As Variant, x As Variant, s As String\n  " + call + "\nEnd Sub\n";
    std::string problem;
    if (Compile(text) != kCompileDone) {
      problem = "does not compile: " + (messages().empty() ? std::string() : messages()[0].text);
    } else {
      const BiSymbol* probe = LookupName("Probe", nullptr, 0, false, nullptr);
      problem = probe ? FirstLoadCheckFailure({probe}) : "no procedure Probe";
    }
    RemoveModule(module);
    return problem;
  }
};

TEST_F(BuiltInTextArguments, EveryStringPositionTakesAVariant) {
  const auto& calls = CallsBySlot();
  for (int32_t number = 0; number < kBuiltInSlotCount; ++number) {
    const BuiltInSlotInfo& slot = *BuiltInSlotLookup(number);
    if (!slot.keyword || !TakesAString(slot)) continue;
    const auto found = calls.find(slot.name);
    if (found == calls.end()) {
      ADD_FAILURE() << "no call of the built-in " << slot.keyword << " (slot " << number
                    << ") to try";
      continue;
    }
    for (const std::string& call : found->second) {
      for (const char* variant : kVariantTexts) {
        const std::string written = WithVariant(call, variant);
        EXPECT_EQ(CompileAndCheck(written), "") << written;
      }
    }
  }
}

}  // namespace
