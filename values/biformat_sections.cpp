#include "values/biformat_sections.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/zuerror.h"
#include "platform/codepage.h"
#include "values/biformat_general.h"
#include "values/biformat_named.h"
#include "values/biformat_picture.h"
#include "values/bilocale.h"

namespace {

constexpr size_t kMaxSections = 4;

std::vector<std::string> SplitSections(std::string_view picture) {
  std::vector<std::string> sections(1);
  for (size_t at = 0; at < picture.size(); ++at) {
    char c = picture[at];
    if (c == ';' && (at == 0 || picture[at - 1] != '\\')) {
      if (sections.size() == kMaxSections) break;
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

std::string GeneralForm(const FormatValue& value) {
  switch (value.kind) {
    case FormatValue::Single: return FormatGeneralSingle(static_cast<float>(value.number), false);
    case FormatValue::Double: return FormatGeneralDouble(value.number, false);
    case FormatValue::Currency: return FormatGeneralCurrency(value.currency, false);
    case FormatValue::NoNumber: return {};
  }
  return {};
}

// "Yes", "No" and the like for a section that is one of the two-word
// format names; false for any other section.
bool YesNoWord(const FormatValue& value, const std::string& section, std::string* word) {
  for (int32_t number = kWordYesNo; number >= kWordYesNo - 2; --number) {
    std::string name = LocalizedWord(number);
    size_t slash = name.find('/');
    if (name != section || slash == std::string::npos) continue;
    *word = CompareFormatValue(value, 0) != 0 ? name.substr(0, slash) : name.substr(slash + 1);
    return true;
  }
  return false;
}

// The last few sections compiled without date or time tokens (their
// compiled form does not depend on the value), per thread and code page
// kind; a section with tokens is compiled for each value. NULL when the
// section does not compile.
const CompiledPicture* CompiledSection(const std::string& text, double serial) {
  struct Kept {
    std::string text;
    CodePageKind page;
    CompiledPicture picture;
  };
  constexpr size_t kKept = 8;
  thread_local std::array<Kept, kKept> kept;
  thread_local size_t next = 0;
  thread_local CompiledPicture fresh;
  const CodePageKind page = CodePageGetKind();
  for (const Kept& entry : kept)
    if (!entry.picture.items.empty() && entry.page == page && entry.text == text)
      return &entry.picture;
  if (!CompilePictureSection(text, serial, &fresh)) return nullptr;
  if (fresh.dateTokens || fresh.items.empty()) return &fresh;
  Kept& slot = kept[next];
  next = (next + 1) % kKept;
  slot = {text, page, fresh};
  return &slot.picture;
}

}  // namespace

int CompareFormatValue(const FormatValue& value, int k) {
  double difference = 0;
  double tolerance = 0;
  switch (value.kind) {
    case FormatValue::Single:
      difference = value.number - k;
      tolerance = 1.1920929e-7;
      break;
    case FormatValue::Double:
      difference = value.number - k;
      tolerance = 2.220446e-16;
      break;
    case FormatValue::Currency:
      difference = static_cast<double>(value.currency) - static_cast<double>(k) * 10000;
      break;
    case FormatValue::NoNumber: return 0;
  }
  if (std::fabs(difference) <= tolerance) return 0;
  return difference < 0 ? -1 : 1;
}

FormatSection SelectFormatSection(const FormatValue& value, std::string_view picture) {
  std::vector<std::string> sections = SplitSections(picture);
  auto present = [&](size_t number) {
    return sections.size() >= number && !sections[number - 1].empty();
  };
  if (value.kind == FormatValue::NoNumber) {
    if (present(4)) return {sections[3], 4};
    return {{}, 4};
  }
  int sign = CompareFormatValue(value, 0);
  if (sign < 0 && present(2)) return {sections[1], 2};
  if (sign == 0 && present(3)) return {sections[2], 3};
  return {sections[0], 1};
}

std::string FormatByPicture(const FormatValue& value, std::string_view picture) {
  FormatSection section = SelectFormatSection(value, ResolveNamedFormat(picture));
  if (section.text.empty()) return GeneralForm(value);
  std::string word;
  if (YesNoWord(value, section.text, &word)) return word;
  const CompiledPicture* compiled = CompiledSection(section.text, FormatValueSerial(value));
  if (!compiled) {
    RaiseError(5);
    return {};
  }
  return RenderPicture(*compiled, value, section.number);
}
