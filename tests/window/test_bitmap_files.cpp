/*
 * Tests how ZwBitmap reads, writes, shares and draws bitmap files. Pictures are loaded from files,
 * streams or memory and drawn on a canvas by PixelsOf, so that the tests compare visible colours
 * instead of stored bytes; saved files are compared byte for byte. Damaged input is made by
 * editing a good file in memory, and bit-field files are built from nothing by BitFieldsFile.
 * Pictures must be released or deleted before a test ends, because the fixture counts the live
 * bitmaps.
 */
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "picture_fixture.h"
#include "window/zwbitmap.h"
#include "window/zwdib.h"
#include "winmodel/windib.h"
#include "winmodel/winscreen.h"

namespace {

using BitmapFileTest = PictureTest;

// Gives each pixel of the 10 by 3 picture its own colour, so a swapped row or column shows. The
// largest values, 25 * 9 = 225 and 100 * 2 = 200, still fit a byte.
constexpr wm::COLORREF Rgb24(int32_t x, int32_t y) {
  return wm::RGB(uint8_t(25 * x), uint8_t(100 * y), 7);
}

// A picture that holds the bitmap (and deletes it with its record).
ZwBitmap* PictureOf(wm::HBITMAP bitmap) {
  auto* picture = new ZwBitmap;
  picture->SetHandleRecord(new GdiHandleRecord(bitmap, &DeleteBitmapHandle, nullptr));
  // A new picture starts with no references. With this one, a single Release by the caller ends
  // the picture, whereas pictures made by a plain new in these tests are deleted directly.
  picture->AddRef();
  return picture;
}

// The pixels a picture draws at the origin, row by row from the top.
std::vector<wm::COLORREF> PixelsOf(ZwPicture* picture) {
  // The canvas is exactly as large as the picture, so pixel (x, y) lands at index y * width + x of
  // the result.
  int32_t width = 0, height = 0;
  picture->GetExtent(&width, &height);
  PictureTest::Canvas canvas(width, height);
  const ZwDrawTarget target{canvas.dc, nullptr};
  // EXPECT is used because ASSERT can only appear in a function that returns void.
  EXPECT_EQ(picture->Draw(&target, wm::RECT{0, 0, width, height}), 0);
  std::vector<wm::COLORREF> pixels;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) pixels.push_back(wm::GetPixel(canvas.dc, x, y));
  return pixels;
}

TEST_F(BitmapFileTest, TheTwentyFourBitTenByThreeFileIsWrittenReadAndWrittenAlike) {
  Canvas canvas(10, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 10; ++x) wm::SetPixel(canvas.dc, x, y, Rgb24(x, y));
  // The source has 32 bits per pixel while the expected file has 24, so saving must convert as
  // well as write.
  wm::HBITMAP bitmap = wm::CreateBitmap(10, 3, 1, 32, nullptr);
  {
    wm::HDC dc = wm::CreateCompatibleDC(nullptr);
    wm::HGDIOBJ old = wm::SelectObject(dc, bitmap);
    wm::BitBlt(dc, 0, 0, 10, 3, canvas.dc, 0, 0, wm::SRCCOPY);
    // The bitmap is taken out of the DC before the DC goes, leaving it free for the picture to
    // own.
    wm::SelectObject(dc, old);
    wm::DeleteDC(dc);
  }
  ZwBitmap* picture = PictureOf(bitmap);
  const std::string first = Scratch("first.bmp"), second = Scratch("second.bmp");
  ASSERT_EQ(picture->SaveFile(first.c_str()), 0);
  const std::vector<uint8_t> golden = ReadBytes(DataPath("rgb24_10x3.bmp"));
  const std::vector<uint8_t> written = ReadBytes(first);
  EXPECT_EQ(written, golden);
  // Ten pixels take 30 bytes, padded to 32, so three rows make 96. With 54 bytes of headers the
  // file has 150, and the fields at 2, 10 and 34 must agree.
  ASSERT_EQ(written.size(), 150u);
  EXPECT_EQ(U32At(written, 2), 150u);
  EXPECT_EQ(U32At(written, 10), 54u);
  EXPECT_EQ(U32At(written, 34), 96u);
  // The data is the file without its 14-byte file header: 150 - 14 = 136. That is why it is
  // compared with the golden file from byte 14 on.
  EXPECT_EQ(picture->GetDataSize(), 136);
  std::vector<uint8_t> data(136);
  EXPECT_EQ(picture->GetData(data.data()), 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), golden.begin() + 14));
  picture->Release();

  auto* read = new ZwBitmap;
  ASSERT_EQ(read->LoadFile(DataPath("rgb24_10x3.bmp").c_str(), 0), 0);
  EXPECT_STREQ(read->GetFileName().Text(), DataPath("rgb24_10x3.bmp").c_str());
  int32_t width = 0, height = 0;
  read->GetExtent(&width, &height);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 3);
  // Index 13 is row 1, column 3 in a picture ten pixels wide.
  EXPECT_EQ(PixelsOf(read)[13], Rgb24(3, 1));
  ASSERT_EQ(read->SaveFile(second.c_str()), 0);
  EXPECT_EQ(ReadBytes(second), golden);
  delete read;
}

