/*
 * Builds small icon files in memory, loads them through ZwIcon and checks which image is chosen,
 * what it draws and which damage is refused. Colours serve as labels: each image has its own, so
 * the pixel drawn tells which image was loaded. ChooseIconEntry is also tested alone, on bare
 * directory entries. The simulated screen has to be set before a load, because its depth decides
 * the choice.
 */
#include <array>
#include <functional>
#include <tuple>
#include <memory>

#include "icon_file.h"
#include "picture_fixture.h"
#include "window/zwicon.h"
#include "winmodel/wincolor.h"
#include "winmodel/winicon.h"
#include "winmodel/winscreen.h"

namespace {

using IconFileTest = PictureTest;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr wm::COLORREF kRed = wm::RGB(255, 0, 0);
constexpr wm::COLORREF kBlue = wm::RGB(0, 0, 255);
constexpr wm::COLORREF kGreen = wm::RGB(0, 255, 0);

// The colour the icon draws at its top-left pixel, and whether its
// bottom-left pixel kept the green beneath.
std::pair<wm::COLORREF, bool> DrawnIcon(ZwPicture* icon) {
  // The canvas is painted green first, so a pixel the icon leaves transparent can be recognised
  // afterwards.
  PictureTest::Canvas canvas(32, 32);
  wm::HBRUSH green = wm::CreateSolidBrush(kGreen);
  wm::RECT all{0, 0, 32, 32};
  wm::FillRect(canvas.dc, &all, green);
  wm::DeleteObject(green);
  const ZwDrawTarget target{canvas.dc, nullptr};
  EXPECT_EQ(icon->Draw(&target, all), 0);
  return {wm::GetPixel(canvas.dc, 0, 0), wm::GetPixel(canvas.dc, 0, 31) == kGreen};
}

TEST_F(IconFileTest, TheImageWithTheMostColoursTheScreenShowsIsChosen) {
  // A 16-colour image (red) and a 256-colour one (blue, count byte 0).
  const std::vector<uint8_t> bytes = IconFile({{4, 16, kRed}, {8, 0, kBlue}});
  const std::string path = WriteScratch("two.ico", bytes);
  struct Case {
    int32_t screenBits;
    wm::COLORREF color;
  };
  // A count byte of 0 ranks below 16, so red wins wherever 16 colours fit: 4 bits give 2^4 = 16.
  // At 1 bit the limit is 2, and the blue image, last in the file, stays chosen.
  for (const Case& c : {Case{8, kRed}, Case{32, kRed}, Case{4, kRed}, Case{1, kBlue}}) {
    UseScreen(wm::ScreenConfig{1024, 768, 96, 96, c.screenBits});
    auto* icon = new ZwIcon;
    ASSERT_EQ(icon->LoadFile(path.c_str(), 0), 0) << c.screenBits;
    int32_t width = 0, height = 0;
    icon->GetExtent(&width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    const auto [color, kept] = DrawnIcon(icon);
    EXPECT_EQ(color, c.color) << c.screenBits;
    EXPECT_TRUE(kept);
    delete icon;
  }
}

TEST_F(IconFileTest, EachDepthReadsThroughItsOwnColourTable) {
  // Taken before the first load, so the final comparison shows that no icon handle outlives its
  // object.
  const int32_t liveIcons = wm::LiveIconCount();
  for (const IconImageShape& shape : {IconImageShape{8, 0, kBlue}, IconImageShape{4, 16, kRed},
                                    IconImageShape{24, 0, kGreen}}) {
    const std::string path = WriteScratch("one.ico", IconFile({shape}));
    auto* icon = new ZwIcon;
    ASSERT_EQ(icon->LoadFile(path.c_str(), 0), 0) << shape.bitCount;
    auto [color, kept] = DrawnIcon(icon);
    EXPECT_EQ(color, shape.color) << shape.bitCount;
    icon->SetStretched(-1);
    std::tie(color, kept) = DrawnIcon(icon);
    EXPECT_EQ(color, shape.color) << shape.bitCount;
    EXPECT_TRUE(kept);
    // The first call releases the icon and answers -1; the second finds nothing left and answers
    // 0. Deleting the object afterwards must still work.
    EXPECT_EQ(icon->Finish(), -1);
    EXPECT_EQ(icon->Finish(), 0);
    delete icon;
  }
  EXPECT_EQ(wm::LiveIconCount(), liveIcons);
}

TEST_F(IconFileTest, DamagedDirectoriesAndImagesAreRefusedWithThePositionKept) {
  const std::vector<uint8_t> good = IconFile({{4, 16, kRed}});
  // Both helpers return closures that capture the offset and value by copy, since they run long
  // after the helper has returned. Values are written low byte first.
  auto setU16 = [](size_t at, uint16_t v) {
    return [=](std::vector<uint8_t>& b) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  };
  auto setU32 = [](size_t at, uint32_t v) {
    return [=](std::vector<uint8_t>& b) { PictureTest::PutU32(b, at, v); };
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
  };
  // The directory takes 6 bytes and its entry 16, so the image header starts at 22. A 32 x 32
  // image at 4 bits needs 40 + 64 + 512 + 128 = 744 bytes, more than the 600 claimed. The huge
  // values test overflow: 0x40000000 colours of 4 bytes come to 0 in 32 bits.
  const Case cases[] = {
      {"eleven images", [](std::vector<uint8_t>& b) {
         std::vector<IconImageShape> shapes(11, IconImageShape{4, 16, kRed});
         b = IconFile(shapes);
       }},
      {"no image", setU16(4, 0)},
      {"reserved 1", setU16(0, 1)},
      {"type 2 (cursor)", setU16(2, 2)},
      {"entries cut", [](std::vector<uint8_t>& b) { b.resize(12); }},
      {"no 32 x 32 image", [](std::vector<uint8_t>& b) { b[6] = 16, b[7] = 16; }},
      {"offset past the file", setU32(18, 0xFFFFFFF0)},
      {"size past the file", setU32(14, 0xFFFFFFF0)},
      {"size short of the image", setU32(14, 600)},
      {"image cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"a core header", setU32(22, 12)},
      {"a 108-byte header", setU32(22, 108)},
      {"3 bits", setU16(22 + 14, 3)},
      {"compressed", setU32(22 + 16, 2)},
      {"colours past the image", setU32(22 + 32, 0x40000000)},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so a refusal has one cause.
    std::vector<uint8_t> bytes = good;
    c.edit(bytes);
    // Three bytes in front make the icon start at 3, so a reader that rewinds to the start of the
    // file on failure is caught.
    std::vector<uint8_t> file(3, 'x');
    file.insert(file.end(), bytes.begin(), bytes.end());
    const std::string path = WriteScratch("damaged.ico", file);
    File stream(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::fseek(stream.get(), 3, SEEK_SET);
    auto* icon = new ZwIcon;
    EXPECT_EQ(icon->ReadStream(stream.get()), -1) << c.what;
    EXPECT_EQ(std::ftell(stream.get()), 3) << c.what;
    EXPECT_EQ(icon->GetHandle(), nullptr);
    delete icon;
  }
}

TEST_F(IconFileTest, TheChoiceScansFromTheLastEntry) {
  // Builds 16-byte entries without the 6-byte directory header: four bytes of shape, then twelve
  // zeros.
  auto entries = [](std::vector<std::array<uint8_t, 3>> shapes) {
    std::vector<uint8_t> bytes;
    for (auto [w, h, colors] : shapes) {
      bytes.insert(bytes.end(), {w, h, colors, 0});
      bytes.resize(bytes.size() + 12, 0);
    }
    return bytes;
  };
  struct Case {
    std::vector<std::array<uint8_t, 3>> entries;
    int32_t bits, chosen;
  };
  // The last entry of the right size is taken even if its colours exceed the limit; an earlier one
  // replaces it only with more colours that fit. At 64 bits the limit 2^64 does not fit a 64-bit
  // integer, yet 255 must still beat 16.
  const Case cases[] = {
      {{{32, 32, 16}, {32, 32, 0}}, 8, 0},
      {{{32, 32, 0}, {32, 32, 16}}, 8, 1},
      {{{32, 32, 2}, {32, 32, 16}}, 2, 1},  // the last taken first, 2 < 16
      {{{32, 32, 16}, {32, 32, 2}}, 2, 1},  // 16 colours are past 2^2
      {{{16, 16, 16}, {48, 48, 16}}, 8, -1},
      {{{32, 32, 255}, {32, 32, 16}}, 64, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = entries(c.entries);
    EXPECT_EQ(ChooseIconEntry(bytes.data(), int32_t(c.entries.size()), 32, 32, c.bits), c.chosen);
  }
}

}  // namespace
