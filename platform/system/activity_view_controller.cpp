/*
 * Builds and runs a desktop share sheet for a list of texts, byte buffers, URLs and images.
 * availableActivities decides which rows appear, and loadView shows them with a preview header.
 * perform carries out the chosen row: it copies to the clipboard, saves through a chooser or the
 * file dialog, hands a draft to DesktopMail, or opens the file in its default app. Every path ends
 * in finish, which sets finished_, dismisses the sheet and then calls the completion handler.
 * Process-wide statics behind one mutex hold the save-location chooser and the mail launcher, and
 * callers copy them out under the lock before using them.
 */
#include "system/activity_view_controller.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"
#include "system/detail/share_sheet_view.h"
#include "system/file_chooser.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/pasteboard.h"

namespace tz {
namespace {

// Function-local statics are built on first use. This one lock guards both the chooser slot and
// the mail slot.
std::mutex& settingsMutex() {
  static std::mutex mutex;
  return mutex;
}
UIActivityViewController::SaveLocationChooser& chooserSlot() {
  static UIActivityViewController::SaveLocationChooser chooser;
  return chooser;
}
std::shared_ptr<DesktopMail>& mailSlot() {
  // Mail starts out backed by a default DesktopMail, and setMail(nullptr) removes the mail row.
  static auto mail = std::make_shared<DesktopMail>();
  return mail;
}

// Says, over whatever is in front of `presenter` by then, that the mail
// program did not take the message: the share sheet has gone already.
void presentMailRefused(UIViewController& presenter) {
  std::shared_ptr<UIViewController> front = presenter.presentedViewController();
  UIViewController* top = &presenter;
  // Walks the chain of presented controllers so the alert lands on whatever is front-most, not
  // behind it.
  for (; front; front = front->presentedViewController()) top = front.get();
  auto alert = std::make_shared<UIAlertController>(
      "Mail Not Opened", "No mail program on this computer took the message.",
      UIAlertControllerStyle::alert);
  alert->addAction(std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::cancel));
  top->present(alert, true);
}

bool isText(const ActivityItem& item) { return std::holds_alternative<std::string>(item); }

bool isFileURL(const ActivityItem& item) {
  const auto* url = std::get_if<URL>(&item);
  return url != nullptr && url->scheme() == "file";
}

// Checks the leading signature bytes; too-short or unknown buffers get the generic "data"
// extension.
const char* extensionOfBytes(const Data& data) {
  static const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  if (data.size() >= 4 && std::equal(png, png + 4, data.begin())) return "png";
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "jpeg";
  if (data.size() >= 4 && data[0] == '%' && data[1] == 'P' && data[2] == 'D' && data[3] == 'F') {
    return "pdf";
  }
  return "data";
}

// A URL keeps its own file name: path "/tmp/a.pdf" gives "a.pdf", and a path whose last component
// is empty (e.g. one ending in "/") gives "File". Bytes starting with "%PDF" give "File.pdf".
std::string suggestedName(const ActivityItem& item) {
  if (const auto* url = std::get_if<URL>(&item)) {
    auto name = std::filesystem::path(url->path()).filename().string();
    return name.empty() ? "File" : name;
  }
  if (std::holds_alternative<Image>(item)) return "Image.png";
  if (const auto* data = std::get_if<Data>(&item))
    return std::string("File.") + extensionOfBytes(*data);
  return "Text.txt";
}

bool writeFile(const std::filesystem::path& file, const std::uint8_t* bytes, std::size_t size) {
  // trunc replaces an existing file; good() is false if the open or any write failed.
  std::ofstream output(file, std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return output.good();
}

const char* activityTitle(const std::string& type) {
  if (type == UIActivityType::copyToPasteboard) return "Copy";
  if (type == UIActivityType::saveToFile) return "Save to File\u2026";
  if (type == UIActivityType::mail) return "Mail";
  if (type == UIActivityType::openWithDefaultApp) return "Open";
  // Unknown activity types get an empty title, and likewise an empty symbol below.
  return "";
}

const char* activitySymbol(const std::string& type) {
  if (type == UIActivityType::copyToPasteboard) return "doc.on.doc";
  if (type == UIActivityType::saveToFile) return "folder";
  if (type == UIActivityType::mail) return "envelope";
  if (type == UIActivityType::openWithDefaultApp) return "arrow.up.forward.app";
  return "";
}

// The header's name of what is shared: a text's first line, a file's name.
std::string previewTitle(const ActivityItem& item) {
  if (const auto* text = std::get_if<std::string>(&item)) {
    // Leading blanks are skipped, then the title runs to the next newline, or to the end when
    // there is none. For "  \nHello\nWorld", start is 3 and the newline is at 8, giving "Hello".
    // An all-blank text gives "Text".
    const auto start = text->find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "Text";
    return text->substr(start, text->find('\n', start) - start);
  }
  if (const auto* url = std::get_if<URL>(&item); url && url->scheme() != "file") {
    return url->absoluteString();
  }
  return suggestedName(item);
}

std::string previewKind(const ActivityItem& item) {
  if (isText(item)) return "Text";
  if (std::holds_alternative<Image>(item)) return "Image";
  // Byte buffers and file URLs both count as "File".
  if (std::holds_alternative<URL>(item) && !isFileURL(item)) return "Link";
  return "File";
}

}  // namespace

UIActivityViewController::UIActivityViewController(std::vector<ActivityItem> activityItems,
                                                   std::vector<std::string>)
    : items_(std::move(activityItems)) {
  modalPresentationStyle = UIModalPresentationStyle::pageSheet;
  if (auto* sheet = sheetPresentationController()) {
    using Detent = UISheetPresentationController::Detent;
    // The sheet opens at the medium height and can be dragged to large.
    sheet->detents = {Detent::medium(), Detent::large()};
    sheet->selectedDetentIdentifier = Detent::Identifier::medium;
    sheet->prefersGrabberVisible = true;
  }
}

void UIActivityViewController::setSaveLocationChooser(SaveLocationChooser chooser) {
  std::lock_guard lock(settingsMutex());
  chooserSlot() = std::move(chooser);
}

void UIActivityViewController::setMail(std::shared_ptr<DesktopMail> mail) {
  std::lock_guard lock(settingsMutex());
  mailSlot() = std::move(mail);
}

std::optional<std::string> UIActivityViewController::value(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// File-like means bytes, images and file URLs; texts and web links are excluded. The pointers
// point into items_.
std::vector<const ActivityItem*> UIActivityViewController::fileLikeItems() const {
  std::vector<const ActivityItem*> found;
  for (const auto& item : items_) {
    if (!isText(item) && (!std::holds_alternative<URL>(item) || isFileURL(item))) {
      found.push_back(&item);
    }
  }
  return found;
}

std::vector<std::string> UIActivityViewController::availableActivities() const {
  std::vector<std::string> activities;
  if (items_.empty()) return activities;
  const auto& first = items_.front();
  const auto* data = std::get_if<Data>(&first);
  // Copy is offered unless the first item is bytes that do not decode as an image.
  if (!data || Image::decodeOrNil(*data)) activities.push_back(UIActivityType::copyToPasteboard);
  const auto files = fileLikeItems();
  // Save needs exactly one file-like item or nothing but texts. For {"a", "b"} the rows are copy,
  // save and, if a mail program is found, mail. A lone image also gets open.
  const bool onlyTexts = std::all_of(items_.begin(), items_.end(), isText);
  if (files.size() == 1 || onlyTexts) activities.push_back(UIActivityType::saveToFile);
  std::shared_ptr<DesktopMail> mail;
  {
    std::lock_guard lock(settingsMutex());
    // The launcher is copied out under the lock so canSendMail runs unlocked.
    mail = mailSlot();
  }
  if (mail && mail->canSendMail()) activities.push_back(UIActivityType::mail);
  if (files.size() == 1) activities.push_back(UIActivityType::openWithDefaultApp);
  return activities;
}

std::optional<std::filesystem::path> UIActivityViewController::fileFor(
    const ActivityItem& item) const {
  if (const auto* url = std::get_if<URL>(&item)) {
    if (url->scheme() != "file") return std::nullopt;
    return std::filesystem::path(url->path());
  }
  std::error_code error;
  auto folder = FileManager::temporaryDirectory() / "share";
  std::filesystem::create_directories(folder, error);
  const auto base = folder / UUID::random().uuidString();
  if (const auto* image = std::get_if<Image>(&item)) {
    std::vector<std::uint8_t> png;
    try {
      png = image->pngData();
    } catch (const std::exception&) {
      return std::nullopt;
    }
    auto file = base;
    file += ".png";
    if (png.empty() || !writeFile(file, png.data(), png.size())) return std::nullopt;
    return file;
  }
  if (const auto* data = std::get_if<Data>(&item)) {
    auto file = base;
    file += std::string(".") + extensionOfBytes(*data);
    if (!writeFile(file, data->data(), data->size())) return std::nullopt;
    return file;
  }
  return std::nullopt;
}

bool UIActivityViewController::perform(const std::string& activityType) {
  // Availability is recomputed here rather than trusted from the rows, since setMail may have
  // changed it. A finished sheet, or one waiting on the file dialog, refuses everything.
  const auto available = availableActivities();
  if (finished_ || choosing_ ||
      std::find(available.begin(), available.end(), activityType) == available.end()) {
    return false;
  }
  bool done = false;
  if (activityType == UIActivityType::copyToPasteboard) {
    auto& pasteboard = UIPasteboard::general();
    const auto& first = items_.front();
    if (const auto* text = std::get_if<std::string>(&first)) {
      pasteboard.setString(*text);
    } else if (const auto* url = std::get_if<URL>(&first)) {
      pasteboard.setURL(*url);
    } else if (const auto* image = std::get_if<Image>(&first)) {
      pasteboard.setImage(*image);
    } else if (auto decoded = Image::decodeOrNil(std::get<Data>(first))) {
      pasteboard.setImage(*decoded);
    }
    done = true;
  } else if (activityType == UIActivityType::saveToFile) {
    SaveLocationChooser chooser;
    {
      std::lock_guard lock(settingsMutex());
      chooser = chooserSlot();
    }
    const auto name = saveName();
    if (chooser) {
      auto target = chooser(name);
      // A chooser answers synchronously; returning none, or a failed save, reports not completed.
      done = target && saveTo(*target);
    } else {
      // The desktop's dialog answers later; the sheet stays until it does.
      choosing_ = true;
      FileChooser::shared()->choose(
          {FileChooserMode::save, FileChooserKind::anyFile, "Save", name},
          guardWeak(*this, [](UIActivityViewController& self,
                              std::optional<std::filesystem::path> target) {
            // cancel may have finished the sheet while the dialog was open; the late answer is
            // then dropped without saving.
            if (self.finished_) return;
            self.choosing_ = false;
            self.finish(UIActivityType::saveToFile, target && self.saveTo(*target));
          }));
      // Returns before finish; the dialog's callback finishes the sheet instead.
      return true;
    }
  } else if (activityType == UIActivityType::mail) {
    mailItems();
    // mailItems calls finish itself.
    return true;
  } else if (activityType == UIActivityType::openWithDefaultApp) {
    // Bytes and images are first written to a temporary file. If that fails, the sheet still
    // finishes with completed false.
    if (auto file = fileFor(*fileLikeItems().front())) {
      UIApplication::shared().open(URL::fileURLWithPath(file->string()));
      done = true;
    }
  }
  finish(activityType, done);
  return true;
}

// What a started mail program did with the draft, and whether the sheet has
// gone: a refusal is shown once both are known, over what is then in front.
struct UIActivityViewController::MailOutcome {
  std::weak_ptr<UIViewController> presenter;
  bool sheetGone = false;
  bool refused = false;

  // The refusal and the sheet's dismissal can arrive in either order, and whichever comes second
  // shows the alert.
  void showIfRefused() const {
    if (!sheetGone || !refused) return;
    if (auto shown = presenter.lock()) presentMailRefused(*shown);
  }
};

void UIActivityViewController::mailItems() {
  MailDraft draft;
  draft.subject = value("subject");
  for (const auto& item : items_) {
    if (const auto* text = std::get_if<std::string>(&item)) {
      // Texts and web links are joined into the body with a blank line between them. Items whose
      // file cannot be made are left out.
      draft.body = draft.body ? *draft.body + "\n\n" + *text : *text;
    } else if (const auto* url = std::get_if<URL>(&item); url && url->scheme() != "file") {
      const auto link = url->absoluteString();
      draft.body = draft.body ? *draft.body + "\n\n" + link : link;
    } else if (auto file = fileFor(item)) {
      draft.attachments.push_back(*file);
    }
  }
  std::shared_ptr<DesktopMail> mail;
  {
    std::lock_guard lock(settingsMutex());
    mail = mailSlot();
  }
  // A started program may still refuse the draft (no mail program is set
  // up); the user is told then.
  auto outcome = std::make_shared<MailOutcome>();
  // Taken before finish dismisses the sheet, and held weakly so the refusal does not keep the
  // presenter alive.
  outcome->presenter = presentingViewController();
  const bool started = mail && mail->compose(draft, [outcome](bool taken) {
    if (taken) return;
    // The completion comes on a helper thread, so the flag is set on the main queue.
    MainQueue::shared().async([outcome] {
      outcome->refused = true;
      outcome->showIfRefused();
    });
  });
  // completed is false when there is no launcher or the launch fails. refused then stays false, so
  // no alert follows.
  finish(UIActivityType::mail, started, [outcome] {
    outcome->sheetGone = true;
    outcome->showIfRefused();
  });
}

std::string UIActivityViewController::saveName() const {
  const auto files = fileLikeItems();
  // Only texts gives "Text.txt"; otherwise the one file-like item's name is used.
  return files.empty() ? "Text.txt" : suggestedName(*files.front());
}

bool UIActivityViewController::saveTo(const std::filesystem::path& target) const {
  const auto files = fileLikeItems();
  if (files.empty()) {
    std::string text;
    for (const auto& item : items_) {
      if (!text.empty()) text += "\n\n";
      // Reached only when every item is a text, since save requires that when no file-like item
      // exists. ["a", "b"] writes "a\n\nb".
      text += std::get<std::string>(item);
    }
    return writeFile(target, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  auto source = fileFor(*files.front());
  if (!source) return false;
  std::error_code error;
  // An existing target is overwritten, and any copy error reports false.
  std::filesystem::copy_file(*source, target, std::filesystem::copy_options::overwrite_existing,
                             error);
  return !error;
}

void UIActivityViewController::cancel() {
  // A second cancel, or a cancel after perform, does nothing.
  if (!finished_) finish(std::nullopt, false);
}

void UIActivityViewController::finish(std::optional<std::string> activityType, bool completed,
                                      std::function<void()> afterwards) {
  finished_ = true;
  // The handler is copied, so changing completionWithItemsHandler after this does not affect the
  // report.
  auto completion = completionWithItemsHandler;
  auto report = [completion, activityType, completed, afterwards] {
    if (completion) completion(activityType, completed);
    if (afterwards) afterwards();
  };
  // When presented, the report waits for the dismissal; otherwise it runs at once. afterwards
  // always runs after the completion handler.
  if (presentingViewController()) {
    dismiss(true, report);
  } else {
    report();
  }
}

void UIActivityViewController::loadView() {
  detail::ShareSheetContent content;
  if (!items_.empty()) {
    content.previewTitle = previewTitle(items_.front());
    content.previewSubtitle = previewKind(items_.front());
    // Three items starting with a text read "Text and 2 more".
    if (items_.size() > 1)
      content.previewSubtitle += " and " + std::to_string(items_.size() - 1) + " more";
  }
  // Rows are fixed when the view loads, and perform checks availability again when a row is used.
  for (const auto& activity : availableActivities()) {
    content.rows.push_back({activity, activityTitle(activity), activitySymbol(activity)});
  }
  content.perform = guardWeak(*this, [](UIActivityViewController& self,
                                        const std::string& activity) { self.perform(activity); });
  content.cancel = guardWeak(*this, [](UIActivityViewController& self) { self.cancel(); });
  setView(detail::makeShareSheetView(content));
}

}  // namespace tz
