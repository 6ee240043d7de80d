/*
 * Snapshot tests for the song match screen that check pixels and layout. Each test calls the
 * fixture's show, renders a snapshot, then finds nodes in the view graph and counts pixels near a
 * colour inside their frames. The artwork test runs once per interface style and clears the root
 * view between runs. The playing test goes through tap, answerLookup and a reported playing status
 * before it looks for the pause symbol.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/text_measurer.h"
#include "song_match_fixture.h"
#include "uikit/system_colors.h"

namespace tz::testing {
namespace {

// Coordinates are in points and are multiplied by the image scale, then truncated to whole pixels.
Color pixel(const Image& image, double x, double y) {
  return image.bitmap()->color(static_cast<int>(x * image.scale()),
                               static_cast<int>(y * image.scale()));
}

// Sampling steps half a point in each direction. At scale 2, that visits each pixel in rect once,
// so a 60 by 60 frame gives up to 14400 samples. A sample matches when every channel is within
// tolerance of the target.
int countNear(const Image& image, const Rect& rect, const Color& color, double tolerance) {
  int n = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      const Color c = pixel(image, x, y);
      if (std::abs(c.red() - color.red()) <= tolerance &&
          std::abs(c.green() - color.green()) <= tolerance &&
          std::abs(c.blue() - color.blue()) <= tolerance) {
        ++n;
      }
    }
  }
  return n;
}

class SongMatchSnapshotTest : public SongMatchScreenTest {};

TEST_F(SongMatchSnapshotTest, TheSongOverItsArtwork) {
  // Each entry pairs a style with the suffix used in the snapshot name and in failure messages.
  const std::pair<UIUserInterfaceStyle, const char*> looks[] = {
      {UIUserInterfaceStyle::light, "light"}, {UIUserInterfaceStyle::dark, "dark"}};
  for (const auto& [style, name] : looks) {
    show(item(), style);
    const Image image = snapshot(std::string("song_match_") + name + ".png");

    // The cover shows at the top, darkened more and more towards the bottom.
    const Color top = pixel(image, 195, 120);
    EXPECT_GT(top.red(), 0.5) << name << ": the orange top of the cover";
    // The orange top must have red well above blue, as makeCoverPNG draws it, so a plain light
    // area would not pass.
    EXPECT_GT(top.red(), top.blue() + 0.2) << name;
    const Color bottom = pixel(image, 195, 830);
    // A channel sum below 0.4 means the dark overlay covers the bottom of the screen.
    EXPECT_LT(bottom.red() + bottom.green() + bottom.blue(), 0.4) << name << ": dark at the bottom";

    const ui::Node* title = ui::findText(controller_->graph(), "Blue Hour");
    ASSERT_NE(title, nullptr);
    EXPECT_LT(title->frame.minX(), 40) << "leading";
    EXPECT_LT(title->frame.height(), 50) << "one line";
    EXPECT_GT(countNear(image, title->frame, Color::white(), 0.1), 150) << name;
    const ui::Node* play = node(ScanSongMatchView::kPlayIdentifier);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->frame.size, (Size{60, 60}));
    // 390 - 25 - 61 = 304, so the button must start within about 86 points of the right edge.
    EXPECT_GT(play->frame.minX(), 390 - 25 - 61) << "at the trailing edge";
    // The pink is resolved for the same style as the screen, because it differs between light and
    // dark.
    const Color pink = systemPinkColor().resolved(
        style == UIUserInterfaceStyle::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
    EXPECT_GT(countNear(image, play->frame, pink, 0.08), 1500) << "the pink round button";
    EXPECT_GT(countNear(image, play->frame, Color::white(), 0.1), 100) << "its white play symbol";
    const ui::Node* open = node(ScanSongMatchView::kOpenIdentifier);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->frame.size, (Size{125, 40}));
    EXPECT_NEAR(open->frame.midX(), 195, 1);
    for (const char* button :
         {ScanSongMatchView::kCloseIdentifier, ScanSongMatchView::kShareIdentifier}) {
      const ui::Node* bar = node(button);
      ASSERT_NE(bar, nullptr);
      EXPECT_GT(countNear(image, bar->frame, Color::white(), 0.1), 40) << button;
    }
    // The screen is replaced with an empty view and settled, so the next style is shown on a clean
    // root.
    controller_->setRootView(ui::EmptyView());
    settle();
  }
}

// A title of 60 characters takes its two lines and shrinks, down to half its
// size, before anything of it is cut; it stays beside the play button.
TEST_F(SongMatchSnapshotTest, ALongTitleShrinksIntoItsTwoLines) {
  SongMediaItem match = item();
  match.title = "A Remarkably Long Song Title That Keeps Going Past Its Rooms";
  // This check makes sure the title really has 60 characters before the test measures anything.
  ASSERT_EQ(match.title->size(), 60u);
  show(match);
  const Image image = snapshot("song_match_long_title.png");
  const ui::Node* title = ui::findText(controller_->graph(), *match.title);
  ASSERT_NE(title, nullptr);
  EXPECT_LT(ui::contentOf<ui::TextContent>(*title).textScale, 0.95);
  EXPECT_GE(ui::contentOf<ui::TextContent>(*title).textScale, 0.5);
  // The line height is measured for a heavy system font at 32 points times the applied scale. For
  // example, a scale of 0.7 measures at 22.4 points.
  const double line =
      textMeasurer()
          ->metrics(Font::systemFont(32 * ui::contentOf<ui::TextContent>(*title).textScale,
                                     FontWeight::heavy))
          .lineHeight();
  // A height above one and a half lines but no more than two lines plus one point means exactly
  // two lines.
  EXPECT_GT(title->frame.height(), line * 1.5) << "two lines";
  EXPECT_LE(title->frame.height(), line * 2 + 1);
  const ui::Node* play = node(ScanSongMatchView::kPlayIdentifier);
  ASSERT_NE(play, nullptr);
  // The title must end at least 20 points before the play button.
  EXPECT_LE(title->frame.maxX(), play->frame.minX() - 20);
  // Both lines are drawn, in white.
  const Rect frame = title->frame;
  // The frame is split into upper and lower halves, so a title drawn on only one line fails one of
  // the two counts.
  const Rect upper(frame.minX(), frame.minY(), frame.width(), frame.height() / 2);
  const Rect lower(frame.minX(), frame.midY(), frame.width(), frame.height() / 2);
  EXPECT_GT(countNear(image, upper, Color::white(), 0.1), 300);
  EXPECT_GT(countNear(image, lower, Color::white(), 0.1), 300);
  // The artist, short, keeps its size.
  const ui::Node* artist = ui::findText(controller_->graph(), "The Lanterns");
  ASSERT_NE(artist, nullptr);
  EXPECT_EQ(ui::contentOf<ui::TextContent>(*artist).textScale, 1);
}

TEST_F(SongMatchSnapshotTest, PlayingShowsPause) {
  show(item());
  // The tap starts a lookup that the fixture holds, and answerLookup then gives it the song file.
  // Only after that can the back-end's playing report reach the screen.
  tap(ScanSongMatchView::kPlayIdentifier);
  answerLookup();
  backend->report(MusicPlaybackStatus::playing);
  settle();
  const Image image = snapshot("song_match_playing.png");
  EXPECT_TRUE(showsImage("pause.fill"));
  const ui::Node* play = node(ScanSongMatchView::kPlayIdentifier);
  ASSERT_NE(play, nullptr);
  EXPECT_GT(countNear(image, play->frame, Color::white(), 0.1), 100);
}

}  // namespace
}  // namespace tz::testing
