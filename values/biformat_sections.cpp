#include "values/biformat_sections.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zuerror.h"
#include "platform/codepage.h"
#include "values/bidate.h"
#include "values/biformat_general.h"
#include "values/biformat_named.h"
#include "values/biformat_picture.h"
#include "values/bilocale.h"

namespace {

constexpr size_t kMaxSections = 4;

// One section of a picture: its text, the two words of a "Yes/No" section,
// and the forms compiled so far for the value shapes met.
struct PreparedSection {
  std::string text;
  bool words = false;
  std::string nonZeroWord, zeroWord;
  std::vector<CompiledPicture> compiled;
};

// A picture as written, its named format resolved and its sections split,
// kept for the code page and the settings and words it was read under.
struct PreparedPicture {
  std::string picture;
  CodePageKind page{};
  LocaleStamp stamp;
  std::vector<PreparedSection> sections;
};

// Up to four sections split at semicolons that no backslash escapes (text
// after a fifth is dropped).
std::vector<PreparedSection> SplitSections(std::string_view picture) {
  std::vector<PreparedSection> sections(1);
  for (size_t at = 0; at < picture.size(); ++at) {
    char c = picture[at];
    if (c == ';' && (at == 0 || picture[at - 1] != '\\')) {
      if (sections.size() == kMaxSections) break;
      sections.emplace_back();
    } else {
      sections.back().text += c;
    }
  }
  return sections;
}

// "Yes" and "No" and the like for a section that is one of the two-word
// format names.
void FindWords(PreparedSection* section) {
  for (int32_t number = kWordYesNo; number >= kWordYesNo - 2; --number) {
    const std::string& name = LocalizedWord(number);
    size_t slash = name.find('/');
    if (name != section->text || slash == std::string::npos) continue;
    section->words = true;
    section->nonZeroWord = name.substr(0, slash);
    section->zeroWord = name.substr(slash + 1);
    return;
  }
}

// The last few pictures prepared, per thread.
PreparedPicture& Prepared(std::string_view picture) {
  constexpr size_t kKept = 8;
  thread_local std::array<PreparedPicture, kKept> kept;
  thread_local size_t last = 0;
  const CodePageKind page = CodePageGetKind();
  const LocaleStamp stamp = CurrentLocaleStamp();
  auto matches = [&](const PreparedPicture& entry) {
    return !entry.sections.empty() && entry.picture == picture && entry.page == page &&
           entry.stamp == stamp;
  };
  if (matches(kept[last])) return kept[last];
  for (size_t i = 0; i < kKept; ++i) {
    if (matches(kept[i])) return kept[last = i];
  }
  PreparedPicture fresh{std::string(picture), page, stamp, SplitSections(ResolveNamedFormat(picture))};
  for (PreparedSection& section : fresh.sections) FindWords(&section);
  last = (last + 1) % kKept;
  kept[last] = std::move(fresh);
  return kept[last];
}

// The section for the value: 4 for no number (Empty, Null), 2 below 0, 3 at
// 0, else 1, falling back to section 1 when the chosen one is missing or
// empty; NULL for no number without a section 4.
PreparedSection* ChooseSection(const FormatValue& value, PreparedPicture& prepared, int* number) {
  auto present = [&](int n) {
    return prepared.sections.size() >= static_cast<size_t>(n) &&
           !prepared.sections[static_cast<size_t>(n) - 1].text.empty();
  };
  *number = value.kind == FormatValue::NoNumber ? 4 : 1;
  if (value.kind == FormatValue::NoNumber) {
    return present(4) ? &prepared.sections[3] : nullptr;
  }
  int sign = CompareFormatValue(value, 0);
  if (sign < 0 && present(2)) *number = 2;
  if (sign == 0 && present(3)) *number = 3;
  return &prepared.sections[static_cast<size_t>(*number) - 1];
}

// The section compiled for values of the serial's shape; NULL when it does
// not compile.
const CompiledPicture* CompiledFor(PreparedSection* section, double serial) {
  for (const CompiledPicture& compiled : section->compiled)
    if (SerialShapeOf(serial, compiled.shapeMask) == compiled.shape) return &compiled;
  CompiledPicture fresh;
  if (!CompilePictureSection(section->text, serial, &fresh)) return nullptr;
  section->compiled.push_back(std::move(fresh));
  return &section->compiled.back();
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

std::string FormatByPicture(const FormatValue& value, std::string_view picture) {
  int number = 0;
  PreparedSection* section = ChooseSection(value, Prepared(picture), &number);
  if (!section) return {};
  if (section->text.empty()) return GeneralForm(value);
  if (section->words) return CompareFormatValue(value, 0) != 0 ? section->nonZeroWord : section->zeroWord;
  const double serial = FormatValueSerial(value);
  const CompiledPicture* compiled = CompiledFor(section, serial);
  if (!compiled || (compiled->dateRange && !IsSerialInDateRange(serial))) {
    RaiseError(5);
    return {};
  }
  return RenderPicture(*compiled, value, number);
}
