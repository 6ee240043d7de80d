#include "graphics/box_blur.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace tz {
namespace {

// The bias that makes a truncating division round as asked.
std::uint32_t roundingBias(std::uint32_t span, BoxBlurRounding rounding) {
  return rounding == BoxBlurRounding::nearest ? span / 2 : 0;
}

// Divides box sums (at most 255 per element of the box) by the box's width
// by looking the quotient up: the fastest way while the table is small.
class TableDivider {
 public:
  // Boxes up to this wide are divided by table.
  static constexpr std::uint32_t kWidestSpan = 4095;

  TableDivider(std::uint32_t span, BoxBlurRounding rounding) : quotients_(255 * span + 1) {
    const std::uint32_t bias = roundingBias(span, rounding);
    for (std::size_t n = 0; n < quotients_.size(); ++n) {
      quotients_[n] = static_cast<std::uint8_t>((n + bias) / span);
    }
  }
  std::uint8_t operator()(std::uint32_t sum) const { return quotients_[sum]; }

 private:
  std::vector<std::uint8_t> quotients_;
};

// Divides box sums by a multiplication and a shift, for wider boxes (up to
// 2^22 - 1). Exact for every sum a box can hold: with a shift of
// 8 + 2 * ceil(log2(span)), the multiplier's rounding error times the
// largest sum stays below one step.
class MultiplyDivider {
 public:
  MultiplyDivider(std::uint32_t span, BoxBlurRounding rounding)
      : bias_(roundingBias(span, rounding)) {
    int bits = 0;
    while ((std::uint32_t{1} << bits) < span) ++bits;
    shift_ = 8 + 2 * bits;
    multiplier_ = ((std::uint64_t{1} << shift_) + span - 1) / span;
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(((sum + bias_) * multiplier_) >> shift_);
  }

 private:
  std::uint64_t bias_;
  std::uint64_t multiplier_ = 0;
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

// Writes the means of the running sums to `out`, then moves the box on by
// one element: `enter` comes in, `leave` goes out.
template <typename Lanes, typename Divider>
inline void slide(std::uint32_t* __restrict sums, std::uint8_t* __restrict out,
                  const std::uint8_t* __restrict enter, const std::uint8_t* __restrict leave,
                  Lanes lanes, const Divider& divide) {
  for (std::size_t k = 0; k < lanes; ++k) out[k] = divide(sums[k]);
  for (std::size_t k = 0; k < lanes; ++k) sums[k] = sums[k] + enter[k] - leave[k];
}

template <typename Lanes, typename Divider>
void boxPass(const Line& line, Lanes lanes, int half, BoxBlurEdges edges, const Divider& divide,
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
    slide(sums, line.to + static_cast<std::size_t>(i) * line.toStep,
          entering < count ? element(entering) : afterLast,
          leaving >= 0 ? element(leaving) : beforeFirst, lanes, divide);
  }
}

template <typename Divider>
void blurRounds(std::uint8_t* pixels, int width, int height, std::size_t stride, int half,
                BoxBlurEdges edges, const Divider& divide) {
  // Each round blurs the rows into `packed`, then its columns back into place;
  // the column pass walks whole rows, one running sum per byte of a row.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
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

}  // namespace

void boxBlur(std::uint8_t* pixels, int width, int height, std::size_t stride, int halfWidth,
             BoxBlurEdges edges, BoxBlurRounding rounding) {
  if (pixels == nullptr || width <= 0 || height <= 0 || halfWidth < 1) return;
  if (stride < static_cast<std::size_t>(width) * 4) return;
  const int half = std::min(halfWidth, kBoxBlurMaximumHalfWidth);
  const auto span = static_cast<std::uint32_t>(2 * half + 1);
  if (span <= TableDivider::kWidestSpan) {
    blurRounds(pixels, width, height, stride, half, edges, TableDivider(span, rounding));
  } else {
    blurRounds(pixels, width, height, stride, half, edges, MultiplyDivider(span, rounding));
  }
}

}  // namespace tz
