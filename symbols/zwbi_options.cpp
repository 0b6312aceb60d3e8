#include "symbols/zwbi_options.h"

#include <array>
#include <string_view>

#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

// Stands in for kOptionCompatibilityStrict while no module is current.
bool g_compatibilityStrictDefault = false;

enum class OptionEffect {
  kCompareText,
  kCompareBinary,
  kExplicit,
  kBaseOne,
  kBaseZero,
  kTypeCheckingStatic,
  kTypeCheckingRelax,
  kCompatibilityStrict,
  kCompatibilityRelax,
};

// The words of each directive after the optional leading "Option"; keywords
// match without regard to case.
struct OptionDirective {
  std::array<std::string_view, 3> words;
  OptionEffect effect;
};

constexpr OptionDirective kDirectives[] = {
    {{"compare", "text"}, OptionEffect::kCompareText},
    {{"compare", "binary"}, OptionEffect::kCompareBinary},
    {{"explicit"}, OptionEffect::kExplicit},
    {{"base", "1"}, OptionEffect::kBaseOne},
    {{"base", "0"}, OptionEffect::kBaseZero},
    {{"type", "checking", "static"}, OptionEffect::kTypeCheckingStatic},
    {{"type", "checking", "relax"}, OptionEffect::kTypeCheckingRelax},
    {{"compatibility", "strict"}, OptionEffect::kCompatibilityStrict},
    {{"compatibility", "relax"}, OptionEffect::kCompatibilityRelax},
};

// The leading "Option", the longest directive and the word after it.
constexpr size_t kMaxWords = 5;

struct DirectiveWords {
  std::array<std::string_view, kMaxWords> words;
  size_t count = 0;
};

DirectiveWords SplitWords(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  DirectiveWords result;
  size_t position = text.find_first_not_of(kBlanks);
  while (position != std::string_view::npos && result.count < kMaxWords) {
    size_t end = text.find_first_of(kBlanks, position);
    result.words[result.count++] = text.substr(position, end - position);
    position = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
  }
  return result;
}

bool WordIs(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (FoldNameByte(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(keyword[i]))
      return false;
  return true;
}

// The directive the words name, with nothing but a comment after it.
const OptionDirective* MatchDirective(const DirectiveWords& text) {
  size_t first = text.count > 0 && WordIs(text.words[0], "option") ? 1 : 0;
  for (const OptionDirective& directive : kDirectives) {
    size_t at = first;
    bool matches = true;
    for (std::string_view keyword : directive.words) {
      if (keyword.empty()) break;
      if (at >= text.count || !WordIs(text.words[at], keyword)) {
        matches = false;
        break;
      }
      ++at;
    }
    if (matches && (at >= text.count || text.words[at].front() == '\'')) return &directive;
  }
  return nullptr;
}

// Applies the directive to the module's flags, or for Compatibility with no
// module to the process-wide default. False when it is refused.
bool ApplyDirective(OptionEffect effect, BiSymbol* module) {
  if (module == nullptr) {
    if (effect != OptionEffect::kCompatibilityStrict &&
        effect != OptionEffect::kCompatibilityRelax)
      return false;
    g_compatibilityStrictDefault = effect == OptionEffect::kCompatibilityStrict;
    return true;
  }
  uint32_t& flags = module->kindWords.module.optionFlags;
  switch (effect) {
    case OptionEffect::kCompareText: flags |= kOptionCompareText; break;
    case OptionEffect::kCompareBinary: flags &= ~kOptionCompareText; break;
    case OptionEffect::kExplicit: flags |= kOptionExplicit; break;
    case OptionEffect::kBaseOne:
      if ((flags & kOptionBaseGiven) != 0) return false;
      flags |= kOptionBaseGiven | kOptionBaseOne;
      break;
    case OptionEffect::kBaseZero:
      if ((flags & (kOptionBaseGiven | kOptionBaseOne)) == (kOptionBaseGiven | kOptionBaseOne))
        return false;
      flags = (flags | kOptionBaseGiven) & ~kOptionBaseOne;
      break;
    case OptionEffect::kTypeCheckingStatic: flags |= kOptionTypeCheckingStatic; break;
    case OptionEffect::kTypeCheckingRelax: flags &= ~kOptionTypeCheckingStatic; break;
    case OptionEffect::kCompatibilityStrict: flags |= kOptionCompatibilityStrict; break;
    case OptionEffect::kCompatibilityRelax: flags &= ~kOptionCompatibilityStrict; break;
  }
  return true;
}

// The current module's option flags; 0 (every default) without one.
uint32_t CurrentOptionFlags() {
  const BiSymbol* module = CurrentModule();
  return module != nullptr ? module->kindWords.module.optionFlags : 0;
}

bool CurrentOption(uint32_t flag) { return (CurrentOptionFlags() & flag) != 0; }

// Sets or clears one flag of the current module; returns its previous
// setting (false, and nothing changed, without a current module).
bool SetCurrentOption(uint32_t flag, bool on) {
  BiSymbol* module = CurrentModule();
  if (module == nullptr) return false;
  uint32_t& flags = module->kindWords.module.optionFlags;
  bool previous = (flags & flag) != 0;
  flags = on ? flags | flag : flags & ~flag;
  return previous;
}

}  // namespace

// The directive applies to the module the symbol lies in, as if that symbol
// were the current scope; the scope state itself is left alone, so a
// caller's saved scope survives.
bool ParseOptionDirective(BiSymbol* module, const char* text) {
  if (text == nullptr) return false;
  while (module != nullptr && module->kind != kSymbolModule) module = module->parent;
  const OptionDirective* directive = MatchDirective(SplitWords(text));
  return directive != nullptr && ApplyDirective(directive->effect, module);
}

bool GetOptionCompatibility() {
  const BiSymbol* module = CurrentModule();
  if (module == nullptr) return g_compatibilityStrictDefault;
  return (module->kindWords.module.optionFlags & kOptionCompatibilityStrict) != 0;
}

bool GetOptionTypeCheckingStatic() { return CurrentOption(kOptionTypeCheckingStatic); }

bool GetOptionBaseOne() { return CurrentOption(kOptionBaseOne); }

bool GetOptionExplicit() { return CurrentOption(kOptionExplicit); }

bool GetOptionCompareText() { return CurrentOption(kOptionCompareText); }

int32_t CheckOptionBase(int32_t base) {
  uint32_t flags = CurrentOptionFlags();
  if ((flags & kOptionBaseGiven) == 0) return 0;
  bool baseOne = (flags & kOptionBaseOne) != 0;
  if (baseOne == (base == 1)) return 0;
  return baseOne ? 2 : 1;
}

void SetOptionBase(int32_t given, int32_t one) {
  SetCurrentOption(kOptionBaseGiven, (given & 1) != 0);
  SetCurrentOption(kOptionBaseOne, (one & 1) != 0);
}

bool SetOptionExplicit(int32_t on) { return SetCurrentOption(kOptionExplicit, (on & 1) != 0); }

bool SetOptionCompareText(int32_t on) {
  return SetCurrentOption(kOptionCompareText, (on & 1) != 0);
}
