// What the bitmap reader holds at once. Every allocation of this test
// program goes through the counting operator new below, so that a test can
// see the most that was live while a picture loaded.
#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "picture_fixture.h"
#include "window/zwbitmap.h"
#include "winmodel/windib.h"

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void CountAllocation(void* memory) {
  const size_t size = malloc_usable_size(memory);
  const size_t now = liveBytes.fetch_add(size) + size;
  size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

// The peak of live bytes from now on, less what is live now.
class PeakWatch {
public:
  PeakWatch() : start_(liveBytes.load()) { peakBytes.store(start_); }
  size_t Growth() const { return peakBytes.load() - start_; }

private:
  size_t start_;
};

}  // namespace

void* operator new(std::size_t size) {
  void* memory = std::malloc(size ? size : 1);
  if (!memory) throw std::bad_alloc();
  CountAllocation(memory);
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept {
  if (!memory) return;
  liveBytes.fetch_sub(malloc_usable_size(memory));
  std::free(memory);
}
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { operator delete(memory); }

namespace {

using BitmapMemoryTest = PictureTest;

// A bitmap file of bits under colour masks (after a 40-byte header): the
// pixel at (x, y) of the DIB's rows as stored is pixel(x, y).
template <class Pixel>
std::vector<uint8_t> MaskedFile(uint16_t bits, int32_t width, int32_t height,
                                const std::array<uint32_t, 3>& masks, Pixel pixel) {
  const size_t rowBytes = size_t(wm::DibRowBytes(width, bits));
  const uint32_t bitsAt = 14 + 40 + 12;
  std::vector<uint8_t> file(bitsAt + rowBytes * size_t(std::abs(height)), 0);
  file[0] = 'B', file[1] = 'M';
  PictureTest::PutU32(file, 2, uint32_t(file.size()));
  PictureTest::PutU32(file, 10, bitsAt);
  PictureTest::PutU32(file, 14, 40);
  PictureTest::PutU32(file, 18, uint32_t(width));
  PictureTest::PutU32(file, 22, uint32_t(height));
  file[26] = 1;
  file[28] = uint8_t(bits);
  PictureTest::PutU32(file, 30, 3);  // BI_BITFIELDS
  for (size_t i = 0; i < 3; ++i) PictureTest::PutU32(file, 54 + 4 * i, masks[i]);
  for (int32_t y = 0; y < std::abs(height); ++y) {
    uint8_t* row = file.data() + bitsAt + size_t(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = pixel(x, y);
      uint8_t* at = row + size_t(x) * (bits / 8u);
      for (uint32_t i = 0; i < bits / 8u; ++i) at[i] = uint8_t(value >> (8 * i));
    }
  }
  return file;
}

// A bitmap under colour masks is made a row at a time: while it loads, the
// reader holds the file's bits and the bitmap, and no 32-bit copy of the
// whole image beside them. Its rows stand in their order, bottom-up or
// top-down.
TEST_F(BitmapMemoryTest, BitFieldsAreExpandedARowAtATime) {
  constexpr int32_t kSide = 2048;
  // Red from the column, blue from the DIB row as stored.
  const auto rgb565 = [](int32_t x, int32_t y) { return uint32_t((x & 31) << 11 | (y & 31)); };
  const auto rgb888 = [](int32_t x, int32_t y) {
    return uint32_t((x & 255) << 16 | (255 - (y & 255)));
  };
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    wm::COLORREF topLeft, bottomRight;
  } cases[] = {
      {"16 bits, 5-6-5, bottom-up",
       MaskedFile(16, kSide, kSide, {0xF800, 0x07E0, 0x001F}, rgb565), wm::RGB(0, 0, 255),
       wm::RGB(255, 0, 0)},
      {"32 bits, top-down", MaskedFile(32, kSide, -kSide, {0xFF0000, 0xFF00, 0xFF}, rgb888),
       wm::RGB(0, 0, 255), wm::RGB(255, 0, 0)},
  };
  // The display the bitmaps are made on keeps a surface made on first use:
  // a small picture makes it before anything is watched.
  const std::vector<uint8_t> small = MaskedFile(16, 2, 2, {0xF800, 0x07E0, 0x001F}, rgb565);
  ZwBitmap first;
  ASSERT_EQ(first.FromMemory(small.data(), small.size()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t bits = c.file.size() - (14 + 40 + 12);
    const size_t bitmap = size_t(kSide) * kSide * sizeof(wm::COLORREF);
    auto* picture = new ZwBitmap;
    const PeakWatch watch;
    ASSERT_EQ(picture->FromMemory(c.file.data(), c.file.size()), 0);
    // A few rows and the bookkeeping beside the bits and the bitmap.
    EXPECT_LE(watch.Growth(), bits + bitmap + 64 * 1024);
    wm::HDC dc = wm::CreateCompatibleDC(nullptr);
    wm::HGDIOBJ old = wm::SelectObject(dc, picture->GetHandleRecord()->Handle());
    EXPECT_EQ(wm::GetPixel(dc, 0, 0), c.topLeft);
    EXPECT_EQ(wm::GetPixel(dc, kSide - 1, kSide - 1), c.bottomRight);
    wm::SelectObject(dc, old);
    wm::DeleteDC(dc);
    delete picture;
  }
}

}  // namespace