TEST_F(BitmapFileTest, IndexedBitmapsReadThroughTheirColourTables) {
  struct Case {
    const char* file;
    uint32_t tableBytes;
    bool palette;
    std::vector<wm::COLORREF> pixels;  // from the top
  };
  // These formulas repeat the colour tables stored in the two files, so the expected pixels can be
  // listed by their index.
  auto c4 = [](int i) { return wm::RGB(uint8_t(16 * i), uint8_t(255 - 16 * i), uint8_t(i)); };
  auto c8 = [](int i) { return wm::RGB(uint8_t(i), uint8_t(255 - i), 128); };
  const Case cases[] = {
      {"indexed4_5x2.bmp", 64, false,
       {c4(0), c4(1), c4(2), c4(3), c4(15), c4(15), c4(14), c4(13), c4(12), c4(4)}},
      {"indexed8_3x2.bmp", 1024, true, {c8(1), c8(2), c8(255), c8(200), c8(100), c8(0)}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = ReadBytes(DataPath(c.file));
    // ReadDibLayout expects the info header first, so the 14-byte file header is skipped.
    // FromMemory below takes the whole file.
    ZwMemorySource dib(bytes.data() + 14, bytes.size() - 14);
    ZwDibLayout layout;
    ASSERT_TRUE(ReadDibLayout(dib, &layout)) << c.file;
    // Table entries have four bytes: 16 colours make 64 and 256 make 1024.
    EXPECT_EQ(layout.tableBytes, c.tableBytes);
    wm::HPALETTE palette = CreateDibPalette(layout);
    // Only the 8-bit case gets a palette; for the 4-bit one a null result is expected.
    EXPECT_EQ(palette != nullptr, c.palette);
    if (palette) {
      wm::PALETTEENTRY entry{};
      EXPECT_EQ(wm::GetPaletteEntries(palette, 200, 1, &entry), 1u);
      // Entry 200 comes from c8(200), whose green is 255 - 200.
      EXPECT_EQ(entry.peGreen, 55);
      wm::DeleteObject(palette);
    }
    auto* picture = new ZwBitmap;
    ASSERT_EQ(picture->FromMemory(bytes.data(), bytes.size()), 0) << c.file;
    EXPECT_EQ(picture->GetHandleRecord()->Palette() != nullptr, c.palette);
    EXPECT_EQ(PixelsOf(picture), c.pixels) << c.file;
    // Written (as 24 bits), read and written again: the same bytes.
    const std::string first = Scratch("a.bmp"), second = Scratch("b.bmp");
    ASSERT_EQ(picture->SaveFile(first.c_str()), 0);
    auto* again = new ZwBitmap;
    ASSERT_EQ(again->LoadFile(first.c_str(), 0), 0);
    ASSERT_EQ(again->SaveFile(second.c_str()), 0);
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
    EXPECT_EQ(PixelsOf(again), c.pixels);
    delete again;
    delete picture;
  }
}

// A DIB of any length that holds its header and then zeros, counting the
// bytes read from it.
class HeaderOnlySource : public ZwByteSource {
public:
  HeaderOnlySource(std::vector<uint8_t> header, uint64_t length)
      : header_(std::move(header)), length_(length) {}
  uint64_t Length() const override { return length_; }
  bool Read(uint64_t offset, void* buffer, size_t size) const override {
    // Subtracting instead of adding keeps the test right for huge offsets, where offset + size
    // could wrap round.
    if (offset > length_ || size > length_ - offset) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < size; ++i)
      bytes[i] = offset + i < header_.size() ? header_[size_t(offset + i)] : 0;
    bytesRead += size;
    return true;
  }
  // Mutable because Read is const in the interface but has to count here.
  mutable uint64_t bytesRead = 0;

private:
  std::vector<uint8_t> header_;
  uint64_t length_;
};

