#pragma once

#include <cstddef>
#include <cstdint>

namespace tz {

// What a box blur reads beyond the picture's edges.
enum class BoxBlurEdges {
  repeat,       // the edge pixel, repeated
  transparent,  // transparent black
};

// How the mean of a box becomes a byte.
enum class BoxBlurRounding {
  nearest,  // halves round up
  down,
};

// Box half widths above this act as this.
inline constexpr int kBoxBlurMaximumHalfWidth = (1 << 21) - 1;

// Blurs premultiplied 4-byte pixels in place, close to a Gaussian: three
// rounds of a box pass along the rows and then along the columns, each pixel
// becoming the mean of the 2 * halfWidth + 1 pixels around it. The four
// bytes of a pixel are treated alike, so any channel order serves. Rows are
// `stride` bytes apart (at least width * 4); the bytes past each row's pixels
// are left alone. Nothing happens when halfWidth < 1, the picture is empty or
// the stride is too short.
void boxBlur(std::uint8_t* pixels, int width, int height, std::size_t stride, int halfWidth,
             BoxBlurEdges edges, BoxBlurRounding rounding = BoxBlurRounding::nearest);

}  // namespace tz
