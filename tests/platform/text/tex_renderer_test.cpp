#include "text/tex_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"

namespace tz {
namespace {

// One renderer (one engine start) for the tests that need no fresh one; it
// ends with the test program's Qt application still alive.
TexRenderer* sharedRenderer = nullptr;

TexRenderer& renderer() { return *sharedRenderer; }

class RendererEnvironment : public testing::Environment {
 public:
  void SetUp() override { sharedRenderer = new TexRenderer; }
  void TearDown() override {
    delete sharedRenderer;
    sharedRenderer = nullptr;
  }
};

const testing::Environment* const rendererEnvironment =
    testing::AddGlobalTestEnvironment(new RendererEnvironment);

const TexImage& imageOf(const TexResult& result) {
  if (const Error* error = std::get_if<Error>(&result)) {
    ADD_FAILURE() << error->localizedDescription();
    static const TexImage none;
    return none;
  }
  return std::get<TexImage>(result);
}

// PNGs of the formulas go to $TEZMO_TEX_SNAPSHOTS when set, to look at.
void keepForViewing(const std::string& name, const Image& image) {
  const char* folder = std::getenv("TEZMO_TEX_SNAPSHOTS");
  if (!folder || !*folder) return;
  std::filesystem::create_directories(folder);
  const auto png = image.pngData();
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The share of pixels that are drawn, and whether each drawn one has the
// colour's hue (premultiplied: red only).
struct Ink {
  double coverage = 0;
  bool onlyRed = true;
};

// A missing picture (a failed typeset, already reported) has no ink.
Ink inkOf(const Image& image) {
  Ink ink;
  if (!image.bitmap()) {
    ADD_FAILURE() << "no picture to look at";
    ink.onlyRed = false;
    return ink;
  }
  const Bitmap& bitmap = *image.bitmap();
  int drawn = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const PixelBGRA p = bitmap.pixel(x, y);
      if (p.a == 0) continue;
      ++drawn;
      if (p.g > 2 || p.b > 2 || p.r + 2 < p.a) ink.onlyRed = false;
    }
  }
  ink.coverage = static_cast<double>(drawn) / (bitmap.width * bitmap.height);
  return ink;
}

TEST(TexRendererTest, TypesetsFormulasWithSizesThatFitTheirShape) {
  const Color red(1, 0, 0);
  auto typeset = [&](const std::string& tex, bool display) {
    return imageOf(renderer().renderAndWait(TexRequest{tex, display, 16, red}));
  };
  const TexImage x = typeset("x", false);
  const TexImage fraction = typeset("\\frac{a}{b}", false);
  const TexImage root = typeset("\\sqrt{x^2+1}", false);
  const TexImage equation =
      typeset("\\begin{equation}E = mc^2 + \\sum_{i=1}^{n} i\\end{equation}", true);
  // Letters outside the math fonts are drawn with the system's fonts.
  const TexImage words = typeset(
      "\\text{Gr\xC3\xB6\xC3\x9F"
      "e} = 5\\,\\text{m}",
      false);

  struct Named {
    const char* name;
    const TexImage* image;
  };
  for (const Named& n : {Named{"x", &x}, Named{"fraction", &fraction}, Named{"root", &root},
                         Named{"equation", &equation}, Named{"words", &words}}) {
    SCOPED_TRACE(n.name);
    ASSERT_TRUE(n.image->image.hasBitmap());
    EXPECT_GT(n.image->width, 0);
    EXPECT_GT(n.image->height(), 0);
    EXPECT_DOUBLE_EQ(n.image->image.scale(), 2);
    EXPECT_NEAR(n.image->image.size().width, n.image->width, 1);
    EXPECT_NEAR(n.image->image.size().height, n.image->height(), 1);
    const Ink ink = inkOf(n.image->image);
    EXPECT_GT(ink.coverage, 0.05);
    EXPECT_TRUE(ink.onlyRed);
    keepForViewing(n.name, n.image->image);
  }
  // A lone x is about an x-height tall and sits on the baseline.
  EXPECT_NEAR(x.ascent, 16 * 0.442, 1.5);
  EXPECT_LT(x.descent, 1);
  // The fraction reaches above and below an x; the root is wider and taller.
  EXPECT_GT(fraction.ascent, x.ascent + 2);
  EXPECT_GT(fraction.descent, 2);
  EXPECT_GT(root.width, 3 * x.width);
  EXPECT_GT(root.height(), x.height());
  // The display equation is far wider than the inline pieces and has limits.
  EXPECT_GT(equation.width, root.width);
  EXPECT_GT(equation.height(), fraction.height());
  EXPECT_GT(words.width, 4 * x.width);
}

TEST(TexRendererTest, SizeAndColourFollowTheRequest) {
  const TexImage small = imageOf(renderer().renderAndWait({"\\frac{a}{b}", false, 16}));
  const TexImage large = imageOf(renderer().renderAndWait({"\\frac{a}{b}", false, 32}));
  EXPECT_NEAR(large.width, 2 * small.width, 0.01);
  EXPECT_NEAR(large.ascent, 2 * small.ascent, 0.01);
  const TexImage blue = imageOf(renderer().renderAndWait({"\\frac{a}{b}", false, 16, {0, 0, 1}}));
  EXPECT_FALSE(inkOf(blue.image).onlyRed);
  EXPECT_NE(blue.image, small.image);
}

TEST(TexRendererTest, RejectedFormulasGiveAnErrorToShowTheSourceFor) {
  struct Case {
    std::string tex;
    int code;
  };
  const std::vector<Case> cases = {
      {"\\frac{a", TexRenderer::typesetFailed},
      {"\\notamacro{x}", TexRenderer::typesetFailed},
      {"x}", TexRenderer::typesetFailed},
      {"\\def\\loop{\\loop}\\loop", TexRenderer::typesetFailed},
      {"\\begin{matrix} a & b", TexRenderer::typesetFailed},
      {std::string(TexRenderer::kMaxTexLength + 1, 'x'), TexRenderer::tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tex.substr(0, 40));
    const TexResult result = renderer().renderAndWait({c.tex, false});
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    const Error& error = std::get<Error>(result);
    EXPECT_EQ(error.domain(), TexRenderer::kErrorDomain);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_FALSE(error.localizedDescription().empty());
  }
}

TEST(TexRendererTest, HostileFormulasEndWithAnImageOrAnError) {
  const std::vector<std::string> inputs = {
      std::string(9999, '{') + "x" + std::string(9999, '}'),
      "x^{" + std::string(1000, 'y') + "}",
      "\\frac{\xFF}{\xC3}",
      "",
  };
  for (const std::string& tex : inputs) {
    const TexResult result = renderer().renderAndWait({tex, true});
    if (const TexImage* image = std::get_if<TexImage>(&result)) {
      ASSERT_TRUE(image->image.hasBitmap());
      EXPECT_NEAR(image->image.size().width, image->width, 1);
      EXPECT_NEAR(image->image.size().height, image->height(), 1);
    } else {
      EXPECT_FALSE(std::get<Error>(result).localizedDescription().empty());
    }
  }
}

TEST(TexRendererTest, RequestsAnswerOnTheMainQueueAndRepeatsHitTheCache) {
  MainQueueTestScope scope;
  TexRenderer fresh;
  const TexRequest request{"\\sqrt{2}", false, 16, Color::black()};
  std::vector<TexResult> results;
  results.reserve(3);
  auto keep = [&](const TexResult& result) { results.push_back(result); };

  fresh.render(request, keep);
  fresh.render(request, keep);  // in flight: typeset once
  fresh.waitUntilIdle();
  EXPECT_TRUE(results.empty());  // only the main queue delivers
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(fresh.statistics(), (TexRenderer::Statistics{1, 0}));

  ASSERT_TRUE(fresh.cachedResult(request).has_value());
  fresh.render(request, keep);
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(fresh.statistics().typesetRuns, 1);
  EXPECT_EQ(fresh.statistics().cacheHits, 2);
  // The same drawing, not a new one.
  EXPECT_EQ(std::get<TexImage>(results[2]).image, std::get<TexImage>(results[0]).image);

  // Another colour is another entry.
  EXPECT_FALSE(fresh.cachedResult({"\\sqrt{2}", false, 16, Color::white()}).has_value());
}

TEST(TexRendererTest, MissingTypesetterIsAnError) {
  MainQueueTestScope scope;
  TexRenderer::Options options;
  options.bundlePath = "/nonexistent/tex-svg.js";
  TexRenderer broken(options);
  std::optional<TexResult> result;
  broken.render({"x"}, [&](const TexResult& r) { result = r; });
  broken.waitUntilIdle();
  MainQueue::shared().runUntilIdle();
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(std::holds_alternative<Error>(*result));
  EXPECT_EQ(std::get<Error>(*result).code(), TexRenderer::engineUnavailable);
}

// The engine costs tens of megabytes: a renderer that is made, asked for
// cached results or given a formula too long to typeset does not load it.
TEST(TexRendererTest, TypesetterLoadsWithTheFirstFormulaToTypeset) {
  MainQueueTestScope scope;
  TexRenderer::Options options;
  options.bundlePath = "/nonexistent/tex-svg.js";  // a failed load counts as loading
  TexRenderer lazy(options);
  lazy.waitUntilIdle();
  EXPECT_FALSE(lazy.typesetterLoaded());

  int answers = 0;
  EXPECT_FALSE(lazy.cachedResult({"x"}).has_value());
  lazy.render({std::string(TexRenderer::kMaxTexLength + 1, 'x')},
              [&](const TexResult&) { ++answers; });
  lazy.waitUntilIdle();
  EXPECT_FALSE(lazy.typesetterLoaded());

  lazy.render({"x"}, [&](const TexResult&) { ++answers; });
  lazy.waitUntilIdle();
  EXPECT_TRUE(lazy.typesetterLoaded());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(answers, 2);
}

}  // namespace
}  // namespace tz
