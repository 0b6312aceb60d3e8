/*
 * Checks that picture data reaches a loader that accepts it, from a named file, an open stream or
 * a block of memory. Accepted samples must report the expected clipboard format and come with one
 * reference, which the caller releases. Rejected data must give null and leave the stream where it
 * stood.
 */
#include <memory>

#include "icon_file.h"
#include "picture_fixture.h"
#include "window/zwbitmap.h"
#include "window/zwicon.h"
#include "window/zwmetafile.h"
#include "window/zwpictureloaders.h"

namespace {

using PictureLoaderTest = PictureTest;

TEST_F(PictureLoaderTest, EachFormatIsFoundByItsLoaderInFilesAndInMemory) {
  const std::string icon =
      WriteScratch("loaded.ico", IconFile({{4, 16, wm::RGB(255, 0, 0)}}));
  struct Case {
    std::string path;
    int32_t format;  // ClipboardFormat
    bool inMemory;
  };
  const Case cases[] = {
      {DataPath("rgb24_10x3.bmp"), wm::CF_BITMAP, true},
      {DataPath("indexed8_3x2.bmp"), wm::CF_BITMAP, true},
      {DataPath("box_1440x720.wmf"), wm::CF_METAFILEPICT, true},
      {icon, -1, false},
  };
  for (const Case& c : cases) {
    ZwPicture* picture = LoadPictureFile(c.path.c_str());
    ASSERT_NE(picture, nullptr) << c.path;
    EXPECT_EQ(picture->ClipboardFormat(), c.format) << c.path;
    EXPECT_EQ(picture->GetRefCount(), 1);
    // An answer of 0 means the last reference is gone, so the pointer can be reused for the load
    // from memory.
    EXPECT_EQ(picture->Release(), 0);
    const std::vector<uint8_t> bytes = ReadBytes(c.path);
    picture = LoadPicture(bytes.data(), bytes.size(), nullptr, nullptr);
    EXPECT_EQ(picture != nullptr, c.inMemory) << c.path;
    if (picture) {
      EXPECT_EQ(picture->ClipboardFormat(), c.format);
      picture->Release();
    }
  }
}

TEST_F(PictureLoaderTest, WhatNoLoaderTakesGivesNothingWithThePositionKept) {
  std::vector<uint8_t> damaged = ReadBytes(DataPath("rgb24_10x3.bmp"));
  // A 24-bit row of 10 pixels is padded to 32 bytes, so three rows take 96 bytes; with the headers
  // before them, 100 bytes cut the pixels short.
  damaged.resize(100);
  const std::vector<std::vector<uint8_t>> inputs{
      {}, {'x', 'y', 'z'}, std::vector<uint8_t>(64, 0), damaged, {0, 0, 1, 0, 11, 0}};
  for (const std::vector<uint8_t>& bytes : inputs) {
    // Two leading bytes make the start position 2, so a loader that rewinds to 0 is caught.
    std::vector<uint8_t> file{'a', 'b'};
    file.insert(file.end(), bytes.begin(), bytes.end());
    const std::string path = WriteScratch("unknown.bin", file);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rb"),
                                                           &std::fclose);
    std::fseek(stream.get(), 2, SEEK_SET);
    EXPECT_EQ(LoadPicture(nullptr, 0, path.c_str(), stream.get()), nullptr) << bytes.size();
    EXPECT_EQ(std::ftell(stream.get()), 2);
    EXPECT_EQ(LoadPicture(bytes.data(), bytes.size(), nullptr, nullptr), nullptr);
  }
  EXPECT_EQ(LoadPictureFile(Scratch("missing").c_str()), nullptr);
}

}  // namespace
