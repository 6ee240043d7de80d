#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/sharing/share_content.h"
#include "media/song_media_item.h"
#include "scan/song/song_match_view_model.h"
#include "swiftui/view.h"

namespace tz {

// What the song match screen asks of the app besides its model.
struct ScanSongMatchServices {
  using ShareCompletion = std::function<void(bool completed, std::optional<std::string> activity)>;
  // Shows the share sheet over the top screen; reports a soft assertion and
  // shows nothing when there is no screen to share from.
  std::function<void(const ShareContent&, ShareCompletion)> share;
  // Closes the screen; none uses the declarative environment's dismiss.
  std::function<void()> dismiss;

  // The shared share service over the application's top controller, and the
  // top controller dismissing itself (the screen is presented full screen).
  static ScanSongMatchServices live();
};

// The screen of a recognised song: its artwork as the backdrop, title and
// artist, play or pause, open, share and close. The model is made once, when
// the screen is first built.
class ScanSongMatchView {
 public:
  using MakeModel = std::function<std::shared_ptr<SongMatchViewModel>()>;

  explicit ScanSongMatchView(MakeModel makeModel,
                             ScanSongMatchServices services = ScanSongMatchServices::live());
  // The app's screen for a matched song: the live player, catalogue,
  // permissions and links.
  static ScanSongMatchView live(SongMediaItem match);

  ui::View body(ui::Context& context) const;

  static constexpr const char* kPlayIdentifier = "song-match-play";
  static constexpr const char* kOpenIdentifier = "song-match-open";
  static constexpr const char* kCloseIdentifier = "song-match-close";
  static constexpr const char* kShareIdentifier = "song-match-share";
  static constexpr const char* kArtworkIdentifier = "song-match-artwork";
  static constexpr const char* kShareFailure = "no application root view controller to share from";

 private:
  MakeModel makeModel_;
  ScanSongMatchServices services_;
};

}  // namespace tz
