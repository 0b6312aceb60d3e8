#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/zuatom.h"
#include "platform/codepage.h"

namespace {

// Atoms of narrow names depend on the code page; these tests run under UTF-8
// and go back to the environment's locale afterwards.
class AtomTest : public testing::Test {
protected:
  void SetUp() override {
    if (!CodePageSelect("C.UTF-8") && !CodePageSelect("en_US.UTF-8"))
      GTEST_SKIP() << "no UTF-8 locale is installed";
  }
  void TearDown() override { CodePageSelect(""); }
};

TEST_F(AtomTest, NarrowAndWideFormsGiveOneAtom) {
  ZuAtom* narrow = ZuIntern("Customer.Name");
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(ZuIntern("Customer.Name"), narrow);
  EXPECT_EQ(ZuInternW(u"Customer.Name"), narrow);
  EXPECT_STREQ(narrow->Text(), "Customer.Name");
  EXPECT_EQ(std::u16string(narrow->WideText()), u"Customer.Name");
  EXPECT_EQ(narrow->Length(), 13);

  // First seen in wide form, then found by its narrow form.
  ZuAtom* wide = ZuInternW(u"Größe");
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide->Text(), "Größe");
  EXPECT_EQ(wide->Length(), 5);
  EXPECT_EQ(ZuIntern("Größe"), wide);
}

TEST_F(AtomTest, CaseFormsShareTheLowerCaseCanonicalAtom) {
  ZuAtom* mixed = ZuIntern("Count");
  ZuAtom* upper = ZuIntern("COUNT");
  ZuAtom* lower = ZuIntern("count");
  EXPECT_NE(mixed, upper);
  EXPECT_NE(mixed, lower);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(mixed->Canonical(), lower);
  EXPECT_EQ(upper->Canonical(), lower);
  EXPECT_EQ(lower->Canonical(), lower);

  // The canonical atom made for an upper-case name is the one that the
  // lower-case name finds later.
  ZuAtom* abc = ZuIntern("ABC");
  ZuAtom* canonical = abc->Canonical();
  EXPECT_STREQ(canonical->Text(), "abc");
  EXPECT_EQ(ZuIntern("abc"), canonical);
  EXPECT_EQ(ZuIntern("Abc")->Canonical(), canonical);
  EXPECT_EQ(ZuInternW(u"aBC")->Canonical(), canonical);
}

TEST_F(AtomTest, NonAsciiNamesFoldByUnicode) {
  struct Case {
    const char* name;
    const char* folded;
  };
  const Case cases[] = {
      {"ÉCOLE", "école"},
      {"ΣΟΦΊΑ", "σοφία"},
      {"ДОМ", "дом"},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // U+10400, outside the BMP (a surrogate pair)
  };
  for (const Case& c : cases) {
    ZuAtom* atom = ZuIntern(c.name);
    ASSERT_NE(atom, nullptr) << c.name;
    EXPECT_STREQ(atom->Canonical()->Text(), c.folded) << c.name;
    EXPECT_EQ(ZuIntern(c.folded), atom->Canonical()) << c.name;
  }
}

// Names that differ only by forms that simple folding unites.
TEST_F(AtomTest, NamesEqualUnderSimpleFoldingShareTheCanonicalAtom) {
  const std::pair<const char*, const char*> cases[] = {
      {"ΣΑΣ", "σας"},    // final sigma folds like sigma
      {"ſtop", "STOP"},  // long s
      {"µs", "μS"},      // micro sign and Greek mu
  };
  for (const auto& [one, other] : cases)
    EXPECT_EQ(ZuIntern(one)->Canonical(), ZuIntern(other)->Canonical()) << one;
}

TEST_F(AtomTest, EmptyNameIsOneAtomInBucketZero) {
  ZuAtom* empty = ZuIntern("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Length(), 0);
  EXPECT_EQ(empty->Bucket(), 0);
  EXPECT_EQ(empty->Canonical(), empty);
  EXPECT_EQ(ZuIntern(""), empty);
  EXPECT_EQ(ZuInternW(u""), empty);
}

TEST_F(AtomTest, NameThatDoesNotConvertKeepsItsBytesAndIsFoundAgain) {
  ZuAtom* bad = ZuIntern("x\xFF\xFEy");
  ASSERT_NE(bad, nullptr);
  EXPECT_STREQ(bad->Text(), "x\xFF\xFEy");
  EXPECT_EQ(bad->Length(), 0);
  EXPECT_EQ(bad->Bucket(), 0);
  EXPECT_EQ(bad->Canonical(), bad);
  EXPECT_EQ(ZuIntern("x\xFF\xFEy"), bad);

  // It shares bucket 0 and length 0 with the empty name, yet neither form of
  // the empty name finds it.
  EXPECT_NE(ZuIntern(""), bad);
  EXPECT_NE(ZuInternW(u""), bad);
  EXPECT_NE(ZuIntern("x\xFF\xFDy"), bad);
}

TEST_F(AtomTest, NamesInOneBucketStayApart) {
  // The hash is a sum over the characters, so anagrams share a bucket.
  ZuAtom* ab = ZuIntern("ab");
  ZuAtom* ba = ZuIntern("ba");
  EXPECT_EQ(ab->Bucket(), ba->Bucket());
  EXPECT_NE(ab, ba);
  EXPECT_EQ(ZuIntern("ab"), ab);
  EXPECT_EQ(ZuInternW(u"ba"), ba);
}

TEST_F(AtomTest, ThreadsInterningTheSameNamesGetTheSameAtoms) {
  constexpr int kThreads = 4;
  constexpr int kNames = 200;
  std::vector<std::vector<ZuAtom*>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &results] {
      for (int i = 0; i < kNames; ++i) {
        const std::string name = "Shared" + std::to_string(i);
        results[t].push_back(t % 2 ? ZuIntern(name.c_str())
                                   : ZuInternW(std::u16string(name.begin(), name.end()).c_str()));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[t], results[0]);
}

}  // namespace