TEST_F(BitmapFileTest, ABitmapTooBigToMakeIsRefusedFromItsHeader) {
  struct Case {
    int32_t width, height;
    uint16_t bits;
    bool fits;
  } cases[] = {
      {40000, 4000, 24, false},  // a side and the pixel count too big
      {8200, 8200, 1, false},    // 1 bit per pixel: a small file, too many pixels
      {20000, 4000, 32, false},  // sides that fit, too many pixels
      {8192, 8192, 1, true},     // as many pixels as a bitmap may have
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header(40, 0);
    PutU32(header, 0, 40);
    PutU32(header, 4, uint32_t(c.width));
    PutU32(header, 8, uint32_t(c.height));
    header[12] = 1;
    // One byte is enough, since the largest depth in the cases is 32.
    header[14] = uint8_t(c.bits);
    // At 1 bit per pixel the table has two entries of four bytes.
    const uint64_t table = c.bits == 1 ? 8 : 0;
    const uint64_t image = uint64_t(wm::DibRowBytes(c.width, c.bits)) * uint64_t(c.height);
    // The source claims the full length its header calls for, so a refusal cannot come from
    // missing bytes. Only the size of the bitmap decides: 8192 * 8192 = 67108864 pixels pass, 8200
    // * 8200 = 67240000 do not.
    HeaderOnlySource source(header, 40 + table + image);
    ZwDibLayout layout;
    EXPECT_EQ(ReadDibLayout(source, &layout), c.fits) << c.width << "x" << c.height;
    // Nothing but the header and the colour table was read.
    EXPECT_LE(source.bytesRead, 44 + table) << c.width << "x" << c.height;
  }
}

// The 24-bit golden file changed by one edit.
struct Variant {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> edit;
};

TEST_F(BitmapFileTest, DamagedFilesAreRefusedWithThePositionKept) {
  // These helpers return an edit that holds its position and value by copy, so it can run later on
  // a fresh copy of the golden file.
  auto setU16 = [](size_t at, uint16_t v) {
    return [=](std::vector<uint8_t>& b) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  };
  auto setU32 = [](size_t at, uint32_t v) { return [=](std::vector<uint8_t>& b) { PutU32(b, at, v); }; };
  auto cut = [](size_t size) { return [=](std::vector<uint8_t>& b) { b.resize(size); }; };
  // Each entry spoils one thing in the 150-byte file. A height of 4 asks for 128 bytes of rows
  // where 96 exist, and 30 table colours would need 120 bytes, more than the 96 left after the
  // headers.
  const Variant variants[] = {
      {"no BM", setU16(0, 0x4142)},
      {"cut in the file header", cut(10)},
      {"cut in the info header", cut(30)},
      {"cut before the bits", cut(54)},
      {"cut in the bits", cut(149)},
      {"header of 41 bytes", setU32(14, 41)},
      {"header of 64 bytes", setU32(14, 64)},
      {"header of 0 bytes", setU32(14, 0)},
      {"header of 124 bytes in a short file", setU32(14, 124)},
      {"2 bits", setU16(28, 2)},
      {"0 bits", setU16(28, 0)},
      {"2 planes", setU16(26, 2)},
      {"run-length bits", setU32(30, 1)},
      {"bit fields", setU32(30, 3)},
      {"width 0", setU32(18, 0)},
      {"negative width", setU32(18, 0xFFFFFFF6)},
      {"height 0", setU32(22, 0)},
      {"height INT32_MIN", setU32(22, 0x80000000)},
      {"huge width and height", [&](std::vector<uint8_t>& b) { PutU32(b, 18, 0x7FFFFFFF), PutU32(b, 22, 0x7FFFFFFF); }},
      {"rows past the bytes", setU32(22, 4)},
      {"colours past the bytes", setU32(46, 0xFFFFFFFF)},
      {"a colour table the bits cannot follow", setU32(46, 30)},
      {"image size past the bytes", setU32(34, 0xFFFFFFFF)},
  };
  const std::vector<uint8_t> golden = ReadBytes(DataPath("rgb24_10x3.bmp"));
  for (const Variant& v : variants) {
    // Starting at 7 instead of 0 tells a restored position from a plain rewind to the beginning.
    std::vector<uint8_t> bytes(7, 'x');  // the file starts 7 bytes in
    std::vector<uint8_t> file = golden;
    v.edit(file);
    bytes.insert(bytes.end(), file.begin(), file.end());
    const std::string path = WriteScratch("damaged.bmp", bytes);
    // Closes the stream at the end of each turn, before the next variant writes to the same path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::fseek(stream.get(), 7, SEEK_SET);
    auto* picture = new ZwBitmap;
    EXPECT_EQ(picture->ReadStream(stream.get()), -1) << v.what;
    EXPECT_EQ(std::ftell(stream.get()), 7) << v.what;
    EXPECT_EQ(picture->GetHandle(), nullptr);
    // The same damage must be refused from memory too, where there is no stream position to
    // restore.
    EXPECT_EQ(picture->FromMemory(file.data(), file.size()), -1) << v.what;
    delete picture;
  }
  auto* picture = new ZwBitmap;
  EXPECT_EQ(picture->FromMemory(golden.data(), 149), -1);  // less than its file size
  // Scratch only hands out the name, so nothing exists at this path.
  EXPECT_EQ(picture->LoadFile(Scratch("missing.bmp").c_str(), 0), -1);
  delete picture;
}

