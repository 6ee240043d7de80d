#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/bitmap_context.h"
#include "graphics/detail/qt_bridge.h"
#include "graphics/font_families.h"
#include "graphics/text_layout.h"

namespace tz {
namespace {

// The window's fonts: Inter for the interface, DejaVu Sans Mono for code.
class TextScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fontFamilies();
    setFontFamilies(FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}});
  }
  void TearDown() override { setFontFamilies(previous_); }

 private:
  FontFamilies previous_;
};

// The width of an answer's text in the phone-sized window.
constexpr double kBubbleWidth = 324;
constexpr int kMargin = 10;

TextAttributes body(double size = 17) {
  TextAttributes attributes;
  attributes.font = Font::systemFont(size);
  attributes.foregroundColor = Color::black();
  return attributes;
}

// The layout drawn into a bitmap kMargin points in from its left and top edges.
std::unique_ptr<BitmapContext> drawn(const TextLayout& layout) {
  auto context = BitmapContext::create(static_cast<int>(layout.options().width) + 2 * kMargin,
                                       static_cast<int>(layout.size().height) + 2 * kMargin);
  context->drawTextLayout(layout, {kMargin, kMargin});
  return context;
}

// The leftmost and rightmost columns with ink in rows [top, bottom), else {-1, -1}.
std::pair<int, int> inkColumns(const BitmapContext& context, int top, int bottom) {
  int left = -1;
  int right = -1;
  for (int y = std::max(0, top); y < std::min(bottom, context.height()); ++y) {
    const std::uint8_t* row = context.data() + static_cast<std::size_t>(y) * context.bytesPerRow();
    for (int x = 0; x < context.width(); ++x) {
      if (row[x * 4 + 3] < 128) continue;
      if (left < 0 || x < left) left = x;
      right = std::max(right, x);
    }
  }
  return {left, right};
}

// Whether a glyph run's font is a font file: the stand-in Qt draws boxes
// with, when no font has a character, has no tables.
bool isFontFile(const QRawFont& font) {
  return font.isValid() && !font.fontTable("cmap").isEmpty();
}

// A right-to-left paragraph takes the whole width and its lines end at the
// right edge, the last short one too; a paragraph takes the direction of its
// first strong letter. The lines are drawn where the layout measured them.
TEST_F(TextScriptsTest, RightToLeftParagraphsUseTheWholeWidthAndAlignRight) {
  struct Case {
    const char* name;
    std::string text;
    bool rightToLeft;
  };
  const std::vector<Case> cases = {
      {"Arabic",
       "هذا نص عربي طويل لاختبار التفاف الأسطر في فقاعة الإجابة، ويجب أن يستخدم العرض الكامل "
       "للفقاعة وأن تكون محاذاة الأسطر إلى اليمين كما يفعل أي نص مكتوب من اليمين إلى اليسار تماما.",
       true},
      {"Hebrew",
       "זוהי פסקה בעברית שנועדה לבדוק את גלישת השורות בבועת התשובה, והשורה האחרונה צריכה להיות "
       "מיושרת לימין כמו בכל טקסט שנכתב מימין לשמאל.",
       true},
      {"Arabic with Latin words",
       "يستخدم البرنامج مكتبة Qt لرسم النص ومكتبة HarfBuzz لتشكيل الحروف، ثم يعرض الأسطر داخل "
       "فقاعة الإجابة من اليمين إلى اليسار.",
       true},
      {"Hebrew after digits and signs",
       "2024: השנה שבה נכתבה הפסקה הזאת, והמספר בתחילתה אינו משנה את כיוון הפסקה כולה, שנשארת "
       "מימין לשמאל.",
       true},
      {"Latin with Arabic words",
       "The greeting مرحبا بكم means welcome, and the paragraph reads from left to right because "
       "its first letter is Latin.",
       false},
  };
  for (const Case& c : cases) {
    TextLayoutOptions options;
    options.width = kBubbleWidth;
    const TextLayout layout(AttributedString(c.text, body()), options);
    const auto& lines = layout.lines();
    ASSERT_GE(lines.size(), 2u) << c.name;
    // Lines are filled as far as the next word allows, not cut short.
    EXPECT_GT(layout.size().width, kBubbleWidth * 0.8) << c.name;
    const auto context = drawn(layout);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Rect& frame = lines[i].frame;
      if (c.rightToLeft) {
        EXPECT_NEAR(frame.maxX(), kBubbleWidth, 0.5) << c.name << ", line " << i;
      } else {
        EXPECT_NEAR(frame.minX(), 0, 0.5) << c.name << ", line " << i;
      }
      // The ink of the line's letters lies across its measured frame.
      const auto [left, right] = inkColumns(*context, kMargin + static_cast<int>(frame.minY()) + 1,
                                            kMargin + static_cast<int>(frame.maxY()) - 1);
      ASSERT_GE(left, 0) << c.name << ", line " << i;
      EXPECT_NEAR(left, kMargin + frame.minX(), 3) << c.name << ", line " << i;
      EXPECT_NEAR(right, kMargin + frame.maxX(), 3) << c.name << ", line " << i;
    }
    if (c.rightToLeft) {
      EXPECT_GT(lines.back().frame.minX(), 0.5) << c.name << ": the last line is short";
    }
  }
}

