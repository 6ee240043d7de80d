/*
 * Decides whether the app may quit while saves are owed, using State that the QuitQuestion holds
 * strongly and the alert and retry callbacks hold weakly. mayQuit asks the question when something
 * is owed. Try Again marks a retry, writes in the background, then quits or asks again. Quit
 * Anyway calls quit at once.
 */
#include "shell/app/quit_question.h"

#include <utility>

#include "app/resources/generated_strings.h"
#include "shell/app/save_failure_alert.h"
#include "utils/uikit/application_helpers.h"

namespace tz {
namespace {

namespace Strings = GeneratedStrings::Project;

// An alert counts as shown only while it has a presenting controller; one never presented or
// already dismissed does not.
bool isOnScreen(const std::shared_ptr<UIAlertController>& alert) {
  return alert && alert->presentingViewController() != nullptr;
}

}  // namespace

QuitQuestion::QuitQuestion(std::shared_ptr<SaveFailures> failures, std::function<void()> quit)
    : state_(std::make_shared<State>(State{std::move(failures), std::move(quit), nullptr})) {}

bool QuitQuestion::mayQuit() {
  const std::optional<OwedSaves> owed = state_->failures->owedNow();
  if (!owed) return true;
  // No second question is asked while one is on screen or while a retry is running.
  if (!state_->retrying && !isOnScreen(state_->alert)) ask(state_, *owed);
  return false;
}

void QuitQuestion::ask(const std::shared_ptr<State>& state, const OwedSaves& owed) {
  auto alert = std::make_shared<UIAlertController>(
      Strings::saveOwedQuitTitle(), owedSavesSentence(owed) + "\n" + Strings::saveOwedLostOnQuit(),
      UIAlertControllerStyle::alert);
  // Weak captures make the callbacks do nothing once the QuitQuestion and its State are gone.
  std::weak_ptr<State> weak = state;
  auto quitAnyway = std::make_shared<UIAlertAction>(
      Strings::saveOwedQuitAnyway(), UIAlertActionStyle::destructive, [weak](UIAlertAction&) {
        if (auto alive = weak.lock()) alive->quit();
      });
  auto again = std::make_shared<UIAlertAction>(
      Strings::saveOwedTryAgain(), UIAlertActionStyle::defaultStyle, [weak](UIAlertAction&) {
        if (auto alive = weak.lock()) tryAgain(alive);
      });
  alert->addAction(quitAnyway);
  alert->addAction(again);
  alert->setPreferredAction(again);
  state->alert = alert;
  presentOnTop(alert, true);
}

void QuitQuestion::tryAgain(const std::shared_ptr<State>& state) {
  // retrying stops mayQuit from asking until the retry's completion clears it and decides again.
  state->retrying = true;
  std::weak_ptr<State> weak = state;
  state->failures->retryInBackground([weak] {
    auto alive = weak.lock();
    if (!alive) return;
    alive->retrying = false;
    if (auto owed = alive->failures->owedNow()) {
      ask(alive, *owed);
    } else {
      alive->quit();
    }
  });
}

}  // namespace tz