TEST_F(BitmapFileTest, HeaderFormsAndTheBitsOffsetAreHonoured) {
  const std::vector<uint8_t> golden = ReadBytes(DataPath("rgb24_10x3.bmp"));
  auto* reference = new ZwBitmap;
  ASSERT_EQ(reference->FromMemory(golden.data(), golden.size()), 0);
  const std::vector<wm::COLORREF> expected = PixelsOf(reference);
  delete reference;
  // Inserts n zero bytes at the position and moves the bits offset along.
  auto insert = [](size_t at, size_t n, uint32_t offBits) {
    return [=](std::vector<uint8_t>& b) {
      b.insert(b.begin() + long(at), n, 0);
      PutU32(b, 2, uint32_t(b.size()));
      PutU32(b, 10, offBits);
    };
  };
  // Offsets of 5000, 20 and 0 cannot be the place of the bits, yet the picture must come out the
  // same, with the bits taken from behind the header. The long headers put them at 14 + 108 = 122
  // and 14 + 124 = 138.
  const Variant variants[] = {
      {"as written", [](std::vector<uint8_t>&) {}},
      {"a gap before the bits", insert(54, 6, 60)},
      {"an offset outside the file", [](std::vector<uint8_t>& b) { PutU32(b, 10, 5000); }},
      {"an offset into the header", [](std::vector<uint8_t>& b) { PutU32(b, 10, 20); }},
      {"a 108-byte header",
       [&](std::vector<uint8_t>& b) { insert(54, 68, 122)(b), PutU32(b, 14, 108); }},
      {"a 124-byte header",
       [&](std::vector<uint8_t>& b) { insert(54, 84, 0)(b), PutU32(b, 14, 124); }},
      {"rows top first", [](std::vector<uint8_t>& b) {
         // A negative height means the top row comes first, so the 32-byte rows are reversed to
         // match.
         PutU32(b, 22, uint32_t(-3));
         // Works from a copy because the rows are written back over the ones they are read from.
         std::vector<uint8_t> rows(b.begin() + 54, b.end());
         for (size_t r = 0; r < 3; ++r)
           std::copy_n(rows.begin() + long((2 - r) * 32), 32, b.begin() + long(54 + r * 32));
       }},
  };
  for (const Variant& v : variants) {
    std::vector<uint8_t> file = golden;
    v.edit(file);
    auto* picture = new ZwBitmap;
    ASSERT_EQ(picture->FromMemory(file.data(), file.size()), 0) << v.what;
    EXPECT_EQ(PixelsOf(picture), expected) << v.what;
    delete picture;
  }
  // A core header: 12 bytes, its colours three bytes each.
  const std::vector<uint8_t> core{'B', 'M', 40, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,
                                  12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0,
                                  0, 0, 255, 255, 0, 0,  // red, blue
                                  0x40, 0, 0, 0, 0x80, 0, 0, 0};
  auto* picture = new ZwBitmap;
  // The bits start at 14 + 12 + 6 = 32. The first row, 0x40, holds indices 0 and 1 and is the
  // bottom one; 0x80 holds 1 and 0 and is the top one. From the top that reads blue, red, red,
  // blue.
  ASSERT_EQ(picture->FromMemory(core.data(), core.size()), 0);
  EXPECT_EQ(PixelsOf(picture),
            (std::vector<wm::COLORREF>{wm::RGB(0, 0, 255), wm::RGB(255, 0, 0), wm::RGB(255, 0, 0),
                                       wm::RGB(0, 0, 255)}));
  delete picture;
}

