/*
 * Tests the song match screen through the SongMatchScreenTest fixture. The play button is checked
 * for its music access check, one-time lookup, loading state, pause and resume, and pausing when
 * the screen goes away. Other tests check the alerts for refused access, failed playback and links
 * no program opens, and that open, share and close reach their services and analytics. The rest
 * check the weight of the bar button symbols, a song with no names or id, where file artwork sits,
 * and how the title row is laid out.
 */
#include "scan/song_view/scan_song_match_view.h"

#include <gtest/gtest.h>

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "graphics/text_measurer.h"
#include "media/media_error.h"
#include "song_match_fixture.h"
#include "swiftui/inspection.h"

namespace tz::testing {
namespace {

bool has(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

TEST_F(SongMatchScreenTest, PlayLooksTheSongUpOnceThenPausesAndResumesThePlayer) {
  show(item());
  const auto texts = ui::visibleTexts(controller_->graph());
  EXPECT_TRUE(has(texts, "Blue Hour"));
  EXPECT_TRUE(has(texts, "The Lanterns"));
  EXPECT_TRUE(has(texts, "OPEN"));
  EXPECT_TRUE(showsImage("play.fill"));

  // The first press asks for music access and starts the lookup; until the lookup answers, the
  // button shows progress instead of its play icon.
  tap(ScanSongMatchView::kPlayIdentifier);
  EXPECT_EQ(lookups, (std::vector<std::string>{"7"}));
  EXPECT_EQ(center->promptCount(PermissionKind::musicLibrary), 1);
  EXPECT_TRUE(showsProgress()) << "loading";
  EXPECT_FALSE(showsImage("play.fill"));
  tap(ScanSongMatchView::kPlayIdentifier);
  EXPECT_EQ(lookups.size(), 1u) << "a press while loading starts nothing";

  // Answering the lookup stops the backend, loads the file and plays, but progress stays until the
  // backend reports playing.
  answerLookup();
  EXPECT_EQ(backend->calls(), (std::vector<std::string>{"stop", "load blue-hour.wav", "play"}));
  EXPECT_TRUE(showsProgress()) << "until the first play has answered";
  backend->report(MusicPlaybackStatus::playing);
  settle();
  EXPECT_FALSE(showsProgress());
  EXPECT_TRUE(showsImage("pause.fill"));
  EXPECT_EQ(loggedNames(),
            (std::vector<std::string>{"Music Permision", "Song Match Playback Start"}));

  // Once playing, a press pauses, and the icon changes when the backend reports the paused status.
  tap(ScanSongMatchView::kPlayIdentifier);
  EXPECT_EQ(backend->calls().back(), "pause");
  backend->report(MusicPlaybackStatus::paused);
  settle();
  EXPECT_TRUE(showsImage("play.fill"));

  tap(ScanSongMatchView::kPlayIdentifier);
  EXPECT_EQ(backend->calls().back(), "play") << "resumed";
  EXPECT_EQ(lookups.size(), 1u) << "no second lookup";
  backend->report(MusicPlaybackStatus::playing);
  settle();
  EXPECT_EQ(loggedNames().size(), 2u) << "a resume logs nothing";

  // Replacing the root view removes the screen, which pauses playback.
  controller_->setRootView(ui::EmptyView());
  settle();
  EXPECT_EQ(backend->calls().back(), "pause") << "leaving the screen pauses";
}

TEST_F(SongMatchScreenTest, RefusedMusicAccessShowsTheNoAccessAlert) {
  // With music access denied, play presents the alert and never looks the song up.
  center->setStatus(PermissionKind::musicLibrary, PermissionStatus::denied);
  show(item());
  tap(ScanSongMatchView::kPlayIdentifier);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, "No Access");
  EXPECT_EQ(alerts[0]->message(), "Please allow access to Media Library");
  EXPECT_TRUE(lookups.empty());
  EXPECT_TRUE(showsImage("play.fill"));
}

// Without a sound output the player refuses; the press says why and the
// button keeps its play icon. A link that no program opens says so too.
TEST_F(SongMatchScreenTest, APlayThatCannotStartAndALinkNothingOpensSaySo) {
  show(item());
  tap(ScanSongMatchView::kPlayIdentifier);
  answerLookup();
  // The alert puts the backend error's description on the line after a fixed first line.
  backend->fail(MediaError::make(MediaError::noDevice, "No sound output device was found."));
  settle();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->alertTitle(), "Oops...");
  EXPECT_EQ(alerts[0]->message(),
            "The song could not be played.\nNo sound output device was found.");
  EXPECT_FALSE(showsProgress());
  EXPECT_TRUE(showsImage("play.fill"));
  EXPECT_FALSE(showsImage("pause.fill"));

  // With links opening, the open button adds no alert; with linksOpen false the same press alerts
  // with the link, while both presses still reach the opener.
  tap(ScanSongMatchView::kOpenIdentifier);
  EXPECT_EQ(alerts.size(), 1u) << "an opened link shows nothing";
  linksOpen = false;
  tap(ScanSongMatchView::kOpenIdentifier);
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1]->alertTitle(), "Oops...");
  EXPECT_EQ(alerts[1]->message(),
            "No program here could open this link:\nhttps://example.com/blue-hour");
}

