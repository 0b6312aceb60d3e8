/*
 * Loads, saves and draws metafiles with and without the 22-byte placeable header, and checks
 * extents and the handling of damaged data. Most cases start from one 54-byte sample whose bytes
 * are edited in memory. The header supplies the box and units from which size and origin are
 * worked out; the remaining 32 bytes form a standard metafile. Stream readers must put the
 * position back when they refuse, which lets one stream be tried by two readers in turn.
 */
#include <memory>

#include "picture_fixture.h"
#include "window/zwmetafile.h"
#include "winmodel/winmetafile.h"
#include "winmodel/winscreen.h"

namespace {

using MetafileFileTest = PictureTest;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// The returned pointer closes the file when it goes out of scope; if fopen fails it is empty and
// fclose is not called.
File Open(const std::string& path) { return File(std::fopen(path.c_str(), "rb"), &std::fclose); }

TEST_F(MetafileFileTest, APlaceableMetafileIsReadWrittenAndReadAlike) {
  const std::string golden = DataPath("box_1440x720.wmf");
  auto* picture = new ZwMetafile;
  ASSERT_EQ(picture->LoadFile(golden.c_str(), 0), 0);
  EXPECT_TRUE(picture->IsPlaceable());
  int32_t width = 0, height = 0, x = -1, y = -1;
  picture->GetExtent(&width, &height);
  picture->GetOrigin(&x, &y);
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 48);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(picture->IsStretched(), -1);
  const std::string first = Scratch("first.wmf"), second = Scratch("second.wmf");
  ASSERT_EQ(picture->SaveFile(first.c_str()), 0);
  // Comparing whole files shows that saving loses nothing, header included.
  EXPECT_EQ(ReadBytes(first), ReadBytes(golden));
  EXPECT_EQ(picture->GetDataSize(), 54);
  std::vector<uint8_t> data(54);
  EXPECT_EQ(picture->GetData(data.data()), 0);
  EXPECT_EQ(data, ReadBytes(golden));
  auto* again = new ZwMetafile;
  ASSERT_EQ(again->LoadFile(first.c_str(), 0), 0);
  ASSERT_EQ(again->SaveFile(second.c_str()), 0);
  EXPECT_EQ(ReadBytes(second), ReadBytes(golden));
  delete again;
  // Drawn, it plays the records and leaves the DC's mapping as it was.
  wm::HDC dc = wm::GetDC(nullptr);
  const ZwDrawTarget target{dc, nullptr};
  EXPECT_EQ(picture->Draw(&target, wm::RECT{0, 0, 10, 10}), 0);
  // Unstretched, the picture also draws with an empty rectangle, which gives it no size to fill.
  picture->SetStretched(0);
  EXPECT_EQ(picture->Draw(&target, wm::RECT{}), 0);
  EXPECT_EQ(wm::GetMapMode(dc), wm::MM_TEXT);
  wm::ReleaseDC(nullptr, dc);
  // Clone answers with the same object, not a copy, so both names refer to one picture. The
  // Release that follows answers 0.
  ZwPicture* clone = picture->Clone();
  EXPECT_EQ(clone, picture);
  EXPECT_EQ(picture->Release(), 0);
}

TEST_F(MetafileFileTest, TheExtentComesFromTheBoxOrIsTwoHundredSquare) {
  struct Case {
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
    int32_t dpi;
    int32_t width, height, x, y;
  };
  // The size is box * dpi / units per inch: 1440 * 96 / 1440 = 96. With 0 units, or 5 * 96 / 1440
  // rounding to 0, it is 200 by 200. The origin is the negated corner in the file's own units, so
  // -100 gives 100. The last row needs more than 16 bits: 65535 * 96 = 6291360, with the origin at
  // 32768.
  const Case cases[] = {
      {0, 0, 1440, 720, 1440, 96, 96, 48, 0, 0},
      {0, 0, 1440, 720, 0, 96, 200, 200, 0, 0},
      {0, 0, 1440, 720, 1440, 120, 120, 60, 0, 0},
      {-100, -50, 620, 310, 720, 96, 96, 48, 100, 50},
      {0, 0, 5, 5, 1440, 96, 200, 200, 0, 0},  // rounds to nothing
      {-32768, 0, 32767, 1, 1, 96, 6291360, 96, 32768, 0},
  };
  std::vector<uint8_t> bytes = ReadBytes(DataPath("box_1440x720.wmf"));
  for (const Case& c : cases) {
    UseScreen(wm::ScreenConfig{1024, 768, c.dpi, c.dpi, 32});
    // The buffer is reused, but every field that varies is rewritten on each pass. The checksum at
    // byte 20 is left as it was, and the load is still expected to succeed.
    for (auto [at, value] : {std::pair{6, c.left}, {8, c.top}, {10, c.right}, {12, c.bottom}}) {
      bytes[size_t(at)] = uint8_t(value);
      bytes[size_t(at) + 1] = uint8_t(uint16_t(value) >> 8);
    }
    bytes[14] = uint8_t(c.unitsPerInch);
    bytes[15] = uint8_t(c.unitsPerInch >> 8);
    auto* picture = new ZwMetafile;
    ASSERT_EQ(picture->FromMemory(bytes.data(), bytes.size()), 0);
    int32_t width = 0, height = 0, x = 0, y = 0;
    picture->GetExtent(&width, &height);
    picture->GetOrigin(&x, &y);
    EXPECT_EQ(width, c.width) << c.right << " " << c.unitsPerInch;
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    delete picture;
  }
}

