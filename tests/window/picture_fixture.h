/*
 * Gives picture tests their input files, scratch files and a check for leaked bitmaps. SetUp notes
 * how many bitmaps are alive and TearDown expects the same number, so a test must release its
 * pictures before it ends. Paths handed out by Scratch are remembered and removed in TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/winmodel/memory_canvas.h"
#include "window/zwgdifont.h"
#include "window_fixture.h"
#include "winmodel/winbitmap.h"
#include "winmodel/winblit.h"
#include "winmodel/windc.h"
#include "winmodel/wingdiobject.h"

// Picture files of tests/data/pictures, scratch files, and a memory DC to
// look at what pictures draw.
class PictureTest : public WindowLayerTest {
public:
  // Overwrites four bytes in place, lowest first; the vector must already reach at + 4. It is
  // public because free helper functions outside the fixture call it too.
  static void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
  }

protected:
  void SetUp() override {
    WindowLayerTest::SetUp();
    wm::DeleteDC(wm::CreateCompatibleDC(nullptr));  // makes the stock bitmap
    liveBitmaps_ = wm::LiveBitmapCount();
  }
  void TearDown() override {
    for (const std::string& path : scratch_) std::remove(path.c_str());
    EXPECT_EQ(wm::LiveBitmapCount(), liveBitmaps_) << "a bitmap leaked";
    WindowLayerTest::TearDown();
  }

  static std::string DataPath(const char* name) {
    const char* data = std::getenv("TQ5_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/pictures/" + name;
  }
  // A file that cannot be opened yields an empty vector, so callers compare contents or size.
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::string Scratch(const std::string& name) {
    // Only the name is recorded here. The file need not exist, and a name may be asked for twice,
    // since the result of the removal is ignored.
    scratch_.push_back(testing::TempDir() + "picture_" + name);
    return scratch_.back();
  }
  // A scratch file of the bytes.
  std::string WriteScratch(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = Scratch(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  static uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
  }
public:
  // A 32-bit memory canvas, black.
  using Canvas = MemoryCanvas;

private:
  int32_t liveBitmaps_ = 0;
  std::vector<std::string> scratch_;
};
