/*
 * Copies, fills and inverts pixels on the surfaces behind device contexts. Each call resolves its
 * DC through TargetOf to a surface, an origin and a clip, and fails when there is no surface.
 * BitBlt and StretchBlt share Blit and differ just in the function that maps a target offset to a
 * source pixel. Coordinates are widened to 64 bits before the origin is added, so large values do
 * not overflow.
 */
#include "winmodel/winblit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "winmodel/wingdi_internal.h"

namespace wm {
namespace {

// Differs from white, which is 0xFFFFFF, so a white pixel is not taken for a failure.
constexpr COLORREF kNoPixel = 0xFFFFFFFF;

bool IsSupportedRop(DWORD rop) { return rop == SRCCOPY || rop == SRCAND || rop == SRCINVERT; }

// With SRCAND a white source pixel keeps the target and a black one clears it; SRCINVERT applied
// twice with the same source restores the target.
COLORREF Apply(DWORD rop, COLORREF target, COLORREF source) {
  if (rop == SRCAND) return target & source;
  if (rop == SRCINVERT) return target ^ source;
  return source;
}

// The part of the DC's rectangle inside its clip.
struct Span {
  int64_t left, top, right, bottom;
};
// The clip is in surface coordinates, so the origin is subtracted to compare it with the
// rectangle: origin 10 and clip left 15 give a left of 5. Without an overlap left is not below
// right, or top not below bottom, and the callers' loops do not run.
Span Clipped(const DrawTarget& target, const RECT& rect) {
  return {std::max<int64_t>(rect.left, target.clip.left - int64_t{target.origin.x}),
          std::max<int64_t>(rect.top, target.clip.top - int64_t{target.origin.y}),
          std::min<int64_t>(rect.right, target.clip.right - int64_t{target.origin.x}),
          std::min<int64_t>(rect.bottom, target.clip.bottom - int64_t{target.origin.y})};
}

// Copies each target pixel (x + i, y + j) from the source pixel that
// sourceOf(i, j) names.
template <class SourceOf>
int32_t Blit(HDC targetDc, int32_t x, int32_t y, int32_t width, int32_t height, HDC sourceDc,
             DWORD rop, SourceOf sourceOf) {
  const DrawTarget target = TargetOf(targetDc);
  const DrawTarget source = TargetOf(sourceDc);
  if (!target.surface || !source.surface || !IsSupportedRop(rop)) return 0;
  // Only the target pixels inside its clip are drawn; their source pixels
  // are read first, so a copy within one surface is exact.
  const int64_t left = target.origin.x + int64_t{x}, top = target.origin.y + int64_t{y};
  // These are offsets into the target rectangle, not positions. With left at -3 and the clip
  // starting at 0, i0 is 3, and the source skips its first three columns too because sourceOf
  // receives the same offset.
  const int64_t i0 = std::max<int64_t>(0, target.clip.left - left);
  const int64_t i1 = std::min<int64_t>(width, target.clip.right - left);
  const int64_t j0 = std::max<int64_t>(0, target.clip.top - top);
  const int64_t j1 = std::min<int64_t>(height, target.clip.bottom - top);
  // A copy that is clipped away entirely still counts as a success.
  if (i0 >= i1 || j0 >= j1) return 1;
  std::vector<COLORREF> copied;
  copied.reserve(size_t(i1 - i0) * size_t(j1 - j0));
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      const auto [sx, sy] = sourceOf(i, j);
      const COLORREF* pixel = PixelAt(source, sx, sy);
      // Source pixels outside the source's surface are read as black.
      copied.push_back(pixel ? *pixel : 0);
    }
  }
  const int32_t depth = target.surface->bitsPerPixel;
  size_t next = 0;
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      // The offsets were clipped above, so the pixel exists and needs no test. The source colour
      // is brought to the target's depth before the operation, and the result once more after it.
      // The loops run in the order of the first pass, which keeps next in step.
      COLORREF* pixel = PixelAt(target, int64_t{x} + i, int64_t{y} + j);
      *pixel = ToDepth(Apply(rop, *pixel, ToDepth(copied[next++], depth)), depth);
    }
  }
  return 1;
}

}  // namespace

int32_t BitBlt(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
               int32_t sourceX, int32_t sourceY, DWORD rop) {
  // An empty rectangle succeeds without drawing, even for a dead DC; a negative size answers 0.
  if (width <= 0 || height <= 0) return width == 0 || height == 0;
  return Blit(target, x, y, width, height, source, rop, [&](int64_t i, int64_t j) {
    return std::pair<int64_t, int64_t>{sourceX + i, sourceY + j};
  });
}

int32_t StretchBlt(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                   DWORD rop) {
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
  return Blit(target, x, y, width, height, source, rop, [&](int64_t i, int64_t j) {
    // Multiplying before dividing keeps the fraction until the end: 2 source columns stretched to
    // 4 are read as 0, 0, 1, 1, and 4 shrunk to 2 as 0, 2.
    return std::pair<int64_t, int64_t>{sourceX + i * sourceWidth / width,
                                       sourceY + j * sourceHeight / height};
  });
}

int32_t FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const DrawTarget target = TargetOf(dc);
  BrushRecord* record = Brushes::Find(HandleValue(brush));
  if (!target.surface || !rect || !record) return 0;
  const COLORREF color = ToDepth(record->color, target.surface->bitsPerPixel);
  // The span lies inside the clip, which is why the loop writes through PixelAt without a test.
  const Span span = Clipped(target, *rect);
  for (int64_t y = span.top; y < span.bottom; ++y)
    for (int64_t x = span.left; x < span.right; ++x) *PixelAt(target, x, y) = color;
  return 1;
}

int32_t DrawFocusRect(HDC dc, const RECT* rect) {
  const DrawTarget target = TargetOf(dc);
  if (!target.surface || !rect) return 0;
  auto invert = [&](int64_t x, int64_t y) {
    // The pattern follows the DC's coordinates and not the rectangle's corner, so the same
    // rectangle hits the same pixels again and the second inversion restores them.
    if ((x + y) % 2 != 0) return;
    if (COLORREF* pixel = PixelAt(target, x, y)) *pixel ^= 0xFFFFFF;
  };
  const int64_t left = rect->left, top = rect->top;
  const int64_t right = int64_t{rect->right} - 1, bottom = int64_t{rect->bottom} - 1;
  if (right < left || bottom < top) return 1;
  const Span span = Clipped(target, *rect);
  for (int64_t x = span.left; x < span.right; ++x) {
    invert(x, top);
    // In a rectangle one pixel high both edges are the same row, and inverting it twice would
    // leave nothing visible. The right edge below is guarded likewise.
    if (bottom > top) invert(x, bottom);
  }
  // The side edges leave out the top and bottom rows, whose corner pixels are already inverted.
  for (int64_t y = std::max(span.top, top + 1); y < std::min(span.bottom, bottom); ++y) {
    invert(left, y);
    if (right > left) invert(right, y);
  }
  return 1;
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
  const DrawTarget target = TargetOf(dc);
  const COLORREF* pixel = target.surface ? PixelAt(target, x, y) : nullptr;
  return pixel ? *pixel : kNoPixel;
}

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF color) {
  const DrawTarget target = TargetOf(dc);
  COLORREF* pixel = target.surface ? PixelAt(target, x, y) : nullptr;
  if (!pixel) return kNoPixel;
  *pixel = ToDepth(color, target.surface->bitsPerPixel);
  return *pixel;
}

}  // namespace wm