TEST_F(MetafileFileTest, AStandardMetafileIsReadWholeAndSavedAsOne) {
  const std::vector<uint8_t> golden = ReadBytes(DataPath("box_1440x720.wmf"));
  // Cutting off the placeable header leaves the 18-byte metafile header and its records.
  const std::vector<uint8_t> standard(golden.begin() + 22, golden.end());
  const std::string path = WriteScratch("standard.wmf", standard);
  auto* picture = new ZwMetafile;
  ASSERT_EQ(picture->LoadFile(path.c_str(), 0), 0);
  EXPECT_FALSE(picture->IsPlaceable());
  File file(std::fopen(Scratch("refused.wmf").c_str(), "w+b"), &std::fclose);
  // Writing to a stream and GetDataSize serve placeable metafiles only; SaveFile below does write
  // a standard one.
  EXPECT_EQ(picture->WriteStream(file.get()), -1);
  EXPECT_EQ(picture->GetDataSize(), 0);
  const std::string saved = Scratch("saved.wmf");
  ASSERT_EQ(picture->SaveFile(saved.c_str()), 0);
  EXPECT_EQ(ReadBytes(saved), standard);
  // The duplicate is a handle of its own, which the test deletes apart from the picture. A null
  // buffer makes GetMetaFileBitsEx answer the size needed.
  auto copy = static_cast<wm::HMETAFILE>(picture->DuplicateHandle());
  EXPECT_EQ(wm::GetMetaFileBitsEx(copy, 0, nullptr), standard.size());
  wm::DeleteMetaFile(copy);
  delete picture;
  auto* memory = new ZwMetafile;
  EXPECT_EQ(memory->FromMemory(standard.data(), standard.size()), 0);
  EXPECT_FALSE(memory->IsPlaceable());
  delete memory;
}

TEST_F(MetafileFileTest, DamagedMetafilesAreRefusedWithThePositionKept) {
  const std::vector<uint8_t> golden = ReadBytes(DataPath("box_1440x720.wmf"));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    int32_t read;  // ReadData's answer
  };
  // 100 means the data does not begin with a whole placeable header; -1 means it does but what
  // follows is bad. The size at byte 28 counts words: the 32 bytes are 16 words, so 17 is one too
  // many, and 8 words are 16 bytes, less than the 18-byte header.
  const Case cases[] = {
      {"no key", [](std::vector<uint8_t>& b) { b[0] = 0; }, 100},
      {"cut in the placeable header", [](std::vector<uint8_t>& b) { b.resize(20); }, 100},
      {"fewer than 18 bytes after the header", [](std::vector<uint8_t>& b) { b.resize(30); }, -1},
      {"a size of 4 G words", [](std::vector<uint8_t>& b) { PutU32(b, 28, 0xFFFFFFFF); }, -1},
      {"a size one word past the file", [](std::vector<uint8_t>& b) { PutU32(b, 28, 17); }, -1},
      {"a size under a header", [](std::vector<uint8_t>& b) { PutU32(b, 28, 8); }, -1},
      {"type 5", [](std::vector<uint8_t>& b) { b[22] = 5; }, -1},
      {"cut in the records", [](std::vector<uint8_t>& b) { b.resize(50); }, -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file(5, 'x');
    std::vector<uint8_t> bytes = golden;
    c.edit(bytes);
    file.insert(file.end(), bytes.begin(), bytes.end());
    const std::string path = WriteScratch("damaged.wmf", file);
    File stream = Open(path);
    std::fseek(stream.get(), 5, SEEK_SET);
    auto* picture = new ZwMetafile;
    EXPECT_EQ(picture->ReadData(stream.get()), c.read) << c.what;
    EXPECT_EQ(std::ftell(stream.get()), 5) << c.what;
    // There is no seek before this call: it starts at 5 only because ReadData put the position
    // back.
    EXPECT_EQ(picture->ReadStream(stream.get()), c.read) << c.what;
    EXPECT_EQ(std::ftell(stream.get()), 5) << c.what;
    EXPECT_EQ(picture->GetHandle(), nullptr);
    // From memory there is no separate answer for a missing header, so the rows with 100 give -1
    // here.
    EXPECT_EQ(picture->FromMemory(bytes.data(), bytes.size()), -1) << c.what;
    delete picture;
  }
  // In memory only the bytes given count, even when more follow them.
  auto* picture = new ZwMetafile;
  EXPECT_EQ(picture->FromMemory(golden.data(), golden.size() - 2), -1);
  // 39 - 22 = 17 bytes, one short of the metafile header.
  EXPECT_EQ(picture->FromMemory(golden.data(), 39), -1);
  // A broken record chain loads but does not play.
  std::vector<uint8_t> broken = golden;
  // Byte 40 is 22 + 18, where the first record's size begins. A record needs at least 3 words, two
  // for its size and one for its function, so playing stops here while loading does not look that
  // far.
  broken[40] = 1;  // the first record is 1 word long
  ASSERT_EQ(picture->FromMemory(broken.data(), broken.size()), 0);
  wm::HDC dc = wm::GetDC(nullptr);
  const ZwDrawTarget target{dc, nullptr};
  EXPECT_EQ(picture->Draw(&target, wm::RECT{0, 0, 1, 1}), -1);
  wm::ReleaseDC(nullptr, dc);
  delete picture;
}

}  // namespace
