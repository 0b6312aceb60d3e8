/*
 * Tests three kinds of objects in the model: font faces and fonts, metafiles, and icons. Face
 * enumeration reports to a plain callback, which gathers its findings in a list shared through
 * Seen. Metafiles are assembled in memory by the Metafile helper, then damaged, stored, played or
 * written to a file to see which step rejects them. Fonts and icons are read back after creation,
 * and live counts taken before and after show that deleting them releases everything.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/windc.h"
#include "winmodel/winfont.h"
#include "winmodel/wingdiobject.h"
#include "winmodel/winicon.h"
#include "winmodel/winmetafile.h"
#include "winmodel/winscreen.h"

namespace {

class FacesTest : public ModelTest {
protected:
  void TearDown() override {
    // The face list is shared by the whole process, so a changed list would carry over into later
    // tests.
    wm::SetInstalledFaces(defaults_);
    ModelTest::TearDown();
  }
  // Copied while the fixture is being constructed, before a test body can replace the list.
  std::vector<wm::InstalledFace> defaults_ = wm::InstalledFaces();
};

// A plain function pointer cannot capture anything, so the callback's results live here. They
// outlast each enumeration and must be cleared before the next one.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// Writes a face as name/charset/pitch and returns 0, which stops the enumeration, once stopAfter
// faces have been seen.
int32_t Collect(const wm::LOGFONTA* logFont, const void*, wm::DWORD, wm::LPARAM stopAfter) {
  Seen().push_back(std::string(logFont->lfFaceName) + "/" + std::to_string(logFont->lfCharSet) +
                   "/" + std::to_string(logFont->lfPitchAndFamily));
  return static_cast<int32_t>(Seen().size()) < stopAfter ? 1 : 0;
}

TEST_F(FacesTest, EnumerationListsTheConfiguredFacesOrOneFamily) {
  // The pitch values come back in decimal: 0x22 is 34, 0x31 is 49 and 0x12 is 18.
  wm::SetInstalledFaces({{"Alpha", 0, 0x22}, {"Beta Mono", 2, 0x31}, {"Gamma", 0, 0x12}});
  wm::HDC screen = wm::GetDC(nullptr);
  struct Case {
    const char* family;
    wm::LPARAM stopAfter;
    std::vector<std::string> seen;
    int32_t result;
  };
  // The result is the callback's last answer, so stopping after two faces gives 0. Family names
  // match whatever their case, and an unknown family gives 1 without a single call.
  const Case cases[] = {
      {nullptr, 99, {"Alpha/0/34", "Beta Mono/2/49", "Gamma/0/18"}, 1},
      {"", 2, {"Alpha/0/34", "Beta Mono/2/49"}, 0},
      {"beta MONO", 99, {"Beta Mono/2/49"}, 1},
      {"Delta", 99, {}, 1},
  };
  for (const Case& c : cases) {
    Seen().clear();
    EXPECT_EQ(wm::EnumFontFamiliesA(screen, c.family, &Collect, c.stopAfter), c.result);
    EXPECT_EQ(Seen(), c.seen) << (c.family ? c.family : "NULL");
  }
  wm::ReleaseDC(nullptr, screen);
  // The device context has been released, so the enumeration fails with 0.
  EXPECT_EQ(wm::EnumFontFamiliesA(screen, nullptr, &Collect, 99), 0);
}

TEST_F(FacesTest, FontsAreLogfontRecordsUntilDeleted) {
  const int32_t live = wm::LiveFontCount();
  wm::LOGFONTA logFont{};
  logFont.lfHeight = -16;
  logFont.lfWeight = wm::FW_BOLD;
  // Fills all 32 bytes of the name. The font's own copy must still end in a NUL, which leaves 31
  // characters.
  std::memset(logFont.lfFaceName, 'x', sizeof logFont.lfFaceName);  // no NUL
  wm::HFONT font = wm::CreateFontIndirectA(&logFont);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(wm::LiveFontCount(), live + 1);
  wm::LOGFONTA back{};
  ASSERT_EQ(wm::GetObjectA(font, sizeof back, &back), int32_t(sizeof back));
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_EQ(back.lfWeight, wm::FW_BOLD);
  EXPECT_EQ(std::strlen(back.lfFaceName), 31u);
  wm::HDC dc = wm::CreateCompatibleDC(nullptr);
  // No font had been selected in this device context, so there is no previous one to return.
  EXPECT_EQ(wm::SelectObject(dc, font), nullptr);
  EXPECT_EQ(wm::GetCurrentObject(dc, wm::HandleKind::Font), font);
  // The device context goes first, so the font is no longer selected when it is deleted.
  wm::DeleteDC(dc);
  EXPECT_TRUE(wm::DeleteObject(font));
  EXPECT_FALSE(wm::DeleteObject(font));
  EXPECT_EQ(wm::LiveFontCount(), live);
}

// A metafile: the header and the given records (each its words after the
// size), then the end record.
std::vector<uint8_t> Metafile(const std::vector<std::vector<uint16_t>>& records) {
  // Nine header words: type 1, a header size of 9 words and version 0x300, then the total size,
  // which is filled in at the end.
  std::vector<uint16_t> words{1, 9, 0x300, 0, 0, 0, 0, 0, 0};
  for (const auto& record : records) {
    // Sizes count 16 bit words and include the two words of the size itself.
    const uint32_t size = static_cast<uint32_t>(record.size() + 2);
    words.push_back(uint16_t(size));
    words.push_back(uint16_t(size >> 16));
    words.insert(words.end(), record.begin(), record.end());
  }
  // The end record: a size of 3, stored in two words, and function 0.
  words.insert(words.end(), {3, 0, 0});
  // Only the low word of the total is set, enough for these small files. A single record {0x0103,
  // 8} gives 9 + 4 + 3 = 16 words, or 32 bytes.
  words[3] = uint16_t(words.size());
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
  return bytes;
}

using MetafileTest = ModelTest;

TEST_F(MetafileTest, BytesGoInAndComeBackOut) {
  const std::vector<uint8_t> bytes = Metafile({{0x0103, 8}});
  std::vector<uint8_t> longer = bytes;
  // One byte more than the header's size covers. It is accepted but dropped, so the metafile
  // reports the shorter length.
  longer.push_back(0xEE);
  wm::HMETAFILE metafile = wm::SetMetaFileBitsEx(uint32_t(longer.size()), longer.data());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(wm::GetMetaFileBitsEx(metafile, 0, nullptr), bytes.size());
  std::vector<uint8_t> out(bytes.size());
  // A buffer one byte too small yields 0 and no partial copy.
  EXPECT_EQ(wm::GetMetaFileBitsEx(metafile, uint32_t(out.size() - 1), out.data()), 0u);
  EXPECT_EQ(wm::GetMetaFileBitsEx(metafile, uint32_t(out.size()), out.data()), bytes.size());
  EXPECT_EQ(out, bytes);
  wm::HDC dc = wm::GetDC(nullptr);
  EXPECT_TRUE(wm::PlayMetaFile(dc, metafile));
  wm::ReleaseDC(nullptr, dc);
  EXPECT_TRUE(wm::DeleteMetaFile(metafile));
  EXPECT_FALSE(wm::DeleteMetaFile(metafile));
}

TEST_F(MetafileTest, HeadersAndRecordChainsAreChecked) {
  wm::HDC dc = wm::GetDC(nullptr);
  const std::vector<uint8_t> good = Metafile({{0x0103, 8}});
  // made says whether the metafile is accepted at all, plays whether its records then run through
  // to the end.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    bool made;
    bool plays;
  };
  // Damage in the first 18 bytes hits the header and is caught on creation; damage in the records
  // shows only on playing. Byte 18 starts the first record's size and byte 26 the end record's,
  // four words later. Setting byte 21, the top byte of a 32 bit size, gives a record of over four
  // billion words, whose length in bytes overflows 32 bits.
  const Case cases[] = {
      {"type 3", [](std::vector<uint8_t>& b) { b[0] = 3; }, false, false},
      {"header of 8 words", [](std::vector<uint8_t>& b) { b[2] = 8; }, false, false},
      {"size past the bytes", [](std::vector<uint8_t>& b) { b[6] += 1; }, false, false},
      {"size under a header", [](std::vector<uint8_t>& b) { b[6] = 8; }, false, false},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(10); }, false, false},
      {"record of 2 words", [](std::vector<uint8_t>& b) { b[18] = 2; }, true, false},
      {"record past the end", [](std::vector<uint8_t>& b) { b[18] = 200; }, true, false},
      {"no end record", [](std::vector<uint8_t>& b) { b[26] = 1; }, true, false},
      {"a huge record", [](std::vector<uint8_t>& b) { b[21] = 0xFF; }, true, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    wm::HMETAFILE metafile = wm::SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
    EXPECT_EQ(metafile != nullptr, c.made) << c.what;
    if (metafile) {
      EXPECT_EQ(wm::PlayMetaFile(dc, metafile) != 0, c.plays) << c.what;
    }
    // Also reached with a null handle for the refused cases, so the result is not checked.
    wm::DeleteMetaFile(metafile);
  }
  wm::ReleaseDC(nullptr, dc);
}

TEST_F(MetafileTest, FilesAreReadAndWrittenWhole) {
  const std::string path = testing::TempDir() + "model_metafile.wmf";
  const std::vector<uint8_t> bytes = Metafile({{0x0103, 8}, {0x020B, 0, 0}});
  wm::HMETAFILE metafile = wm::SetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
  // Writes the file and also returns a second metafile, which has to be deleted separately.
  wm::HMETAFILE copy = wm::CopyMetaFileA(metafile, path.c_str());
  ASSERT_NE(copy, nullptr);
  wm::HMETAFILE read = wm::GetMetaFileA(path.c_str());
  ASSERT_NE(read, nullptr);
  std::vector<uint8_t> out(bytes.size());
  EXPECT_EQ(wm::GetMetaFileBitsEx(read, uint32_t(out.size()), out.data()), bytes.size());
  EXPECT_EQ(out, bytes);
  // A file shorter than its header counts is no metafile.
  ASSERT_EQ(truncate(path.c_str(), off_t(bytes.size() - 2)), 0);
  // The file has lost its last word, so the size in its header now reaches past the end.
  EXPECT_EQ(wm::GetMetaFileA(path.c_str()), nullptr);
  EXPECT_EQ(wm::GetMetaFileA((path + ".missing").c_str()), nullptr);
  // The metafile read earlier does not depend on the file, so it can still be deleted after the
  // truncation.
  for (wm::HMETAFILE m : {metafile, copy, read}) EXPECT_TRUE(wm::DeleteMetaFile(m));
  std::remove(path.c_str());
}

using IconTest = ModelTest;

TEST_F(IconTest, AnIconDrawsThroughItsMask) {
  EXPECT_EQ(wm::GetSystemMetrics(wm::SM_CXICON), 32);
  EXPECT_EQ(wm::GetSystemMetrics(wm::SM_CYICON), 32);
  // 2 x 1: the left pixel shows the colour, the right one keeps the target.
  const uint8_t mask[2] = {0x40, 0};
  // Blue comes first in each pixel: the left one is red, the right one black. Black under a set
  // mask bit leaves the target unchanged.
  const uint8_t color[8] = {0, 0, 255, 0, 0, 0, 0, 0};
  const int32_t live = wm::LiveIconCount();
  wm::HICON icon = wm::CreateIcon(nullptr, 2, 1, 1, 32, mask, color);
  ASSERT_NE(icon, nullptr);
  wm::HDC dc = wm::CreateCompatibleDC(nullptr);
  wm::HBITMAP canvas = wm::CreateBitmap(3, 1, 1, 32, nullptr);
  wm::HGDIOBJ old = wm::SelectObject(dc, canvas);
  for (int32_t x = 0; x < 3; ++x) wm::SetPixel(dc, x, 0, wm::RGB(0, 255, 0));
  // Drawn one pixel to the right on a canvas three wide: pixel 0 lies outside the icon, pixel 1
  // takes the red, and pixel 2 is masked and stays green.
  ASSERT_TRUE(wm::DrawIcon(dc, 1, 0, icon));
  EXPECT_EQ(wm::GetPixel(dc, 0, 0), wm::RGB(0, 255, 0));
  EXPECT_EQ(wm::GetPixel(dc, 1, 0), wm::RGB(255, 0, 0));
  EXPECT_EQ(wm::GetPixel(dc, 2, 0), wm::RGB(0, 255, 0));
  wm::ICONINFO info{};
  // Hands out two bitmaps that belong to the caller, which is why both are deleted below while the
  // icon lives on.
  ASSERT_TRUE(wm::GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  wm::BITMAP bitmap{};
  wm::GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  uint8_t bits[8] = {};
  EXPECT_EQ(wm::GetBitmapBits(info.hbmColor, sizeof bits, bits), 8);
  EXPECT_EQ(std::memcmp(bits, color, 8), 0);
  EXPECT_TRUE(wm::DeleteObject(info.hbmMask));
  EXPECT_TRUE(wm::DeleteObject(info.hbmColor));
  // The canvas must leave the device context before it can be deleted.
  wm::SelectObject(dc, old);
  wm::DeleteObject(canvas);
  wm::DeleteDC(dc);
  EXPECT_TRUE(wm::DestroyIcon(icon));
  EXPECT_FALSE(wm::DestroyIcon(icon));
  EXPECT_EQ(wm::LiveIconCount(), live);
  // Eight bits per pixel is refused, as it is for CreateBitmap.
  EXPECT_EQ(wm::CreateIcon(nullptr, 2, 1, 1, 8, mask, color), nullptr);
}

}  // namespace
