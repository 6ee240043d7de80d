/*
 * Builds OnboardingServices whose hooks report to public fields of the fixture. The prompt hooks
 * append a step name and store the answer callback. The status and activity hooks read fields the
 * test sets, and remote settings come from a subject the test sends to. answerTracking and
 * answerNotifications take out the stored callback, call it and run the main queue, so the effects
 * of an answer can be checked right after. events formats the plain analytics events as text for
 * exact comparison.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/settings/app_settings.h"
#include "combine/notification_center.h"
#include "combine/subject.h"
#include "dispatch/main_queue.h"
#include "foundation/user_defaults.h"
#include "shell/onboarding/onboarding_services.h"

namespace tz::testing {

// Onboarding over in-memory settings, recorded analytics, remote settings
// the test sends, and prompts the test answers when it wants. `steps`
// records each prompt shown, in order.
class OnboardingFixture : public ::testing::Test {
 protected:
  OnboardingServices services() {
    OnboardingServices services;
    services.settings = settings;
    services.analytics = analytics;
    auto subject = remote;
    // The client's three functions give the subject's current value, a no-op, and its publisher
    // delivered on the main queue; a value sent before services() is what the scene reads first.
    services.remoteSettings = RemoteSettingsClient<RemoteSettings>{
        [subject] { return subject.value(); }, [] {},
        [subject] { return subject.publisher().receiveOnMain(); }};
    // The hook only records the prompt and does not answer; the test answers later with
    // answerTracking.
    services.requestTracking = [this](std::function<void(PermissionStatus)> answer) {
      steps.push_back("tracking");
      trackingAnswer = std::move(answer);
    };
    services.notificationStatus = [this] { return notificationStatus; };
    services.authorizeNotifications = [this](UNAuthorizationOptions options,
                                             std::function<void(bool)> answer) {
      steps.push_back("notifications");
      notificationOptions = options;
      notificationAnswer = std::move(answer);
    };
    services.isAppActive = [this] { return appActive; };
    // A raw pointer to the fixture's own centre, valid for as long as the fixture lives.
    services.notificationCenter = &center;
    return services;
  }

  // Answers the open tracking prompt (from another thread's point of view:
  // the answer reaches the main queue later).
  void answerTracking(PermissionStatus status) {
    ASSERT_TRUE(trackingAnswer) << "no tracking prompt is open";
    // The stored callback is moved out and cleared before it is called, so if the answer opens the
    // next prompt, that prompt's stored callback is not wiped afterwards.
    auto answer = std::move(trackingAnswer);
    trackingAnswer = nullptr;
    answer(status);
    // Runs the work the answer queued on the main queue.
    MainQueue::shared().runUntilIdle();
  }
  void answerNotifications(bool granted) {
    ASSERT_TRUE(notificationAnswer) << "no notification prompt is open";
    auto answer = std::move(notificationAnswer);
    notificationAnswer = nullptr;
    answer(granted);
    MainQueue::shared().runUntilIdle();
  }

  // The plain events logged so far, as "Name" or "Name Key=Value".
  std::vector<std::string> events() const {
    std::vector<std::string> result;
    for (const AnalyticsEvent& event : analytics->events()) {
      const AnalyticsEvent::Plain* plain = event.asPlain();
      // Non-plain events are skipped rather than formatted.
      if (!plain) continue;
      std::string text = plain->name;
      for (const auto& [key, value] : plain->params) text += " " + key + "=" + value;
      // Events marked unique get the suffix " (once)".
      if (plain->unique) text += " (once)";
      result.push_back(text);
    }
    return result;
  }

  MainQueueTestScope queue_;
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::shared_ptr<HistoryAnalytics> analytics =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  CurrentValueSubject<RemoteSettings> remote{RemoteSettings{}};
  NotificationCenter center;
  std::vector<std::string> steps;
  std::function<void(PermissionStatus)> trackingAnswer;
  std::function<void(bool)> notificationAnswer;
  UNAuthorizationOptions notificationOptions;
  // No notification decision has been made until a test says otherwise.
  NotificationsClient::AuthorizationStatus notificationStatus =
      NotificationsClient::AuthorizationStatus::notDetermined;
  // The app counts as active unless a test clears this, which controls when the prompt sequence
  // starts.
  bool appActive = true;
};

}  // namespace tz::testing
