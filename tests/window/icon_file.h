/*
 * Builds the bytes of an icon file in memory, so that a test can pick depths, sizes and colours
 * freely. IconFile makes the images first, because the directory in front of them holds their
 * lengths and offsets, and then joins header, directory and images. IconImageBytes lays out one
 * image as info header, colour table, colour rows and mask rows. Both write their numbers through
 * PutLe.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "winmodel/wingdi.h"

// Icon files made for tests: each image square, every pixel its colour
// except the bottom-left one, which the mask leaves transparent.
struct IconImageShape {
  uint16_t bitCount;   // 4, 8 or 24
  uint8_t countByte;   // the directory's colour count: 16, 0 for 256
  wm::COLORREF color;
  uint8_t side = 32;
};

// Appends the low bytes of the value, lowest first: PutLe(b, 40, 4) adds 40, 0, 0, 0.
inline void PutLe(std::vector<uint8_t>& b, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(value >> (8 * i)));
}

inline std::vector<uint8_t> IconImageBytes(const IconImageShape& shape) {
  std::vector<uint8_t> b;
  const uint32_t side = shape.side;
  PutLe(b, 40, 4);
  PutLe(b, side, 4);
  // The height counts colour rows and mask rows together, so a side of 32 is written as 64.
  PutLe(b, side * 2, 4);
  PutLe(b, 1, 2);
  PutLe(b, shape.bitCount, 2);
  for (int i = 0; i < 6; ++i) PutLe(b, 0, 4);
  const uint32_t colors = shape.bitCount <= 8 ? 1u << shape.bitCount : 0;
  for (uint32_t i = 0; i < colors; ++i) {
    const wm::COLORREF c = i == 1 ? shape.color : 0;
    b.insert(b.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
  }
  const uint32_t rowBytes = (side * shape.bitCount + 31) / 32 * 4;
  for (uint32_t row = 0; row < side; ++row) {  // bottom row first
    std::vector<uint8_t> r(rowBytes, 0);
    for (uint32_t x = 0; x < side; ++x) {
      const bool transparent = row == 0 && x == 0;
      if (shape.bitCount == 24) {
        const wm::COLORREF c = transparent ? 0 : shape.color;
        r[x * 3] = uint8_t(c >> 16), r[x * 3 + 1] = uint8_t(c >> 8), r[x * 3 + 2] = uint8_t(c);
      } else if (!transparent) {
        const uint32_t bit = x * shape.bitCount;
        // Gives the pixel index 1, the one table entry that holds the colour. At 4 bits, x = 0
        // sets 0x10 and x = 1 sets 0x01 of the same byte.
        r[bit / 8] |= uint8_t(1 << (8 - shape.bitCount - bit % 8));
      }
    }
    b.insert(b.end(), r.begin(), r.end());
  }
  const uint32_t maskRow = (side + 31) / 32 * 4;
  for (uint32_t row = 0; row < side; ++row) {
    std::vector<uint8_t> r(maskRow, 0);
    if (row == 0) r[0] = 0x80;
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

inline std::vector<uint8_t> IconFile(const std::vector<IconImageShape>& shapes) {
  std::vector<uint8_t> file;
  PutLe(file, 0, 2);
  PutLe(file, 1, 2);
  PutLe(file, shapes.size(), 2);
  std::vector<std::vector<uint8_t>> images;
  for (const IconImageShape& shape : shapes) images.push_back(IconImageBytes(shape));
  // The first image follows the directory: with two shapes it starts at 6 + 32 = 38.
  uint32_t offset = uint32_t(6 + 16 * shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    file.insert(file.end(), {shapes[i].side, shapes[i].side, shapes[i].countByte, 0});
    PutLe(file, 1, 2);
    PutLe(file, shapes[i].bitCount, 2);
    PutLe(file, images[i].size(), 4);
    PutLe(file, offset, 4);
    offset += uint32_t(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}
