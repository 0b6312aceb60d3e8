/*
 * Checks the two steps that turn a format name into a picture: building the currency picture from
 * locale conventions, and replacing a known name by its picture. Text that matches no name comes
 * back unchanged, so ordinary pictures pass through.
 */
#include <gtest/gtest.h>

#include "numtext_env.h"
#include "values/biformat_named.h"

namespace {

class NamedFormatTest : public NumTextTest {};

TEST_F(NamedFormatTest, CurrencyPictureFollowsTheConventions) {
  // The numbers after the symbol are the decimal count, whether the symbol leads, whether a space
  // parts it from the amount, and the sign position. Position 0 gives parentheses, 3 puts the
  // minus right before the symbol and 4 right after it. The space appears in the positive section
  // alone, and a count of 127 yields two decimals.
  const struct {
    CurrencyConventions conventions;
    const char* picture;
  } cases[] = {
      {CLocaleCurrencyConventions(), "\\$#,#0.00;(\\$#,#0.00)"},
      {{"EUR", 2, 0, 1, 1}, "#,#0.00 \\E\\U\\R;-#,#0.00\\E\\U\\R"},
      {{"\xE2\x82\xAC", 2, 1, 1, 2}, "\\\xE2\x82\xAC #,#0.00;-\\\xE2\x82\xAC#,#0.00"},  // one backslash per character
      {{"kr", 0, 0, 0, 3}, "#,#0\\k\\r;#,#0-\\k\\r"},
      {{"$", 3, 1, 0, 3}, "\\$#,#0.000;-\\$#,#0.000"},
      {{"$", 2, 1, 0, 4}, "\\$#,#0.00;\\$-#,#0.00"},
      {{"$", 2, 0, 0, 4}, "#,#0.00\\$;#,#0.00\\$-"},
      {{"", 127, 1, 0, 0}, "\\$#,#0.00;(\\$#,#0.00)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildCurrencyPicture(c.conventions), c.picture);
}

TEST_F(NamedFormatTest, NamesMatchAtTheStartWithoutRegardToCase) {
  EXPECT_EQ(ResolveNamedFormat("fixed"), "#.##");
  EXPECT_EQ(ResolveNamedFormat("STANDARD;x"), "#,#.##");  // the rest of the picture is dropped
  EXPECT_EQ(ResolveNamedFormat("General Number"), "");
  EXPECT_EQ(ResolveNamedFormat("General Date"), "c");
  // A name must be complete to match, so this prefix is treated as a picture.
  EXPECT_EQ(ResolveNamedFormat("Fixe"), "Fixe");
  EXPECT_EQ(ResolveNamedFormat("0.00"), "0.00");
  // Medium Date borrows its separator from the short date picture, hence the points in the result.
  UseProfile({{"sShortDate", "dd.MM.yyyy"}});
  EXPECT_EQ(ResolveNamedFormat("Medium Date"), "dd.mmm.yyyy");
}

}  // namespace
