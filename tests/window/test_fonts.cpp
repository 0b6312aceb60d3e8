/*
 * These tests run the font layer against a modelled Windows API. FindOrCreateFont looks a ZwFont
 * up by a key built from its properties, and each realised font has a GdiFontRecord whose handle
 * is read back through the model to see what was really created. The installed faces, the screen
 * metrics, the cache and the free list outlive a single font, so the fixture resets what it can
 * around each test. Cached fonts can still remain from other tests, which is why qualifiers differ
 * and counts are compared with a starting value.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "window/zwfont.h"
#include "window/zwgdifont.h"
#include "gui_fixture.h"
#include "winmodel/winfont.h"
#include "winmodel/wingdiobject.h"

namespace {

// Metrics and free fonts are dropped on both sides of a test: before it, so that it starts from a
// known state, and after it, so that no font realised from a test's own faces is handed to the
// next one.
class FontTest : public WindowLayerTest {
protected:
  void SetUp() override {
    WindowLayerTest::SetUp();
    ZwForgetFontMetrics();
    ZwDrainFreeFonts();
  }
  void TearDown() override {
    wm::SetInstalledFaces(defaults_);
    ZwDrainFreeFonts();
    ZwForgetFontMetrics();
    WindowLayerTest::TearDown();
  }
  // Reads the font back from the model by its handle, so the tests compare what was realised and
  // not what was asked for. A short read fails the expectation, and the zeroed structure is still
  // returned.
  static wm::LOGFONTA LogFontOf(const GdiFontRecord* record) {
    wm::LOGFONTA logFont{};
    EXPECT_EQ(wm::GetObjectA(record->GetHandle()->Handle(), sizeof logFont, &logFont),
              int32_t(sizeof logFont));
    return logFont;
  }
  // A font of its own (a qualifier no other test uses), held once.
  static ZwFont* HeldFont(const char* qualifier, float size = 10.0f) {
    // FindOrCreateFont hands the font out without counting the caller, so AddRef makes the count 1
    // and each held font needs one Release. The size must be one that IsFontSize takes, as a
    // refused size gives null.
    ZwFont* font = FindOrCreateFont(qualifier, "Arial", size, 0, 0, 0, 0);
    font->AddRef();
    return font;
  }
  // Copied while the fixture is constructed, before a test body can install faces of its own.
  std::vector<wm::InstalledFace> defaults_ = wm::InstalledFaces();
};

TEST_F(FontTest, TheKeyNamesAllSevenPropertiesAndSizesShareItToTwoDecimals) {
  // The size is padded to eight characters and each flag to two, as in "   10.00" and " 0". A
  // wider number is not cut: 123456.50 takes nine.
  EXPECT_STREQ(FontCacheKey("", "Arial", 10.0f, -1, 0, 0, 0).Text(), "|Arial|   10.00|-1| 0| 0| 0");
  EXPECT_STREQ(FontCacheKey("q", "Courier New", 123456.5f, 0, -1, 1, -1).Text(),
               "q|Courier New|123456.50| 0|-1| 1|-1");
  // Both 8.25 and 8.254 print as 8.25 and so give one key and one font, while 8.26 prints
  // differently.
  ZwFont* a = FindOrCreateFont("key", "Arial", 8.25f, 0, 0, 0, 0);
  ZwFont* b = FindOrCreateFont("key", "Arial", 8.254f, 0, 0, 0, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, FindOrCreateFont("key", "Arial", 8.26f, 0, 0, 0, 0));
  EXPECT_NE(a, FindOrCreateFont("key", "Arial", 8.25f, 0, 0, 0, -1));
}

TEST_F(FontTest, FacesResolveToInstalledSubstituteOrFirstFace) {
  struct Case {
    const char* requested;
    const char* realised;
    uint8_t pitchAndFamily;
  };
  // Names match without regard to case. A known name that is not installed goes to its substitute,
  // and an unknown or empty name goes to the first face, here MS Sans Serif. Pitch and family come
  // from the face that was found.
  const Case cases[] = {
      {"helvetica", "MS Sans Serif", wm::VARIABLE_PITCH | wm::FF_SWISS},
      {"Times", "Times New Roman", wm::VARIABLE_PITCH | wm::FF_ROMAN},
      {"ITC Souvenir", "MS Serif", wm::VARIABLE_PITCH | wm::FF_ROMAN},
      {"COURIER NEW", "Courier New", wm::FIXED_PITCH | wm::FF_MODERN},
      {"Unknown Face", "MS Sans Serif", wm::VARIABLE_PITCH | wm::FF_SWISS},
      {"", "MS Sans Serif", wm::VARIABLE_PITCH | wm::FF_SWISS},
  };
  for (const Case& c : cases) {
    GdiFontRecord* record = CreateGdiFont(c.requested, 10.0f, 0, 0, 0, 0);
    ASSERT_NE(record, nullptr) << c.requested;
    EXPECT_STREQ(record->faceName.Text(), c.realised) << c.requested;
    const wm::LOGFONTA logFont = LogFontOf(record);
    EXPECT_STREQ(logFont.lfFaceName, c.realised);
    EXPECT_EQ(logFont.lfCharSet, wm::ANSI_CHARSET);
    EXPECT_EQ(logFont.lfPitchAndFamily, c.pitchAndFamily) << c.requested;
    ReleaseGdiFont(record);
  }
  // A substitute that is not installed falls to the first face.
  wm::SetInstalledFaces({{"Gamma", 2, 0x31}, {"Arial", 0, 0x22}});
  ZwForgetFontMetrics();
  // Helvetica's substitute, MS Sans Serif, is missing from this list, so Gamma is taken for being
  // first, although Arial is installed too. Gamma's character set 2 comes with it.
  GdiFontRecord* record = CreateGdiFont("Helvetica", 10.0f, 0, 0, 0, 0);
  EXPECT_STREQ(record->faceName.Text(), "Gamma");
  EXPECT_EQ(LogFontOf(record).lfCharSet, 2);
  ReleaseGdiFont(record);
  // With no face installed the name is taken as it is, with the default
  // character set.
  wm::SetInstalledFaces({});
  ZwForgetFontMetrics();
  // A flag is -1 when set. The first one gives the bold weight and the third the underline, and
  // the record's style bits must agree with the LOGFONT.
  record = CreateGdiFont("Nowhere", 10.0f, -1, 0, -1, 0);
  EXPECT_STREQ(record->faceName.Text(), "Nowhere");
  const wm::LOGFONTA logFont = LogFontOf(record);
  EXPECT_EQ(logFont.lfCharSet, wm::DEFAULT_CHARSET);
  EXPECT_EQ(logFont.lfWeight, wm::FW_BOLD);
  EXPECT_EQ(logFont.lfUnderline, 1);
  EXPECT_EQ(record->style, kFontBold | kFontUnderline);
  ReleaseGdiFont(record);
}

TEST_F(FontTest, HeightsFollowTheScreensPixelsPerInchAndOnlySizesThatMakeOneAreTaken) {
  struct Case {
    int32_t dpi;
    float size;
    int32_t height;
  };
  // The height is the size in points times the pixels per inch over 72, negated: 12 * 96 / 72 =
  // 16, 12 * 120 / 72 = 20 and 8.25 * 96 / 72 = 11. Half a point comes to less than one pixel, and
  // the height becomes -10 instead of 0, which GDI would read as a default height.
  for (const Case& c : {Case{96, 12.0f, -16}, Case{120, 12.0f, -20}, Case{96, 8.25f, -11},
                        Case{96, 0.5f, -10}}) {
    UseScreen(wm::ScreenConfig{1024, 768, c.dpi, c.dpi, 32});
    ZwForgetFontMetrics();
    GdiFontRecord* record = CreateGdiFont("Arial", c.size, 0, 0, 0, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(LogFontOf(record).lfHeight, c.height) << c.dpi << " " << c.size;
    ReleaseGdiFont(record);
  }
  const float inf = std::numeric_limits<float>::infinity();
  // 3e38f is finite, but 96 / 72 of it is 4e38, past the largest float and far past an int32_t
  // height. All three entry points must agree on what they refuse.
  for (float size : {std::nanf(""), inf, -inf, 0.0f, -1.0f, 3e38f}) {
    EXPECT_FALSE(IsFontSize(size)) << size;
    EXPECT_EQ(CreateGdiFont("Arial", size, 0, 0, 0, 0), nullptr) << size;
    EXPECT_EQ(FindOrCreateFont("bad", "Arial", size, 0, 0, 0, 0), nullptr) << size;
  }
  ZwFont* font = HeldFont("sizes");
  const GdiFontRecord* record = font->GetGdiFont();
  for (float size : {std::nanf(""), inf, 0.0f, 3e38f}) {
    // An unchanged record pointer shows that no new GDI font was made. The key has to stay as
    // well, or the font could no longer be found under the size it still has.
    EXPECT_EQ(font->SetSize(size), -1) << size;
    EXPECT_EQ(font->GetSize(), 10.0f) << size;  // a refused size changes nothing
    EXPECT_EQ(font->GetGdiFont(), record) << size;
    EXPECT_STREQ(CachedFontKey(font), "sizes|Arial|   10.00| 0| 0| 0| 0") << size;
  }
  EXPECT_EQ(font->SetSize(10.0f), 0);
  font->Release();
}

TEST_F(FontTest, FontsAndScalesMeasureTheScreenAsOne) {
  GdiFontRecord* record = CreateGdiFont("Arial", 12.0f, 0, 0, 0, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(LogFontOf(record).lfHeight, -16);
  ReleaseGdiFont(record);
  // Forgetting the screen's metrics is enough for both to see a new one.
  UseScreen(wm::ScreenConfig{1024, 768, 120, 120, 32});
  record = CreateGdiFont("Arial", 12.0f, 0, 0, 0, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(LogFontOf(record).lfHeight, -20);
  ReleaseGdiFont(record);
  // 0.03937008 is the number of inches in a millimetre, 1 / 25.4, so 120 pixels per inch make
  // about 4.72 pixels per millimetre.
  EXPECT_FLOAT_EQ(ScreenPixelsPerMillimetreY(), 120 * 0.03937008f);
}

TEST_F(FontTest, ALongFaceNameIsCutOnAWholeCharacter) {
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));
  wm::SetInstalledFaces({});
  ZwForgetFontMetrics();
  // lfFaceName holds 32 bytes with its terminator, so 31 are left for the name. Thirty letters and
  // the first byte of the two-byte character would fill them, but half a character is invalid, so
  // the cut falls before it. The GdiFont itself keeps the full name.
  const std::string name = std::string(30, 'a') + "\xC3\xA9" + "b";  // é across byte 31
  GdiFontRecord* record = CreateGdiFont(name.c_str(), 10.0f, 0, 0, 0, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::string(LogFontOf(record).lfFaceName), std::string(30, 'a'));
  EXPECT_STREQ(record->GetHandle()->FaceName(), name.c_str());
  ReleaseGdiFont(record);
  // 29 + 2 = 31 bytes just fit, so nothing is cut.
  const std::string fits = std::string(29, 'a') + "\xC3\xA9";
  record = CreateGdiFont(fits.c_str(), 10.0f, 0, 0, 0, 0);
  EXPECT_EQ(std::string(LogFontOf(record).lfFaceName), fits);
  ReleaseGdiFont(record);
  // A name of 128 characters is not shortened but replaced by Courier, and a height of 0 becomes
  // 10.
  GdiFont tooLong(std::string(128, 'x').c_str(), 0, 0, 0, 0, 0);
  EXPECT_STREQ(tooLong.FaceName(), "Courier");
  EXPECT_EQ(tooLong.Height(), 10);
  ASSERT_TRUE(CodePageSelect(""));
}

TEST_F(FontTest, AFontChangedWhileInUseKeepsItsCountAndLeavesTheCache) {
  const int32_t liveFonts = wm::LiveFontCount();
  ZwFont* font = HeldFont("changed");
  font->AddRef();
  GdiFontRecord* before = font->GetGdiFont();
  // The change swaps the record under the font, and the count of 2 has to carry over to the new
  // one. The font leaves the cache because its old key no longer describes it, so the lookup below
  // with the old properties must make another font.
  ASSERT_EQ(font->SetBold(-1), 0);
  EXPECT_EQ(font->GetRecord()->count, 2);
  EXPECT_NE(font->GetGdiFont(), before);
  EXPECT_EQ(font->GetGdiFont()->style, kFontBold);
  EXPECT_EQ(CachedFontKey(font), nullptr);
  ZwFont* other = FindOrCreateFont("changed", "Arial", 10.0f, 0, 0, 0, 0);
  EXPECT_NE(other, font);
  EXPECT_EQ(font->SetBold(-1), 0);  // unchanged
  font->Release();
  EXPECT_EQ(font->GetRecord()->count, 1);
  font->Release();  // not in the cache: destroyed with its record
  EXPECT_EQ(wm::LiveFontCount(), liveFonts + 1);  // the other font's
}

TEST_F(FontTest, AFullCacheLeavesNoUnusableFontBehind) {
  std::vector<ZwFont*> held;
  // The loop runs on the cache count and not on i, since fonts cached earlier take up part of the
  // limit. The rising size gives each font a key of its own.
  for (int32_t i = 0; CachedFontCount() < kFontCacheLimit; ++i)
    held.push_back(HeldFont("full", 1.0f + float(i)));
  // The failure is met with the cache already full, a different path from a refusal while there is
  // still room.
  EXPECT_EQ(FindOrCreateFont("full", "Arial", 3e38f, 0, 0, 0, 0), nullptr);
  for (ZwFont* font : held) font->Release();
  ZwDrainFreeFonts();
}

TEST_F(FontTest, ReplacedRecordsLiveOnlyWhileAComponentMayHoldThem) {
  TestComponent owner("owner", nullptr);
  ZwFont* font = HeldFont("toggled");
  const int32_t liveFonts = wm::LiveFontCount();
  // Even steps set bold and odd ones clear it, so each call is a real change and the last one, i =
  // 19, leaves the font as it began.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(font->SetBold(i % 2 ? 0 : -1), 0);
  // Nobody held the replaced fonts: only the current one lives.
  EXPECT_EQ(wm::LiveFontCount(), liveFonts);

  // A component's window may use the font it took: that one stays until
  // the component takes the new one.
  auto* component = new TestWindowless("user", &owner, 0, 0, 15, 15);
  ASSERT_EQ(component->SetFontObject(font), 0);
  const GdiFont* used = component->GetGdiFont();
  // Two changes replace the record twice. The italic one in between was never taken by the
  // component and dies at once, so the current font and the used one remain: liveFonts + 1.
  ASSERT_EQ(font->SetItalic(-1), 0);
  ASSERT_EQ(font->SetItalic(0), 0);
  EXPECT_EQ(component->GetGdiFont(), used);
  // With no buffer GetObject returns the size it would need, so a result other than 0 shows that
  // the handle is still alive.
  EXPECT_NE(wm::GetObjectA(used->Handle(), 0, nullptr), 0);
  EXPECT_EQ(wm::LiveFontCount(), liveFonts + 1);
  ASSERT_EQ(component->SetFontObject(font), 0);  // takes the current font
  // Taking the current font let the older one go. This change leaves the component on a replaced
  // font once more, so the count is again one above the start.
  ASSERT_EQ(font->SetUnderline(-1), 0);
  EXPECT_EQ(wm::LiveFontCount(), liveFonts + 1);
  Component::Destroy(component);
  ASSERT_EQ(font->SetUnderline(0), 0);
  EXPECT_EQ(wm::LiveFontCount(), liveFonts);
  font->Release();
}

TEST_F(FontTest, ChangesWaitWhileDeferred) {
  ZwFont* font = HeldFont("deferred");
  GdiFontRecord* record = font->GetGdiFont();
  // Until ApplyChanges the setters only note their values and the realised record stays in use.
  // ApplyChanges then makes one record with both the new face and the italic style, and a second
  // call with nothing pending still returns 0.
  font->DeferChanges();
  EXPECT_EQ(font->SetItalic(-1), 0);
  EXPECT_EQ(font->SetName("Courier New"), 0);
  // A null name is refused at once, even while changes are deferred.
  EXPECT_EQ(font->SetName(nullptr), -1);
  // The call returns 0, yet the qualifier stays as it was.
  EXPECT_EQ(font->SetQualifier("ignored"), 0);
  EXPECT_STREQ(font->GetQualifier(), "deferred");
  EXPECT_EQ(font->GetGdiFont(), record);
  EXPECT_EQ(font->ApplyChanges(), 0);
  EXPECT_STREQ(font->GetGdiFont()->faceName.Text(), "Courier New");
  EXPECT_EQ(font->GetGdiFont()->style, kFontItalic);
  EXPECT_EQ(font->ApplyChanges(), 0);
  EXPECT_EQ(font->GetRecord()->count, 1);
  font->Release();
}

TEST_F(FontTest, ReleasedFontsAreReusedFromTheFreeList) {
  ZwFont* font = HeldFont("reuse");
  // The last Release moves the font from the cache to the free list with its GDI font intact.
  // Asking for the same properties finds it there, takes it off the list and puts it back under
  // its key.
  font->Release();
  EXPECT_EQ(FreeFontCount(), 1);
  EXPECT_EQ(CachedFontKey(font), nullptr);
  EXPECT_NE(font->GetGdiFont(), nullptr);  // still realised
  EXPECT_EQ(FindOrCreateFont("reuse", "Arial", 10.0f, 0, 0, 0, 0), font);
  EXPECT_EQ(FreeFontCount(), 0);
  EXPECT_STREQ(CachedFontKey(font), "reuse|Arial|   10.00| 0| 0| 0| 0");
  // The lookup did not count this caller, so the pair takes the font up to 1 and back, which puts
  // it on the free list for TearDown to drain.
  font->AddRef();
  font->Release();
}

TEST_F(FontTest, TheCacheHoldsAHundredFontsAndTheFreeListFifty) {
  std::vector<ZwFont*> held;
  const int32_t liveFonts = wm::LiveFontCount();
  const int32_t cachedBefore = CachedFontCount();
  for (int32_t i = 0; CachedFontCount() < kFontCacheLimit; ++i)
    held.push_back(HeldFont("cap", 1.0f + float(i)));
  // The cache is full, so this font is made but gets no key. A second request for the same
  // properties cannot find it and makes another.
  ZwFont* beyond = HeldFont("cap", 999.0f);
  EXPECT_EQ(CachedFontCount(), kFontCacheLimit);
  EXPECT_EQ(CachedFontKey(beyond), nullptr);
  ZwFont* another = FindOrCreateFont("cap", "Arial", 999.0f, 0, 0, 0, 0);
  EXPECT_NE(another, beyond);
  another->AddRef();
  another->Release();  // never cached: destroyed
  beyond->Release();
  // The first fifty releases fill the free list, so the next one shows the limit.
  for (size_t i = 0; i < 50; ++i) held[i]->Release();
  EXPECT_EQ(FreeFontCount(), kFreeFontLimit);
  const int32_t beforeFifthyFirst = wm::LiveFontCount();
  held[50]->Release();  // the free list is full: destroyed at once
  EXPECT_EQ(FreeFontCount(), kFreeFontLimit);
  EXPECT_EQ(wm::LiveFontCount(), beforeFifthyFirst - 1);
  for (size_t i = 51; i < held.size(); ++i) held[i]->Release();
  ZwDrainFreeFonts();
  EXPECT_EQ(CachedFontCount(), cachedBefore);
  EXPECT_EQ(wm::LiveFontCount(), liveFonts);
}

TEST_F(FontTest, FaceEnumerationCopiesEachFamilysName) {
  wm::SetInstalledFaces({{"One", 0, 0}, {"Two", 0, 0}});
  int32_t count = -1;
  char** faces = EnumFontFaces(nullptr, nullptr, &count);
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(faces[0], "One");
  EXPECT_STREQ(faces[1], "Two");
  EXPECT_EQ(faces[2], nullptr);
  FreeFontFaces(faces);
  // The family filter ignores case: "two" finds "Two".
  faces = EnumFontFaces(nullptr, "two", &count);
  EXPECT_EQ(count, 1);
  FreeFontFaces(faces);
}

}  // namespace