// A bitmap file of two pixels, (r, g, b) = (255, 128, 0) then (0, 64, 255),
// in one row of 16 or 32 bits under colour masks: after a 40-byte header
// when `headerBytes` is 40, else inside a header of that size.
std::vector<uint8_t> BitFieldsFile(uint16_t bits, uint32_t headerBytes,
                                   const std::array<uint32_t, 3>& masks,
                                   const std::array<uint32_t, 2>& pixels) {
  // A 40-byte header is followed by three masks of four bytes; the larger headers contain them.
  const uint32_t maskBytes = headerBytes == 40 ? 12 : 0;
  const uint32_t bitsAt = 14 + headerBytes + maskBytes;
  // Eight bytes hold two pixels of 32 bits. Two pixels of 16 bits fill four, and the rest stays
  // zero.
  std::vector<uint8_t> file(bitsAt + 8, 0);
  file[0] = 'B', file[1] = 'M';
  PictureTest::PutU32(file, 2, uint32_t(file.size()));
  PictureTest::PutU32(file, 10, bitsAt);
  PictureTest::PutU32(file, 14, headerBytes);
  PictureTest::PutU32(file, 18, 2);
  PictureTest::PutU32(file, 22, 1);
  file[26] = 1;
  file[28] = uint8_t(bits);
  PictureTest::PutU32(file, 30, 3);  // BI_BITFIELDS
  // Byte 54 is right for both forms: 14 + 40 is just behind a short header and also where the
  // longer headers keep their masks.
  for (size_t i = 0; i < 3; ++i) PictureTest::PutU32(file, 54 + 4 * i, masks[i]);
  for (size_t i = 0; i < 2; ++i) {
    if (bits == 32) {
      PictureTest::PutU32(file, bitsAt + 4 * i, pixels[i]);
    } else {
      file[bitsAt + 2 * i] = uint8_t(pixels[i]);
      file[bitsAt + 2 * i + 1] = uint8_t(pixels[i] >> 8);
    }
  }
  return file;
}

TEST_F(BitmapFileTest, BitFieldsOfSixteenAndThirtyTwoBitsAreRead) {
  const std::vector<wm::COLORREF> expected{wm::RGB(255, 128, 0), wm::RGB(0, 64, 255)};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<wm::COLORREF> pixels;
  };
  // Narrow fields are widened to 0..255. In 5-6-5, 0xFC00 has green 32 of 63, which becomes 130;
  // in 5-5-5, 0x7E00 has green 16 of 31, which becomes 132. Hence the expected colours differ
  // slightly from 128 and 64.
  const Case cases[] = {
      {"32 bits, masks after the header",
       BitFieldsFile(32, 40, {0xFF0000, 0xFF00, 0xFF}, {0xFF8000, 0x0040FF}), expected},
      {"32 bits, masks in a 108-byte header, alpha low",
       BitFieldsFile(32, 108, {0xFF000000, 0xFF0000, 0xFF00}, {0xFF800000, 0x0040FF00}),
       expected},
      {"32 bits, masks in a 124-byte header",
       BitFieldsFile(32, 124, {0xFF, 0xFF00, 0xFF0000}, {0x0080FF, 0xFF4000}), expected},
      {"16 bits, 5-6-5",
       BitFieldsFile(16, 40, {0xF800, 0x07E0, 0x001F}, {0xFC00, 0x021F}),
       {wm::RGB(255, 130, 0), wm::RGB(0, 65, 255)}},
      {"16 bits, 5-5-5",
       BitFieldsFile(16, 40, {0x7C00, 0x03E0, 0x001F}, {0x7E00, 0x011F}),
       {wm::RGB(255, 132, 0), wm::RGB(0, 66, 255)}},
      {"a colour without a mask is 0",
       BitFieldsFile(32, 40, {0, 0xFF00, 0xFF}, {0xFF8000, 0x0040FF}),
       {wm::RGB(0, 128, 0), wm::RGB(0, 64, 255)}},
  };
  for (const Case& c : cases) {
    auto* picture = new ZwBitmap;
    ASSERT_EQ(picture->FromMemory(c.file.data(), c.file.size()), 0) << c.what;
    EXPECT_EQ(PixelsOf(picture), c.pixels) << c.what;
    delete picture;
  }
  // Masks need 16 or 32 bits per pixel, and their bytes.
  std::vector<uint8_t> eight = BitFieldsFile(32, 40, {0xFF0000, 0xFF00, 0xFF}, {0, 0});
  eight[28] = 8;
  std::vector<uint8_t> cut = BitFieldsFile(32, 40, {0xFF0000, 0xFF00, 0xFF}, {0, 0});
  cut.resize(60);
  // The size field is set to the new length, so the refusal comes from the masks, of which only 6
  // of 12 bytes remain, and not from a size that disagrees.
  PictureTest::PutU32(cut, 2, 60);
  for (const std::vector<uint8_t>& refused : {eight, cut}) {
    auto* picture = new ZwBitmap;
    EXPECT_EQ(picture->FromMemory(refused.data(), refused.size()), -1);
    delete picture;
  }
}

