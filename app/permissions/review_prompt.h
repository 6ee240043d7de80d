#pragma once

#include <functional>
#include <memory>

namespace tz {

class AppSettings;

// Asks for a rating at a few fixed moments of the installation: on the calls
// that find the review counter at 3, 10, 20 or 50. Every call that passes the
// checks (online, the "ask to rate" tweak on, an active window scene) moves
// the counter by one; the others change nothing.
class ReviewPrompt {
 public:
  struct Services {
    std::function<bool()> isConnected;
    std::function<bool()> askToRate;
    std::function<bool()> hasActiveWindowScene;
    std::shared_ptr<AppSettings> settings;
    // Hands the request to the store; there is no store on this desktop, so
    // the live form only records that it was asked.
    std::function<void()> requestReview;
  };
  static Services live(std::shared_ptr<AppSettings> settings, std::function<bool()> isConnected);

  // True when the review prompt was requested.
  static bool requestReviewIfNeeded(const Services& services);
};

}  // namespace tz