TEST_F(SongMatchScreenTest, OpenShareAndCloseReachTheirServices) {
  show(item());
  tap(ScanSongMatchView::kOpenIdentifier);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/blue-hour"}));

  tap(ScanSongMatchView::kShareIdentifier);
  ASSERT_EQ(shared,
            (std::vector<std::string>{"Blue Hour - The Lanterns - https://example.com/blue-hour"}));
  // Cancelled with no destination; only the completed share is logged, with its destination as a
  // parameter.
  shareCompletion(false, std::nullopt);
  tap(ScanSongMatchView::kShareIdentifier);
  shareCompletion(true, "copy");
  const auto events = analytics->events();
  ASSERT_EQ(events.size(), 2u) << "the cancelled sheet logs nothing";
  EXPECT_EQ(events[0].asPlain()->name, "Song Match URL Opened");
  EXPECT_EQ(events[1].asPlain()->name, "Song Match Shared");
  EXPECT_EQ(events[1].asPlain()->params.at("Destination"), "copy");

  tap(ScanSongMatchView::kCloseIdentifier);
  EXPECT_EQ(closes, 1);
}

// The close and share buttons draw their circle symbols at the black weight:
// the white glyph covers clearly more than at the regular weight.
TEST_F(SongMatchScreenTest, BarButtonSymbolsAreBlack) {
  show(item());
  // Sums every fourth byte from index 3, the alpha of each 4-byte pixel, as a fraction of 255, to
  // measure how much the glyph covers.
  auto ink = [](const Image& image) {
    double sum = 0;
    const auto& bytes = image.bitmap()->bytes;
    for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i] / 255.0;
    return sum;
  };
  const std::pair<const char*, const char*> buttons[] = {
      {ScanSongMatchView::kCloseIdentifier, "xmark.circle.fill"},
      {ScanSongMatchView::kShareIdentifier, "square.and.arrow.up.circle.fill"}};
  for (const auto& [identifier, symbol] : buttons) {
    SCOPED_TRACE(symbol);
    const ui::Node* button = ui::findIdentifier(controller_->graph(), identifier);
    ASSERT_NE(button, nullptr);
    // Depth-first walk below the button until the first node that carries an image.
    std::vector<const ui::Node*> pending{button};
    std::optional<Image> shown;
    while (!pending.empty() && !shown) {
      const ui::Node* node = pending.back();
      pending.pop_back();
      const auto* image = node->contentAs<ui::ImageContent>();
      if (image && image->image) shown = image->image;
      for (const auto& child : node->children) pending.push_back(child.get());
    }
    ASSERT_TRUE(shown.has_value());
    // The same symbol drawn at the regular weight, at the shown size and scale, for comparison;
    // the shown glyph must cover more than 10% more.
    const Image regular =
        renderIcon(*symbolImage(symbol), shown->size(), shown->scale(),
                   IconPalette(Color::white(), Color::white(0.25).withAlphaComponent(0.5)));
    EXPECT_GT(ink(*shown), ink(regular) * 1.1);
  }
}

TEST_F(SongMatchScreenTest, ASongWithoutNamesOrIdShowsUnknownAndPlayOpensItsLink) {
  SongMediaItem bare;
  bare.webURL = "https://example.com/song";
  show(bare);
  const auto texts = ui::visibleTexts(controller_->graph());
  // The missing title and the missing artist each show Unknown.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unknown"), 2);
  EXPECT_EQ(node(ScanSongMatchView::kArtworkIdentifier), nullptr) << "no artwork, no image";
  // Without an id there is nothing to look up, so play opens the web link instead.
  tap(ScanSongMatchView::kPlayIdentifier);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/song"}));
  EXPECT_TRUE(lookups.empty());
}

TEST_F(SongMatchScreenTest, ArtworkFromAFileFillsTheScreenAndOtherLinksAreNotFetched) {
  show(item());
  const ui::Node* artwork = node(ScanSongMatchView::kArtworkIdentifier);
  ASSERT_NE(artwork, nullptr);
  // Artwork from a file spans at least 390 points and starts at the top edge.
  EXPECT_GE(artwork->frame.width(), 390);
  EXPECT_LT(artwork->frame.minY(), 1) << "under the status bar";

  SongMediaItem remote = item();
  // A remote artwork link is not fetched, so the screen shows no artwork node.
  remote.artworkURL = "https://example.com/cover.png";
  // The previous screen is torn down before the next one is shown.
  controller_->setRootView(ui::EmptyView());
  settle();
  show(remote);
  EXPECT_EQ(node(ScanSongMatchView::kArtworkIdentifier), nullptr);
}

TEST_F(SongMatchScreenTest, NamesShareTheRowWithAFullSizePlayButton) {
  const std::pair<const char*, int> cases[] = {
      {"Blue Hour", 1}, {"Harbour Lights Over The Sleeping City Tonight Again And Again", 2}};
  for (const auto& [title, lines] : cases) {
    SongMediaItem named = item();
    named.title = title;
    show(named);
    const ui::Node* play = node(ScanSongMatchView::kPlayIdentifier);
    ASSERT_NE(play, nullptr);
    // The play button stays 60 by 60 whatever the title's length, and the title ends at least 20
    // points before it.
    EXPECT_EQ(play->frame.size, (Size{60, 60})) << title;
    const ui::Node* text = ui::findText(controller_->graph(), title);
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->frame.maxX(), play->frame.minX() - 20) << title;
    // A long title takes its two lines and shrinks to fit them.
    const double line =
        textMeasurer()
            ->metrics(Font::systemFont(32 * ui::contentOf<ui::TextContent>(*text).textScale,
                                       FontWeight::heavy))
            .lineHeight();
    // The line height is measured at the font's scaled size, so a frame taller than one and a half
    // lines means the title wrapped.
    EXPECT_EQ(text->frame.height() > line * 1.5, lines == 2) << title;
    EXPECT_EQ(ui::contentOf<ui::TextContent>(*text).textScale < 1, lines == 2) << title;
    EXPECT_LE(text->frame.height(), line * 2 + 1) << "two lines at most";
    EXPECT_LT(text->frame.height(), 100) << "two lines at most";
    controller_->setRootView(ui::EmptyView());
    settle();
  }
}

}  // namespace
}  // namespace tz::testing