TEST_F(BitmapFileTest, PicturesAreCountedClonedAndDrawn) {
  const std::vector<uint8_t> golden = ReadBytes(DataPath("rgb24_10x3.bmp"));
  auto* picture = new ZwBitmap;
  EXPECT_EQ(IsRegisteredPicture(picture), -1);
  EXPECT_TRUE(IsListedBitmap(picture));
  EXPECT_EQ(picture->Clone(), picture);  // nobody held it
  EXPECT_EQ(picture->GetRefCount(), 1);
  ASSERT_EQ(picture->FromMemory(golden.data(), golden.size()), 0);
  // Now that the picture is held, Clone makes a second picture. Both share one handle record,
  // whose count goes to 2 and drops back when the first picture ends.
  ZwPicture* clone = picture->Clone();
  ASSERT_NE(clone, picture);
  EXPECT_EQ(clone->GetHandleRecord(), picture->GetHandleRecord());
  EXPECT_EQ(clone->GetHandleRecord()->count, 2);
  EXPECT_EQ(picture->Release(), 0);
  // The picture is gone by now; its address serves only as a key to look up.
  EXPECT_EQ(IsRegisteredPicture(picture), 0);
  EXPECT_FALSE(IsListedBitmap(picture));
  EXPECT_EQ(clone->GetHandleRecord()->count, 1);
  // Stretched into a rectangle, and at its origin.
  Canvas canvas(20, 10);
  const ZwDrawTarget target{canvas.dc, nullptr};
  clone->SetStretched(-1);
  EXPECT_EQ(clone->IsStretched(), -1);
  ASSERT_EQ(clone->Draw(&target, wm::RECT{0, 0, 20, 6}), 0);
  // The 10 by 3 picture is doubled to 20 by 6, so (19, 5) shows source pixel (9, 2) and (2, 2)
  // shows (1, 1).
  EXPECT_EQ(wm::GetPixel(canvas.dc, 19, 5), Rgb24(9, 2));
  EXPECT_EQ(wm::GetPixel(canvas.dc, 2, 2), Rgb24(1, 1));
  clone->SetStretched(0);
  clone->SetOrigin(5, 7);
  // Without stretching, the empty rectangle does not matter: the picture is drawn in its own size
  // from the origin just set.
  ASSERT_EQ(clone->Draw(&target, wm::RECT{}), 0);
  EXPECT_EQ(wm::GetPixel(canvas.dc, 5, 7), Rgb24(0, 0));
  EXPECT_EQ(clone->Draw(nullptr, wm::RECT{}), -1);
  // The duplicate is a bitmap of its own, so a picture takes it over and its Release deletes it.
  // Index 29 is the last pixel, row 2, column 9.
  auto copy = static_cast<wm::HBITMAP>(clone->DuplicateHandle());
  ZwBitmap* duplicate = PictureOf(copy);
  EXPECT_EQ(PixelsOf(duplicate)[29], Rgb24(9, 2));
  duplicate->Release();
  EXPECT_EQ(clone->Release(), 0);
  // A picture that never got a bitmap fails to draw or save, but still answers for its size and
  // colour.
  auto* empty = new ZwBitmap;
  EXPECT_EQ(empty->Draw(&target, wm::RECT{}), -1);
  EXPECT_EQ(empty->GetDataSize(), 0);
  EXPECT_EQ(empty->DuplicateHandle(), nullptr);
  EXPECT_EQ(empty->SaveFile(Scratch("empty.bmp").c_str()), -1);
  EXPECT_EQ(empty->Color(), 0xC0C0C0);
  delete empty;
}

}  // namespace
