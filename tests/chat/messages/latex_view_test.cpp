/*
 * Tests how text with TeX formulas is split into lines and views while the typesetter works. A
 * formula shows its source until it is typeset. After that, an inline formula becomes an image in
 * its text line and a display formula gets its own centred node. Formulas still to be typeset come
 * back in a pending list; tests run them on the renderer and settle the main queue to deliver the
 * results, and a second pass then finds them cached. A single renderer is shared through a global
 * test environment and has its cache cleared before each test; snapshot tests check homework
 * answers in both schemes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/messages/latex_text_view.h"
#include "chat/messages/message_view.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "uikit/label.h"

namespace tz::testing {
namespace {

// One typesetter for the whole file; it ends before the Qt application does.
TexRenderer* sharedRenderer = nullptr;

// Creates the shared renderer before any test and deletes it after all of them, inside
// RUN_ALL_TESTS, while the Qt application in main still exists.
class RendererEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { sharedRenderer = new TexRenderer; }
  void TearDown() override {
    delete sharedRenderer;
    sharedRenderer = nullptr;
  }
};

// The call runs during static initialisation, before main starts the tests; gtest takes ownership
// of the environment.
const ::testing::Environment* const rendererEnvironment =
    ::testing::AddGlobalTestEnvironment(new RendererEnvironment);

class LatexViewTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Cleared so each test typesets from scratch, and cached results or failures from earlier
    // tests cannot hide requests.
    renderer().clearCache();
  }
  static TexRenderer& renderer() { return *sharedRenderer; }

  std::vector<LatexLine> lines(const std::string& text, std::vector<TexRequest>& pending) {
    // Each formula with no cached result is appended to pending and keeps its source in the
    // returned lines; callers clear pending between passes.
    return latexLines(segmentTex(text), Font::systemFont(16), Color::black(), 1, renderer(),
                      pending);
  }
  // Typesets what is pending and delivers the results.
  void typeset(const std::vector<TexRequest>& pending) {
    // Each request is typeset synchronously; settle then runs the queued deliveries on the main
    // queue.
    for (const TexRequest& request : pending) renderer().renderAndWait(request);
    settle();
  }
};

TEST_F(LatexViewTest, SourceIsShownUntilTheFormulaIsTypeset) {
  const std::string text = "Since $\\sqrt{x^2+1}$ grows,\n$$\\frac{a}{b}$$\nholds.";
  std::vector<TexRequest> pending;
  std::vector<LatexLine> before = lines(text, pending);
  // Three lines: the text with its inline formula, the display formula alone, and the closing
  // text.
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[0].text.string(), "Since $\\sqrt{x^2+1}$ grows,");
  EXPECT_TRUE(before[1].display);
  EXPECT_FALSE(before[1].formula);
  EXPECT_EQ(before[1].text.string(), "$$\\frac{a}{b}$$");
  EXPECT_EQ(before[2].text.string(), "holds.");
  // Requests follow source order: the inline root first, then the display fraction.
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_FALSE(pending[0].display);
  EXPECT_TRUE(pending[1].display);

  typeset(pending);
  pending.clear();
  const std::vector<LatexLine> after = lines(text, pending);
  EXPECT_TRUE(pending.empty());
  ASSERT_EQ(after.size(), 3u);
  // Once typeset, the inline formula becomes one attachment character; "Since " is 6 characters,
  // so the attachment sits at index 6.
  EXPECT_EQ(after[0].text.string(),
            std::string("Since ") + AttributedString::kAttachmentCharacter + " grows,");
  // The inline image stands on the baseline: its descent below it.
  const TextAttributes image = after[0].text.attributesAt(6);
  ASSERT_TRUE(image.attachment);
  EXPECT_LT(image.attachment->baselineOffset, 0);
  EXPECT_GT(image.attachment->size.height, 16);  // a root reaches above the letters
  EXPECT_LT(image.attachment->size.height, 40);
  ASSERT_TRUE(after[1].formula);
  // A display fraction is taller than a line and narrower than the row.
  EXPECT_GT(after[1].formula->height(), 24);
  EXPECT_LT(after[1].formula->width, 60);
}

TEST_F(LatexViewTest, FormulasThatCannotBeTypesetKeepTheirSource) {
  const std::vector<std::string> texts = {"$\\frac{a$", "$$\\undefinedmacro{x}$$",
                                          std::string("$x\xff$")};
  for (const std::string& text : texts) {
    std::vector<TexRequest> pending;
    lines(text, pending);
    typeset(pending);
    pending.clear();
    const std::vector<LatexLine> after = lines(text, pending);
    EXPECT_TRUE(pending.empty()) << text;  // the failure is cached too
    ASSERT_EQ(after.size(), 1u) << text;
    // A failed display formula keeps its whole source and has no formula. A failed inline formula
    // keeps its source in the text, except that invalid bytes are replaced.
    if (after[0].display) {
      EXPECT_FALSE(after[0].formula) << text;
      EXPECT_EQ(after[0].text.string(), text) << text;
    } else if (text.find('\xff') == std::string::npos) {
      EXPECT_EQ(after[0].text.string(), text);
    } else {
      // Malformed bytes are replaced, but something is shown.
      EXPECT_FALSE(after[0].text.string().empty());
    }
  }
}

TEST_F(LatexViewTest, ViewAsksForEachFormulaOnceAndShowsItWhenReady) {
  const std::string text =
      "Let $x$ and $x$ be equal.\n\\begin{equation}E = mc^2\\end{equation}\nDone.";
  const int before = renderer().statistics().typesetRuns;
  // The renderer reaches the view through the environment; until it finishes, the equation's
  // source is on screen.
  ui::ViewGraph graph(ui::View(LatexTextView{text, Font::systemFont(16), labelColor(), 1})
                          .environment<TexRendererKey>(&renderer()),
                      {390, 400}, {});
  EXPECT_NE(findTextContaining(graph, "\\begin{equation}"), nullptr);
  renderer().waitUntilIdle();
  settle();
  graph.update();  // a rebuild asks for nothing again
  renderer().waitUntilIdle();
  settle();
  // "x" once, the equation once.
  EXPECT_EQ(renderer().statistics().typesetRuns - before, 2);
  EXPECT_EQ(findTextContaining(graph, "\\begin{equation}"), nullptr);
  EXPECT_EQ(findTextContaining(graph, "$x$"), nullptr);
  const ui::Node* display = ui::findIdentifier(graph, "tex-display-formula");
  ASSERT_NE(display, nullptr);
  // The display formula is centred on its own line between the texts.
  EXPECT_NEAR(display->frame.midX(), 195, 1);
  EXPECT_GT(display->frame.minY(), findTextContaining(graph, "Let")->frame.maxY());
  EXPECT_LT(display->frame.maxY(), findTextContaining(graph, "Done.")->frame.minY());
}

// A homework answer without formulas leaves the typesetter, tens of
// megabytes of JavaScript engine, unloaded.
TEST_F(LatexViewTest, AnswerWithoutFormulasLoadsNoTypesetter) {
  // A renderer of its own, so typesetterLoaded reflects only this answer and not earlier use of
  // the shared renderer.
  TexRenderer own;
  Message answer = makeMessage(Message::Role::model,
                               "# Sums\n\n**Four** is the answer.\n\n- two\n\n`2 + 2 = 4`");
  ui::ViewGraph graph(
      ui::View(MessageView{answer, Chat::Source::scan(ScanMode::homework), true, {}})
          .environment<TexRendererKey>(&own),
      {390, 420}, {});
  graph.update();
  own.waitUntilIdle();
  settle();
  EXPECT_NE(findTextContaining(graph, "Four"), nullptr);
  EXPECT_FALSE(own.typesetterLoaded());
}

class HomeworkSnapshotTest : public LatexViewTest,
                             public ::testing::WithParamInterface<ui::ColorScheme> {};

TEST_P(HomeworkSnapshotTest, HomeworkAnswerWithFormulas) {
  const ui::ColorScheme scheme = GetParam();
  Message answer = makeMessage(Message::Role::model,
                               "The roots of $ax^2 + bx + c = 0$ are\n"
                               "$$x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$$\n"
                               "With $a = 1$, $b = -3$ and $c = 2$ this gives $x = 1$ or $x = 2$.\n"
                               "\\begin{equation}\\int_0^1 x^2\\,dx = \\frac{1}{3}\\end{equation}");
  // An opaque background in the scheme's base colour lies under the message, so the snapshot and
  // the label-colour samples are taken against it.
  ui::View screen =
      ui::ZStack({ui::View(scheme == ui::ColorScheme::dark ? Color::black() : Color::white()),
                  ui::View(MessageView{answer, Chat::Source::scan(ScanMode::homework), true, {}})});
  ui::ViewGraph graph(screen.environment<TexRendererKey>(&renderer()), {390, 420}, {});
  graph.setColorScheme(scheme);
  graph.update();
  renderer().waitUntilIdle();
  settle();
  renderer().waitUntilIdle();
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image,
       std::string("homework_") + (scheme == ui::ColorScheme::dark ? "dark" : "light") + ".png");
  EXPECT_EQ(findTextContaining(graph, "\\frac"), nullptr);
  const auto formulas = ui::findAllNodes(graph, [](const ui::Node& node) {
    return node.accessibilityIdentifier == "tex-display-formula";
  });
  // Two display formulas, the $$ block and the equation environment; the inline formulas stay
  // within their text lines.
  ASSERT_EQ(formulas.size(), 2u);
  // Formulas are drawn in the label colour.
  const Color label = scheme == ui::ColorScheme::dark ? Color::white() : Color::black();
  int inked = 0;
  const Rect frame = formulas[0]->frame;
  // Half-point steps at 2x scale visit each pixel of the first formula's frame; more than 100
  // pixels within 0.1 of the label colour show the formula was tinted for the scheme.
  for (double y = frame.minY(); y < frame.maxY(); y += 0.5)
    for (double x = frame.minX(); x < frame.maxX(); x += 0.5)
      if (colorNear(colorAt(image, x, y), label, 0.1)) ++inked;
  EXPECT_GT(inked, 100);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HomeworkSnapshotTest,
                         ::testing::Values(ui::ColorScheme::light, ui::ColorScheme::dark));

}  // namespace
}  // namespace tz::testing
