#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/data.h"
#include "foundation/url.h"
#include "graphics/image.h"
#include "system/desktop_mail.h"
#include "uikit/view_controller.h"

namespace tz {

class UIButton;

// One thing handed to the share sheet: a text, bytes, a file URL or an image.
using ActivityItem = std::variant<std::string, Data, URL, Image>;

// The raw names of what the share sheet can do on this desktop.
namespace UIActivityType {
inline constexpr const char* copyToPasteboard = "tz.activity.copy";
inline constexpr const char* saveToFile = "tz.activity.save-to-file";
inline constexpr const char* mail = "tz.activity.mail";
inline constexpr const char* openWithDefaultApp = "tz.activity.open";
}  // namespace UIActivityType

// The share sheet: what this desktop can do with the items. Copy puts the
// first item on the clipboard; save writes the one file-like item where the
// user chooses; mail opens a draft in the mail program (texts as its body,
// everything else attached, the "subject" value as subject); open hands the
// one file-like item to its default application. Performing or cancelling
// dismisses the sheet, then reports (activity type or none, completed).
class UIActivityViewController : public UIViewController {
 public:
  using Completion = std::function<void(std::optional<std::string> activityType, bool completed)>;
  // Chooses where a saved item goes, from a suggested file name; none to cancel.
  using SaveLocationChooser =
      std::function<std::optional<std::filesystem::path>(const std::string& suggestedName)>;

  UIActivityViewController(std::vector<ActivityItem> activityItems,
                           std::vector<std::string> applicationActivities = {});

  const std::vector<ActivityItem>& activityItems() const { return items_; }
  // Key-value settings the destinations read ("subject").
  void setValue(std::string value, const std::string& key) { values_[key] = std::move(value); }
  std::optional<std::string> value(const std::string& key) const;
  Completion completionWithItemsHandler;

  // What the desktop can do with these items, in the order shown.
  std::vector<std::string> availableActivities() const;
  // Carries out an available activity; false when it is not available.
  bool perform(const std::string& activityType);
  // Closes the sheet without doing anything.
  void cancel();

  // Where the desktop's pieces come from. Without a save-location chooser,
  // saving asks FileChooser::shared() (the desktop's file dialog) and the
  // sheet stays, refusing other activities, until it answers.
  static void setSaveLocationChooser(SaveLocationChooser chooser);
  static void setMail(std::shared_ptr<DesktopMail> mail);

  void loadView() override;

 private:
  // The file of a file-like item, writing bytes and images to a private
  // temporary file first.
  std::optional<std::filesystem::path> fileFor(const ActivityItem& item) const;
  std::vector<const ActivityItem*> fileLikeItems() const;
  // Closes the sheet and reports; `afterwards` runs once it has gone.
  void finish(std::optional<std::string> activityType, bool completed,
              std::function<void()> afterwards = {});
  // Hands the items to the desktop's mail program.
  void mailItems();
  struct MailOutcome;
  std::string saveName() const;
  // Writes the texts, or copies the one file-like item, to `target`.
  bool saveTo(const std::filesystem::path& target) const;

  std::vector<ActivityItem> items_;
  std::map<std::string, std::string> values_;
  bool finished_ = false;
  bool choosing_ = false;  // the desktop's file dialog is open
};

// Sends text messages; this desktop has no way to, so it never presents.
class MFMessageComposeViewController {
 public:
  static bool canSendText() { return false; }
};

}  // namespace tz
