#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "scan/song/audio_meter_columns.h"
#include "scan/song/song_search_view_model.h"
#include "swiftui/view.h"

namespace tz {

// What the song search screen asks of the app.
struct ScanSongSearchServices {
  // Asks for microphone access (the user only while undecided) and answers
  // on the main queue.
  std::function<void(std::function<void(bool granted)>)> requestMicrophoneAccess;
  // Opens the app's permission settings.
  std::function<void()> openSettings;
  // The meter's random source.
  std::function<AudioMeterRandom()> meterRandom = [] { return systemAudioMeterRandom(); };

  // The permission centre with its analytics, and the shared application.
  static ScanSongSearchServices live();
};

// The face of the song-search mode: an invitation to start while idle, the
// live audio meter while listening, "No Access" when the microphone is
// denied, and the command that adds songs while the catalogue holds none.
// It asks for the microphone and has the model count the catalogue's songs
// each time it appears, writing the answer into the model, and stops
// listening when it goes away. Starting and stopping belong to the mode picker.
class ScanSongSearchView {
 public:
  explicit ScanSongSearchView(std::shared_ptr<SongSearchViewModel> model,
                              ScanSongSearchServices services = ScanSongSearchServices::live());

  ui::View body(ui::Context& context) const;

  // How often the listening face copies the model's level.
  static constexpr double kMeterInterval = 0.2;
  static constexpr const char* kMeterIdentifier = "song-search-meter";
  static constexpr const char* kIdleText = "Find any song in seconds";
  static constexpr const char* kBubbleText = "Tap to start searching";
  static constexpr const char* kListeningText = "Listening...";
  static constexpr const char* kEmptyCatalogueTitle = SongSearchViewModel::kEmptyCatalogueTitle;
  static constexpr const char* kEmptyCatalogueMessage =
      "Song search recognises the songs of your catalogue. Add your music files to it with:";
  static constexpr const char* kAddSongsCommand = SongSearchViewModel::kAddSongsCommand;

 private:
  std::shared_ptr<SongSearchViewModel> model_;
  ScanSongSearchServices services_;
};

}  // namespace tz