// A text laid out again at the width it measured keeps its lines: a view
// sized to its text is drawn with the lines it was sized with. Letters whose
// marks reach past their advance ("ử", "ự") end some of these lines.
TEST_F(TextScriptsTest, AtItsOwnWidthATextKeepsItsLines) {
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"Vietnamese", "Vietnamese: Xin chào, đây là một câu thử nghiệm: ằẫệỗự."},
      {"Vietnamese, marks apart",
       "Vietnamese: Xin cha\u0300o, \u0111a\u0302y la\u0300 mo\u0302\u0323t ca\u0302u "
       "thu\u031b\u0309 nghie\u0302\u0323m."},
      {"Vietnamese, two paragraphs", "Một câu thử\nnghiệm: ằẫệỗự, rồi một câu thử nữa."},
      {"English", "The quick brown fox jumps over the lazy dog, then naps in the warm sun."},
      {"Arabic", "هذا نص عربي طويل لاختبار التفاف الأسطر في فقاعة الإجابة بعرض محدد."},
  };
  for (const auto& [name, text] : texts) {
    for (double width = 60; width <= 340; width += 1) {
      TextLayoutOptions options;
      options.width = width;
      const AttributedString string(text, body(16));
      const TextLayout wide(string, options);
      options.width = wide.size().width;
      const TextLayout own(string, options);
      std::vector<std::size_t> wideEnds, ownEnds;
      for (const TextLine& line : wide.lines()) wideEnds.push_back(line.end);
      for (const TextLine& line : own.lines()) ownEnds.push_back(line.end);
      ASSERT_EQ(ownEnds, wideEnds) << name << " at " << width << ", again at " << wide.size().width;
    }
  }
}

// A sentence in the script of each translation language, and emoji, drawn
// with glyphs of the fonts the layout picked: no character falls to the
// missing-glyph box.
TEST_F(TextScriptsTest, EveryTranslationScriptHasRealGlyphs) {
  const std::vector<std::pair<const char*, std::string>> sentences = {
      {"Arabic", "العربية لغة جميلة"},
      {"Bengali", "এটি একটি বাংলা বাক্য।"},
      {"Cyrillic", "Это русское предложение. Це українське речення."},
      {"Chinese, simplified", "这是一个简体中文句子。"},
      {"Chinese, traditional", "這是一個繁體中文句子。"},
      {"Greek", "Αυτή είναι μια ελληνική πρόταση."},
      {"Devanagari", "यह एक हिंदी वाक्य है।"},
      {"Japanese", "これは日本語の文です。カタカナも。"},
      {"Kannada", "ಇದು ಕನ್ನಡ ವಾಕ್ಯವಾಗಿದೆ."},
      {"Korean", "이것은 한국어 문장입니다."},
      {"Latin", "Đây là một câu tiếng Việt. Žluťoučký kůň, Türkçe, Łódź."},
      {"Thai", "นี่คือประโยคภาษาไทย"},
      {"Hebrew", "זה משפט בעברית."},
      {"emoji", "😀🎉👍"},
  };
  for (const auto& [script, sentence] : sentences) {
    const TextLayout layout(AttributedString(sentence, body()));
    int missing = 0;
    std::string fonts;
    for (const QGlyphRun& run : detail::glyphRunsOf(layout)) {
      const auto glyphs = run.glyphIndexes();
      if (!isFontFile(run.rawFont())) {
        missing += static_cast<int>(glyphs.size());
        continue;
      }
      fonts += " " + run.rawFont().familyName().toStdString() + ";";
      missing += static_cast<int>(std::count(glyphs.begin(), glyphs.end(), 0u));
    }
    EXPECT_EQ(missing, 0) << script << " (fonts:" << fonts << ")";
  }
}

// Colour emoji keep their colours: each is drawn with the colour emoji
// font, not the black-and-white drawing a desktop sans font has of some.
TEST_F(TextScriptsTest, EmojiDrawInColour) {
  for (const char* emoji : {"😀", "🎉", "👍"}) {
    const TextLayout layout(AttributedString(emoji, body(40)));
    auto context = BitmapContext::create(static_cast<int>(layout.size().width) + 2 * kMargin,
                                         static_cast<int>(layout.size().height) + 2 * kMargin);
    context->drawTextLayout(layout, {kMargin, kMargin});
    int coloured = 0;
    for (int y = 0; y < context->height(); ++y) {
      for (int x = 0; x < context->width(); ++x) {
        const std::uint8_t* p =
            context->data() + static_cast<std::size_t>(y) * context->bytesPerRow() + x * 4;
        if (p[3] < 200) continue;
        const int high = std::max({p[0], p[1], p[2]});
        const int low = std::min({p[0], p[1], p[2]});
        if (high > 80 && high - low > high / 2) ++coloured;
      }
    }
    EXPECT_GT(coloured, 100) << emoji;
  }
}

}  // namespace
}  // namespace tz
