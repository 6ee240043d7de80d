#pragma once

#include <functional>
#include <memory>

#include "app/files/save_failures.h"
#include "uikit/alert_controller.h"

namespace tz {

// Asks before the app quits while saves of the user's data are owed: what is
// not saved and why, "Try Again" (writes them on a worker and quits once all
// went through, else asks again) and "Quit Anyway". Main queue only.
class QuitQuestion {
 public:
  QuitQuestion(std::shared_ptr<SaveFailures> failures, std::function<void()> quit);

  // True when nothing is owed, so the app may quit now. Otherwise asks over
  // what is on screen, unless the question or its retry is on its way, and
  // gives false.
  bool mayQuit();

  // The question on screen, or the last one asked.
  const std::shared_ptr<UIAlertController>& alert() const { return state_->alert; }

 private:
  struct State {
    std::shared_ptr<SaveFailures> failures;
    std::function<void()> quit;
    std::shared_ptr<UIAlertController> alert;
    bool retrying = false;
  };
  static void ask(const std::shared_ptr<State>& state, const OwedSaves& owed);
  static void tryAgain(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace tz
