/*
 * Exercises the drawing model by painting on tiny surfaces and reading single pixels or raw bytes
 * back. Memory canvases serve for blits and fills, a window's device context for clipping against
 * the screen, and the Dib helper builds packed headers and colour tables for the conversion tests.
 * Device contexts, bitmaps and palettes are handles the tests must give back. The order matters: a
 * bitmap fits in one device context at a time and cannot be deleted while selected, so tests
 * select the old object back first.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "tests/winmodel/memory_canvas.h"
#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/wincolor.h"
#include "winmodel/windc.h"
#include "winmodel/windib.h"
#include "winmodel/winscreen.h"

namespace {

using DrawingTest = TestWindowTest;

// A COLORREF keeps red in its low byte, while DIB pixels and RGBQUAD store blue first. Red is
// therefore written as 0, 0, 255 in the byte rows further down.
constexpr wm::COLORREF kRed = wm::RGB(255, 0, 0);
constexpr wm::COLORREF kBlue = wm::RGB(0, 0, 255);
constexpr wm::COLORREF kWhite = 0xFFFFFF;

TEST_F(DrawingTest, RasterOperationsCombineSourceAndTarget) {
  struct Case {
    wm::DWORD rop;
    wm::COLORREF expected;
  };
  // The channels are chosen so that the operations differ: F0, 0F, AA with 3C, FF, 55 gives 30,
  // 0F, 00 for AND and CC, F0, FF for XOR.
  const wm::COLORREF target = wm::RGB(0xF0, 0x0F, 0xAA), source = wm::RGB(0x3C, 0xFF, 0x55);
  for (const Case& c : {Case{wm::SRCCOPY, source}, Case{wm::SRCAND, target & source},
                        Case{wm::SRCINVERT, target ^ source}}) {
    MemoryCanvas to(4, 4, 32, target), from(4, 4, 32, source);
    // The 2 x 2 block covers columns and rows 1 to 2 of the 4 x 4 target, so the corners (0, 0)
    // and (3, 3) must keep their colour.
    EXPECT_TRUE(wm::BitBlt(to.dc, 1, 1, 2, 2, from.dc, 0, 0, c.rop));
    EXPECT_EQ(wm::GetPixel(to.dc, 1, 1), c.expected) << std::hex << c.rop;
    EXPECT_EQ(wm::GetPixel(to.dc, 2, 2), c.expected);
    EXPECT_EQ(wm::GetPixel(to.dc, 0, 0), target);
    EXPECT_EQ(wm::GetPixel(to.dc, 3, 3), target);
  }
  MemoryCanvas to(2, 2, 32, target), from(2, 2, 32, source);
  // This code is none of the three above: the call fails and the target is left as it was.
  EXPECT_FALSE(wm::BitBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, 0x00BB0226));
  EXPECT_EQ(wm::GetPixel(to.dc, 0, 0), target);
}

TEST_F(DrawingTest, AOneBitSurfaceKeepsOnlyWhiteAndBlack) {
  MemoryCanvas mono(2, 1, 1, kWhite), color(2, 1, 32, kWhite);
  wm::SetPixel(color.dc, 1, 0, kRed);
  // SetPixel answers with the colour really stored, and on one bit blue turns into black.
  EXPECT_EQ(wm::SetPixel(mono.dc, 0, 0, kBlue), 0u);
  ASSERT_TRUE(wm::BitBlt(mono.dc, 0, 0, 2, 1, color.dc, 0, 0, wm::SRCCOPY));
  // White overwrites the black pixel set before, while the red one beside it becomes black.
  EXPECT_EQ(wm::GetPixel(mono.dc, 0, 0), kWhite);
  EXPECT_EQ(wm::GetPixel(mono.dc, 1, 0), 0u);
  // A memory DC starts on the stock 1 x 1 monochrome bitmap.
  wm::HDC fresh = wm::CreateCompatibleDC(nullptr);
  // The new bitmap takes its depth from the bitmap selected in the DC, hence one bit and not the
  // screen's depth.
  wm::HBITMAP compatible = wm::CreateCompatibleBitmap(fresh, 3, 3);
  wm::BITMAP info{};
  ASSERT_EQ(wm::GetObjectA(compatible, sizeof info, &info), int32_t(sizeof(wm::BITMAP)));
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Three one-bit pixels need one byte, and rows are padded to 16 bits, which makes two.
  EXPECT_EQ(info.bmWidthBytes, 2);
  // A buffer one byte too small gets nothing, not a partial record.
  EXPECT_EQ(wm::GetObjectA(compatible, sizeof info - 1, &info), 0);
  wm::DeleteObject(compatible);
  wm::DeleteDC(fresh);
}

TEST_F(DrawingTest, WindowDeviceContextsDrawOnTheScreenInsideTheirWindow) {
  wm::HWND window = MakeWindow(nullptr, 100, 50, 10, 10);
  wm::HDC dc = wm::GetDC(window);
  wm::HBRUSH brush = wm::CreateSolidBrush(kRed);
  // In window coordinates, so clipping leaves columns 0 to 9 and rows 0 to 2. On the screen that
  // is 100 to 109 and 50 to 52, and the probes sit just inside and just outside.
  wm::RECT overlapping{-5, -5, 20, 3};
  ASSERT_TRUE(wm::FillRect(dc, &overlapping, brush));
  EXPECT_EQ(wm::GetScreenPixel(100, 50), kRed);
  EXPECT_EQ(wm::GetScreenPixel(109, 52), kRed);
  EXPECT_EQ(wm::GetScreenPixel(110, 50), 0u);
  EXPECT_EQ(wm::GetScreenPixel(100, 53), 0u);
  EXPECT_EQ(wm::GetScreenPixel(99, 50), 0u);
  // The width of this rectangle does not fit in 32 bits, so clipping must not depend on right
  // minus left.
  wm::RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(wm::FillRect(dc, &huge, brush));
  EXPECT_EQ(wm::GetScreenPixel(109, 59), kRed);
  EXPECT_EQ(wm::GetScreenPixel(110, 60), 0u);
  wm::DeleteObject(brush);
  EXPECT_TRUE(wm::ReleaseDC(window, dc));
}

TEST_F(DrawingTest, StretchBltScalesByNearestPixel) {
  MemoryCanvas from(2, 1, 32, kRed), to(4, 2, 32, 0);
  wm::SetPixel(from.dc, 1, 0, kBlue);
  // Target column x reads source column x * 2 / 4, giving 0, 0, 1, 1, and both rows read the
  // single source row.
  ASSERT_TRUE(wm::StretchBlt(to.dc, 0, 0, 4, 2, from.dc, 0, 0, 2, 1, wm::SRCCOPY));
  for (int32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(wm::GetPixel(to.dc, 0, y), kRed);
    EXPECT_EQ(wm::GetPixel(to.dc, 1, y), kRed);
    EXPECT_EQ(wm::GetPixel(to.dc, 2, y), kBlue);
    EXPECT_EQ(wm::GetPixel(to.dc, 3, y), kBlue);
  }
  // A source of zero width is refused.
  EXPECT_FALSE(wm::StretchBlt(to.dc, 0, 0, 4, 2, from.dc, 0, 0, 0, 1, wm::SRCCOPY));
}

TEST_F(DrawingTest, AFocusRectangleTwiceLeavesNoTrace) {
  MemoryCanvas canvas(6, 5, 32, kWhite);
  wm::RECT rect{0, 0, 6, 5};
  // The border is dotted by inverting every other pixel: (0, 0) turns black and (1, 0) stays
  // white. Right and bottom are exclusive, so column 5 is the last one drawn.
  ASSERT_TRUE(wm::DrawFocusRect(canvas.dc, &rect));
  EXPECT_EQ(wm::GetPixel(canvas.dc, 0, 0), 0u);
  EXPECT_EQ(wm::GetPixel(canvas.dc, 1, 0), kWhite);
  EXPECT_EQ(wm::GetPixel(canvas.dc, 2, 2), kWhite);  // inside
  EXPECT_EQ(wm::GetPixel(canvas.dc, 5, 3), 0u);
  // Inverting the same pixels again restores them, which is how a focus rectangle is erased.
  wm::DrawFocusRect(canvas.dc, &rect);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(wm::GetPixel(canvas.dc, x, y), kWhite);
}

TEST_F(DrawingTest, ABitmapSelectedIntoADeviceContextIsNotDeleted) {
  wm::HDC dc = wm::CreateCompatibleDC(nullptr);
  wm::HBITMAP bitmap = wm::CreateBitmap(2, 2, 1, 32, nullptr);
  // Selecting returns the object that was replaced. It has to be kept, because selecting it back
  // is what frees the bitmap for deletion.
  wm::HGDIOBJ stock = wm::SelectObject(dc, bitmap);
  ASSERT_NE(stock, nullptr);
  wm::HDC other = wm::CreateCompatibleDC(nullptr);
  EXPECT_EQ(wm::SelectObject(other, bitmap), nullptr);  // one DC at a time
  // Deleting fails while the bitmap is still selected in dc, and works once the stock bitmap has
  // taken its place.
  EXPECT_FALSE(wm::DeleteObject(bitmap));
  EXPECT_EQ(wm::SelectObject(dc, stock), bitmap);
  EXPECT_TRUE(wm::DeleteObject(bitmap));
  // Deleting a stock object reports success but does nothing, as the next selection shows by
  // returning the same handle.
  EXPECT_TRUE(wm::DeleteObject(stock));  // the stock bitmap stays
  EXPECT_EQ(wm::SelectObject(dc, stock), stock);
  EXPECT_TRUE(wm::DeleteDC(dc));
  EXPECT_TRUE(wm::DeleteDC(other));
  EXPECT_FALSE(wm::DeleteDC(dc));
  EXPECT_EQ(wm::CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

// A DIB in memory: its header, colour table and bits.
struct Dib {
  // Header and colour table lie back to back in one block, the layout BITMAPINFO describes.
  std::vector<uint8_t> memory;
  std::vector<uint8_t> bits;
  Dib(int32_t width, int32_t height, uint16_t bitCount, std::vector<wm::RGBQUAD> table,
      std::vector<uint8_t> rowBytes)
      : memory(sizeof(wm::BITMAPINFOHEADER) + std::max<size_t>(table.size(), 1) * 4),
        bits(std::move(rowBytes)) {
    // biClrUsed carries the table's real length, so a table may be shorter than its bit depth
    // allows. The image size stays 0, which uncompressed DIBs permit.
    wm::BITMAPINFOHEADER header{sizeof(wm::BITMAPINFOHEADER), width, height, 1, bitCount, 0, 0, 0,
                                0, uint32_t(table.size()), 0};
    std::memcpy(memory.data(), &header, sizeof header);
    if (!table.empty()) std::memcpy(memory.data() + sizeof header, table.data(), table.size() * 4);
  }
  // Points into memory, so tests can alter the header in place before calling Make.
  wm::BITMAPINFO* Info() { return reinterpret_cast<wm::BITMAPINFO*>(memory.data()); }
  // CBM_INIT makes the call decode bits, which must hold every row with its padding. The caller
  // owns the returned bitmap; a refused header gives null.
  wm::HBITMAP Make(wm::HDC dc) {
    return wm::CreateDIBitmap(dc, &Info()->bmiHeader, wm::CBM_INIT, bits.data(), Info(),
                              wm::DIB_RGB_COLORS);
  }
};

TEST_F(DrawingTest, DibsOfEachDepthDecodeBottomRowFirst) {
  wm::HDC screen = wm::GetDC(nullptr);
  MemoryCanvas reader(1, 1, 32, 0);
  // Returns the pixels top row first, left to right, and consumes the bitmap. The old object is
  // selected back before the delete, which would otherwise fail.
  auto pixelsOf = [&](wm::HBITMAP bitmap) {
    wm::HGDIOBJ old = wm::SelectObject(reader.dc, bitmap);
    std::vector<wm::COLORREF> pixels{wm::GetPixel(reader.dc, 0, 0), wm::GetPixel(reader.dc, 1, 0),
                                     wm::GetPixel(reader.dc, 0, 1), wm::GetPixel(reader.dc, 1, 1)};
    wm::SelectObject(reader.dc, old);
    wm::DeleteObject(bitmap);
    return pixels;
  };
  // RGBQUAD lists blue, green, red, so index 0 is red, 1 is blue and 2 is green.
  const std::vector<wm::RGBQUAD> table{{0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}};
  const wm::COLORREF green = wm::RGB(0, 255, 0);
  struct Case {
    uint16_t bitCount;
    std::vector<wm::RGBQUAD> table;
    std::vector<uint8_t> rows;  // bottom row first, each padded to 4 bytes
  };
  // In the one-bit case the bottom row 0x40 starts with bits 0 and 1, red then blue, and the top
  // row 0x80 with 1 and 0, blue then red. In the 16 bit case the bytes 00 7C form 0x7C00, the five
  // red bits, low byte first. A 24 bit row has six bytes of pixels and two of padding.
  const Case cases[] = {
      {1, {table[0], table[1]}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}},
      {4, table, {0x02, 0, 0, 0, 0x10, 0, 0, 0}},
      {8, table, {0, 2, 0, 0, 1, 0, 0, 0}},
      {16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x7C}},
      {24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0}},
      {32, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0}},
  };
  // In the order of pixelsOf, so the top row comes first although the data starts with the bottom
  // one. The one-bit case ends in blue because its table has no green.
  const std::vector<std::vector<wm::COLORREF>> expected{
      {kBlue, kRed, kRed, kBlue}, {kBlue, kRed, kRed, green}, {kBlue, kRed, kRed, green},
      {kBlue, kRed, kRed, green}, {kBlue, kRed, kRed, green}, {kBlue, kRed, kRed, green},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Dib dib(2, 2, cases[i].bitCount, cases[i].table, cases[i].rows);
    wm::HBITMAP bitmap = dib.Make(screen);
    ASSERT_NE(bitmap, nullptr) << cases[i].bitCount;
    EXPECT_EQ(pixelsOf(bitmap), expected[i]) << cases[i].bitCount;
  }
  // An index past the table is black.
  Dib past(2, 1, 8, {table[0]}, {0, 7, 0, 0});
  // The table has one entry and the second pixel asks for index 7. Only that pixel matters here.
  EXPECT_EQ(pixelsOf(past.Make(screen))[1], 0u);
  EXPECT_TRUE(wm::ReleaseDC(nullptr, screen));
}

TEST_F(DrawingTest, DibsTheModelDoesNotDecodeAreRefused) {
  wm::HDC screen = wm::GetDC(nullptr);
  // Taken first so the end of the test can show that no refused DIB left a bitmap behind.
  const int32_t live = wm::LiveBitmapCount();
  // Each change spoils one property of a header that is otherwise valid. INT32_MIN has no positive
  // counterpart in 32 bits, so it cannot be turned into a row count, and 30000 x 30000 pixels
  // would need 2.7 billion bytes at 24 bits.
  for (auto change : std::vector<void (*)(wm::BITMAPINFOHEADER&)>{
           [](wm::BITMAPINFOHEADER& h) { h.biCompression = 1; },
           [](wm::BITMAPINFOHEADER& h) { h.biBitCount = 2; },
           [](wm::BITMAPINFOHEADER& h) { h.biPlanes = 2; },
           [](wm::BITMAPINFOHEADER& h) { h.biSize = 12; },
           [](wm::BITMAPINFOHEADER& h) { h.biWidth = 0; },
           [](wm::BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; },
           [](wm::BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 30000; },
       }) {
    // Built anew each round so that changes do not add up. It holds a single row, so a refusal has
    // to come before the bits are read.
    Dib dib(1, 1, 24, {}, {0, 0, 0, 0});
    change(dib.Info()->bmiHeader);
    EXPECT_EQ(dib.Make(screen), nullptr);
  }
  EXPECT_EQ(wm::LiveBitmapCount(), live);
  wm::ReleaseDC(nullptr, screen);
}

// SetDIBits fills rows of a bitmap from DIB rows counted as the DIB stores
// them, no further than the bitmap goes, and refuses a DIB of another size.
TEST_F(DrawingTest, SetDibitsFillsRowsCountedAsTheDibStoresThem) {
  wm::HDC screen = wm::GetDC(nullptr);
  Dib bottomUp(2, 3, 32, {}, {});
  // Without CBM_INIT the call only takes the size from the header; no pixels are needed.
  wm::HBITMAP bitmap = wm::CreateDIBitmap(screen, &bottomUp.Info()->bmiHeader, 0, nullptr,
                                          nullptr, wm::DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  const std::vector<uint8_t> red{0, 0, 255, 0, 0, 0, 255, 0};
  const std::vector<uint8_t> blue{255, 0, 0, 0, 255, 0, 0, 0};
  // Always passes a single row of two 32 bit pixels, whatever number of lines is asked for. The
  // result is the number of rows set.
  const auto set = [&](Dib& dib, wm::UINT start, wm::UINT lines, const std::vector<uint8_t>& row) {
    return wm::SetDIBits(screen, bitmap, start, lines, row.data(), dib.Info(), wm::DIB_RGB_COLORS);
  };
  EXPECT_EQ(set(bottomUp, 0, 1, red), 1);   // the bottom row
  // Row 2 is the last of three, so five lines shrink to one. Reading more would run past the end
  // of the row buffer.
  EXPECT_EQ(set(bottomUp, 2, 5, blue), 1);  // the top row, all there is from there
  // A negative height marks a DIB stored top row first, so start rows count downwards.
  Dib topDown(2, -3, 32, {}, {});
  EXPECT_EQ(set(topDown, 1, 1, red), 1);  // the middle row, counted from the top
  Dib narrow(1, 3, 32, {}, {});
  EXPECT_EQ(set(narrow, 0, 1, red), 0);
  // Rows run from 0 to 2, so starting at 3 leaves nothing to set.
  EXPECT_EQ(set(bottomUp, 3, 1, red), 0);
  MemoryCanvas reader(1, 1, 32, 0);
  wm::HGDIOBJ old = wm::SelectObject(reader.dc, bitmap);
  EXPECT_EQ(wm::GetPixel(reader.dc, 1, 0), kBlue);
  EXPECT_EQ(wm::GetPixel(reader.dc, 0, 1), kRed);
  EXPECT_EQ(wm::GetPixel(reader.dc, 1, 2), kRed);
  wm::SelectObject(reader.dc, old);
  wm::DeleteObject(bitmap);
  wm::ReleaseDC(nullptr, screen);
}

TEST_F(DrawingTest, GetDibitsWritesTwentyFourBitRowsBottomFirst) {
  MemoryCanvas canvas(3, 2, 32, kRed);
  wm::SetPixel(canvas.dc, 0, 1, kBlue);
  // GetDIBits needs a bitmap that is not selected in a device context, so the canvas lets go of it
  // first.
  wm::SelectObject(canvas.dc, canvas.previous);
  wm::HDC screen = wm::GetDC(nullptr);
  std::vector<uint8_t> memory(sizeof(wm::BITMAPINFO) + 8, 0);
  auto* info = reinterpret_cast<wm::BITMAPINFO*>(memory.data());
  info->bmiHeader.biBitCount = 24;
  // Without a buffer the call only fills in the header. Three pixels take 9 bytes, padded to 12
  // per row, and two rows make 24.
  ASSERT_TRUE(wm::GetDIBits(screen, canvas.bitmap, 0, 2, nullptr, info, wm::DIB_RGB_COLORS));
  EXPECT_EQ(info->bmiHeader.biSizeImage, 24u);
  std::vector<uint8_t> bits(24);
  ASSERT_EQ(wm::GetDIBits(screen, canvas.bitmap, 0, 2, bits.data(), info, wm::DIB_RGB_COLORS), 2);
  // The bottom row comes first: one blue pixel, two red ones and three bytes of padding.
  const std::vector<uint8_t> expected{255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0,
                                      0,   0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(bits, expected);
  info->bmiHeader.biBitCount = 8;
  EXPECT_EQ(wm::GetDIBits(screen, canvas.bitmap, 0, 2, bits.data(), info, wm::DIB_RGB_COLORS), 0);
  // Puts the canvas back as it was, with its bitmap selected and previous holding the object it
  // replaced.
  canvas.previous = wm::SelectObject(canvas.dc, canvas.bitmap);
  wm::ReleaseDC(nullptr, screen);
}

TEST_F(DrawingTest, BitmapBitsArePaddedToSixteenBits) {
  // Each row uses three bits and is padded to two bytes, unlike DIB rows, which are padded to
  // four.
  const uint8_t rows[] = {0xA0, 0x00, 0x40, 0x00};  // 3 x 2, 1 bit
  wm::HBITMAP mono = wm::CreateBitmap(3, 2, 1, 1, rows);
  uint8_t out[4] = {};
  EXPECT_EQ(wm::GetBitmapBits(mono, sizeof out, out), 4);
  EXPECT_EQ(std::memcmp(out, rows, 4), 0);
  // A short buffer receives as many bytes as fit, where GetObjectA would refuse.
  EXPECT_EQ(wm::GetBitmapBits(mono, 3, out), 3);
  EXPECT_EQ(wm::CreateBitmap(3, 2, 1, 8, nullptr), nullptr);
  EXPECT_EQ(wm::CreateBitmap(-1, 2, 1, 32, nullptr), nullptr);
  wm::DeleteObject(mono);
}

TEST_F(DrawingTest, PalettesAreSelectedAndRealized) {
  // LOGPALETTE already contains one entry, so room for two more makes three.
  std::vector<uint8_t> memory(sizeof(wm::LOGPALETTE) + 2 * sizeof(wm::PALETTEENTRY));
  auto* logical = reinterpret_cast<wm::LOGPALETTE*>(memory.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  logical->palPalEntry[0] = {1, 2, 3, 0};
  (&logical->palPalEntry[0])[2] = {7, 8, 9, 0};
  wm::HPALETTE palette = wm::CreatePalette(logical);
  ASSERT_NE(palette, nullptr);
  wm::PALETTEENTRY entries[4] = {};
  // Only entries 1 and 2 remain from index 1, so two of the four are copied, and entries[1] is the
  // palette's last entry with blue 9.
  EXPECT_EQ(wm::GetPaletteEntries(palette, 1, 4, entries), 2u);
  EXPECT_EQ(entries[1].peBlue, 9);
  uint16_t count = 0;
  // For a palette GetObjectA yields just the 16 bit number of entries.
  EXPECT_EQ(wm::GetObjectA(palette, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  wm::HDC dc = wm::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // With no palette selected there is nothing to realize; once one is, the result is its three
  // entries.
  EXPECT_EQ(wm::RealizePalette(dc), 0u);
  EXPECT_EQ(wm::SelectPalette(dc, palette, 0), nullptr);
  EXPECT_EQ(wm::RealizePalette(dc), 3u);
  // Selecting null takes the palette out of the device context and returns it.
  EXPECT_EQ(wm::SelectPalette(dc, nullptr, 0), palette);
  wm::DeleteDC(dc);
  EXPECT_TRUE(wm::DeleteObject(palette));
  logical->palVersion = 0x200;
  EXPECT_EQ(wm::CreatePalette(logical), nullptr);
}

TEST_F(DrawingTest, TheMappingIsKeptAndAnsweredBack) {
  wm::HDC dc = wm::GetDC(nullptr);
  EXPECT_EQ(wm::SetMapMode(dc, wm::MM_ANISOTROPIC), wm::MM_TEXT);
  wm::POINT previous{};
  // Each setter writes the value it replaces into the last argument, so a second call reads back
  // the first one's values. That argument may be null.
  EXPECT_TRUE(wm::SetViewportOrgEx(dc, 5, 6, &previous));
  EXPECT_TRUE(wm::SetViewportOrgEx(dc, 0, 0, &previous));
  EXPECT_EQ(previous.x, 5);
  EXPECT_TRUE(wm::SetWindowExtEx(dc, 10, 20, nullptr));
  EXPECT_TRUE(wm::SetWindowExtEx(dc, 1, 1, &previous));
  EXPECT_EQ(previous.y, 20);
  EXPECT_TRUE(wm::SetViewportExtEx(dc, 3, 4, &previous));
  EXPECT_EQ(wm::GetMapMode(dc), wm::MM_ANISOTROPIC);
  wm::ReleaseDC(nullptr, dc);
  // The released handle no longer works, and 0 is not a mapping mode, so it can stand for failure.
  EXPECT_EQ(wm::SetMapMode(dc, wm::MM_TEXT), 0);
}

}  // namespace
