#include "graphics/box_blur.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace tz {
namespace {

// Divides box sums (at most 255 per element of the box) by the box's width
// with a multiplication and a shift: exact for every sum a box can hold, since
// the multiplier's error times the largest sum stays below one step.
class BoxDivider {
 public:
  BoxDivider(std::uint32_t span, BoxBlurRounding rounding)
      : bias_(rounding == BoxBlurRounding::nearest ? span / 2 : 0) {
    int bits = 0;
    while ((std::uint32_t{1} << bits) < span) ++bits;
    shift_ = 8 + 2 * bits;
    multiplier_ = static_cast<std::uint32_t>(((std::uint64_t{1} << shift_) + span - 1) / span);
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((std::uint64_t{sum + bias_} * multiplier_) >> shift_);
  }

 private:
  std::uint32_t bias_;
  std::uint32_t multiplier_ = 0;
  int shift_ = 0;
};

// One box pass along a line of `count` elements of `lanes` bytes each (a
// pixel, or a whole row when the pass runs down the columns): element i is
// read at from + i * fromStep and written at to + i * toStep, and each byte
// keeps its running sum in `sums`.
struct Line {
  const std::uint8_t* from;
  std::size_t fromStep;
  std::uint8_t* to;
  std::size_t toStep;
  int count;
};

template <typename Lanes>
void boxPass(const Line& line, Lanes lanes, int half, BoxBlurEdges edges, const BoxDivider& divide,
             const std::uint8_t* zeros, std::uint32_t* sums) {
  const int count = line.count;
  const auto element = [&](int i) {
    return line.from + static_cast<std::size_t>(i) * line.fromStep;
  };
  const std::uint8_t* first = element(0);
  const std::uint8_t* last = element(count - 1);
  const bool repeat = edges == BoxBlurEdges::repeat;
  // The box around element 0: the elements it covers, and beyond the ends
  // copies of the first and last elements when they repeat.
  const std::uint32_t before = repeat ? static_cast<std::uint32_t>(half) : 0;
  const std::uint32_t after =
      repeat ? static_cast<std::uint32_t>(std::max(0, half - (count - 1))) : 0;
  for (std::size_t k = 0; k < lanes; ++k) sums[k] = before * first[k] + after * last[k];
  const int covered = std::min(half, count - 1);
  for (int i = 0; i <= covered; ++i) {
    const std::uint8_t* in = element(i);
    for (std::size_t k = 0; k < lanes; ++k) sums[k] += in[k];
  }
  const std::uint8_t* beforeFirst = repeat ? first : zeros;
  const std::uint8_t* afterLast = repeat ? last : zeros;
  for (int i = 0; i < count; ++i) {
    const int leaving = i - half;
    const int entering = i + half + 1;
    const std::uint8_t* leave = leaving >= 0 ? element(leaving) : beforeFirst;
    const std::uint8_t* enter = entering < count ? element(entering) : afterLast;
    std::uint8_t* out = line.to + static_cast<std::size_t>(i) * line.toStep;
    for (std::size_t k = 0; k < lanes; ++k) {
      out[k] = divide(sums[k]);
      sums[k] = sums[k] + enter[k] - leave[k];
    }
  }
}

}  // namespace

void boxBlur(std::uint8_t* pixels, int width, int height, std::size_t stride, int halfWidth,
             BoxBlurEdges edges, BoxBlurRounding rounding) {
  if (pixels == nullptr || width <= 0 || height <= 0 || halfWidth < 1) return;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (stride < rowBytes) return;
  const int half = std::min(halfWidth, kBoxBlurMaximumHalfWidth);
  const BoxDivider divide(static_cast<std::uint32_t>(2 * half + 1), rounding);
  // Each round blurs the rows into `packed`, then its columns back into place;
  // the column pass walks whole rows, one running sum per byte of a row.
  std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> zeros(rowBytes, 0);
  std::vector<std::uint32_t> sums(rowBytes);
  constexpr std::integral_constant<std::size_t, 4> kPixelBytes;
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y) {
      const Line row{pixels + static_cast<std::size_t>(y) * stride, 4,
                     packed.data() + static_cast<std::size_t>(y) * rowBytes, 4, width};
      boxPass(row, kPixelBytes, half, edges, divide, zeros.data(), sums.data());
    }
    const Line columns{packed.data(), rowBytes, pixels, stride, height};
    boxPass(columns, rowBytes, half, edges, divide, zeros.data(), sums.data());
  }
}

}  // namespace tz
