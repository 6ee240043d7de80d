/*
 * Checks the generated string tables and asset symbols against lists written out by hand. For each
 * string table, every accessor must return its English text and hand back the same object on each
 * call. The table's entries must hold exactly the listed keys with the same English. The asset
 * catalogue must hold exactly the named colours and images. Each asset must load: colours as
 * dynamic colours that differ between light and dark, and images as vector icons with a size and
 * layers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"

namespace tz {
namespace {

// One expected string: the accessor to call, the key the table entries use, and the English the
// accessor must return.
struct StringRow {
  // Accessors return a reference, which lets expectTable compare addresses across two calls.
  const std::string& (*accessor)();
  const char* key;
  const char* english;
};

// Every key the screens read, with the English text exactly as they show it.
const StringRow kGeneral[] = {
    {GeneratedStrings::General::appearance, "appearance", "Appearance"},
    {GeneratedStrings::General::cancel, "cancel", "Cancel"},
    {GeneratedStrings::General::continueTitle, "continue", "Continue"},
    {GeneratedStrings::General::done, "done", "Done"},
    {GeneratedStrings::General::instagram, "instagram", "Instagram"},
    {GeneratedStrings::General::ok, "ok", "OK"},
    {GeneratedStrings::General::oops, "oops", "Oops..."},
    {GeneratedStrings::General::open, "open", "Open"},
    {GeneratedStrings::General::retry, "retry", "Retry"},
    {GeneratedStrings::General::settings, "settings", "Settings"},
    {GeneratedStrings::General::share, "share", "Share"},
    {GeneratedStrings::General::support, "support", "Support"},
    {GeneratedStrings::General::vibration, "vibration", "Vibration"},
    {GeneratedStrings::General::noAccess, "no.access", "No Access"},
    {GeneratedStrings::General::noCameraAccessMessage, "no.camera.access.message",
     "Please allow access to Camera"},
    {GeneratedStrings::General::noMicAccessMessage, "no.mic.access.message",
     "Please allow access to Microphone"},
    {GeneratedStrings::General::noPhotoLibraryAccessImportMessage,
     "no.photo.library.access.import.message", "Please Allow Access to Photos"},
    {GeneratedStrings::General::privacyPolicy, "privacy.policy", "Privacy Policy"},
    {GeneratedStrings::General::rateApp, "rate.app", "Rate Us"},
    {GeneratedStrings::General::somethingWentWrong, "something.went.wrong",
     "Something went wrong."},
    {GeneratedStrings::General::termsOfUse, "terms.of.use", "Terms Of Use"},
};

// Same layout as kGeneral, for the Project table; adding a key to the table without a row here, or
// a row without a key, fails the key comparison in expectTable.
const StringRow kProject[] = {
    {GeneratedStrings::Project::appearanceAuto, "appearance.auto", "Automatic"},
    {GeneratedStrings::Project::appearanceDark, "appearance.dark", "Dark"},
    {GeneratedStrings::Project::appearanceLight, "appearance.light", "Light"},
    {GeneratedStrings::Project::attachImageFailed, "attach.image.failed",
     "The photo could not be attached"},
    {GeneratedStrings::Project::attachImageFailedDropped, "attach.image.failed.dropped",
     "It was not kept: pick it again once the disk can take it."},
    {GeneratedStrings::Project::attachImageFailedKept, "attach.image.failed.kept",
     "The photo stays here: press Done again once the disk can take it."},
    {GeneratedStrings::Project::attachImageFailedMessage, "attach.image.failed.message",
     "The photo could not be attached."},
    {GeneratedStrings::Project::chatHistoryPlaceholderMessage, "chat.history.placeholder.message",
     "Start chatting with the AI and history will appear here"},
    {GeneratedStrings::Project::chatHistoryPlaceholderTitle, "chat.history.placeholder.title",
     "No Chats"},
    {GeneratedStrings::Project::chatModelGreeting, "chat.model.greeting",
     "Hi! How can I help you?"},
    {GeneratedStrings::Project::copied, "copied", "Copied"},
    {GeneratedStrings::Project::general, "general", "General"},
    {GeneratedStrings::Project::history, "history", "History"},
    {GeneratedStrings::Project::importFile, "import.file", "Import File"},
    {GeneratedStrings::Project::inputPlaceholder, "input.placeholder", "Type your message..."},
    {GeneratedStrings::Project::noMusicAccessMessage, "no.music.access.message",
     "Please allow access to Media Library"},
    {GeneratedStrings::Project::openFailedChat, "open.failed.chat",
     "This chat could not be opened"},
    {GeneratedStrings::Project::openFailedDamaged, "open.failed.damaged", "its file is damaged"},
    {GeneratedStrings::Project::openFailedKeptAside, "open.failed.kept.aside",
     "The damaged file is kept as"},
    {GeneratedStrings::Project::openFailedLink, "open.failed.link",
     "its file is a symbolic link, which Tezmo does not follow"},
    {GeneratedStrings::Project::openFailedMissing, "open.failed.missing", "its file is missing"},
    {GeneratedStrings::Project::openFailedNoPermission, "open.failed.no.permission",
     "Tezmo may not read its file"},
    {GeneratedStrings::Project::openFailedRow, "open.failed.row", "Could not be opened"},
    {GeneratedStrings::Project::openFailedTitle, "open.failed.title", "Couldn’t Open"},
    {GeneratedStrings::Project::openFailedUnreadable, "open.failed.unreadable",
     "its file could not be read"},
    {GeneratedStrings::Project::photoLibrary, "photo.library", "Photo Library"},
    {GeneratedStrings::Project::retake, "retake", "Retake"},
    {GeneratedStrings::Project::saveFailedAttachment, "save.failed.attachment",
     "The photo could not be saved"},
    {GeneratedStrings::Project::saveFailedChat, "save.failed.chat", "This chat could not be saved"},
    {GeneratedStrings::Project::saveFailedChatList, "save.failed.chat.list",
     "The list of chats could not be saved"},
    {GeneratedStrings::Project::saveFailedDataFolder, "save.failed.data.folder",
     "The data folder could not be locked"},
    {GeneratedStrings::Project::saveFailedDataFolderLater, "save.failed.data.folder.later",
     "Do not start Tezmo a second time while this one runs."},
    {GeneratedStrings::Project::saveFailedLater, "save.failed.later",
     "What is on screen stays, and is saved again at the next change."},
    {GeneratedStrings::Project::saveFailedNoPermission, "save.failed.no.permission",
     "Tezmo may not write to its data folder"},
    {GeneratedStrings::Project::saveFailedNoSpace, "save.failed.no.space",
     "No space left on the disk"},
    {GeneratedStrings::Project::saveFailedPermissions, "save.failed.permissions",
     "Your permission answers could not be saved"},
    {GeneratedStrings::Project::saveFailedPermissionsLater, "save.failed.permissions.later",
     "They hold while Tezmo runs, and are saved again at the next change."},
    {GeneratedStrings::Project::saveFailedQuota, "save.failed.quota", "The disk quota is used up"},
    {GeneratedStrings::Project::saveFailedReadOnly, "save.failed.read.only",
     "The disk is read-only"},
    {GeneratedStrings::Project::saveFailedSettings, "save.failed.settings",
     "Your settings could not be saved"},
    {GeneratedStrings::Project::saveFailedTitle, "save.failed.title", "Couldn’t Save"},
    {GeneratedStrings::Project::saveFailedWriteError, "save.failed.write.error",
     "The disk could not be written"},
    {GeneratedStrings::Project::saveOwedAnd, "save.owed.and", "and"},
    {GeneratedStrings::Project::saveOwedAreNotSaved, "save.owed.are.not.saved", "are not saved"},
    {GeneratedStrings::Project::saveOwedChat, "save.owed.chat", "chat"},
    {GeneratedStrings::Project::saveOwedChatList, "save.owed.chat.list", "the list of chats"},
    {GeneratedStrings::Project::saveOwedChats, "save.owed.chats", "chats"},
    {GeneratedStrings::Project::saveOwedDataFolder, "save.owed.data.folder",
     "the lock of the data folder"},
    {GeneratedStrings::Project::saveOwedIsNotSaved, "save.owed.is.not.saved", "is not saved"},
    {GeneratedStrings::Project::saveOwedLostOnQuit, "save.owed.lost.on.quit",
     "What is not saved is lost when you quit."},
    {GeneratedStrings::Project::saveOwedNotice, "save.owed.notice", "Not saved"},
    {GeneratedStrings::Project::saveOwedPermissions, "save.owed.permissions",
     "your permission answers"},
    {GeneratedStrings::Project::saveOwedPhoto, "save.owed.photo", "photo"},
    {GeneratedStrings::Project::saveOwedPhotos, "save.owed.photos", "photos"},
    {GeneratedStrings::Project::saveOwedQuitAnyway, "save.owed.quit.anyway", "Quit Anyway"},
    {GeneratedStrings::Project::saveOwedQuitTitle, "save.owed.quit.title", "Quit Without Saving?"},
    {GeneratedStrings::Project::saveOwedSettings, "save.owed.settings", "your settings"},
    {GeneratedStrings::Project::saveOwedTryAgain, "save.owed.try.again", "Try Again"},
    {GeneratedStrings::Project::settingsResetKept, "settings.reset.kept",
     "The unreadable file is kept as"},
    {GeneratedStrings::Project::settingsResetMessage, "settings.reset.message",
     "Your settings could not be read, so they start anew."},
    {GeneratedStrings::Project::settingsResetTitle, "settings.reset.title", "Settings Reset"},
    {GeneratedStrings::Project::social, "social", "Social"},
    {GeneratedStrings::Project::speechUnavailableMessage, "speech.unavailable.message",
     "Dictation is not available in your language."},
    {GeneratedStrings::Project::takePhoto, "take.photo", "Take Photo"},
    {GeneratedStrings::Project::unknown, "unknown", "Unknown"},
};

// N is deduced from the array, so one check serves both tables: rows are checked through their
// accessors, entries through their key and English fields, and the two sets of keys must agree
// both ways.
template <std::size_t N>
void expectTable(const StringRow (&rows)[N], const std::vector<StringTableEntry>& entries) {
  // Collects the keys the rows promise, for the set comparison at the end.
  std::set<std::string> expectedKeys;
  for (const auto& row : rows) {
    // SCOPED_TRACE adds the key to each failure inside this iteration.
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.accessor(), row.english);
    // Read twice: the value is made once and kept.
    EXPECT_EQ(&row.accessor(), &row.accessor());
    expectedKeys.insert(row.key);
  }
  std::set<std::string> keys;
  // Each entry's key is recorded, and if a row has that key the entry's English must match it; an
  // entry with no row passes this loop and fails only at the key comparison below.
  for (const auto& entry : entries) {
    keys.insert(entry.key);
    for (const auto& row : rows) {
      if (std::string(row.key) == entry.key) {
        // EXPECT_STREQ compares the two C strings by content, not by address.
        EXPECT_STREQ(entry.english, row.english) << entry.key;
      }
    }
  }
  // Sets ignore order and repeats, so this fails only when a key is on one side and not the other.
  EXPECT_EQ(keys, expectedKeys) << "the table holds keys that no screen reads, or lacks some";
}

TEST(GeneratedStringsTest, GeneralTableInEnglish) {
  expectTable(kGeneral, GeneratedStrings::General::entries());
}

TEST(GeneratedStringsTest, ProjectTableInEnglish) {
  expectTable(kProject, GeneratedStrings::Project::entries());
}

// Both sets are exact, so an asset added to the catalogue fails until it is listed here, and a
// removed one fails until it is dropped.
TEST(AssetSymbolsTest, CatalogueHoldsExactlyTheNamedColoursAndImages) {
  const std::set<std::string> colors = {"accent-blue", "background-primary",
                                        "foreground-secondary-meadow"};
  const std::set<std::string> images = {"blue-green-circles-blur",
                                        "blue-green-ovals-blur-wide",
                                        "bubble-bottom-arrow",
                                        "camera-gallery-icon",
                                        "camera-symbol-30",
                                        "chat-history-icon",
                                        "copy-icon",
                                        "doc-icon",
                                        "edit-chat-icon",
                                        "flash-off-icon",
                                        "flash-on-icon",
                                        "message-add-photo-icon",
                                        "message-mic-icon",
                                        "message-send-icon",
                                        "onboarding_ask_ai",
                                        "onboarding_math",
                                        "photo-symbol-30",
                                        "regenerate-icon",
                                        "scan-coin-icon",
                                        "scan-leaf-icon",
                                        "scan-math-icon",
                                        "scan-music-icon",
                                        "scan-stars-icon",
                                        "scan-translate-icon",
                                        "share-icon",
                                        "shield-check-icon",
                                        "star-icon",
                                        "tab-bar-blue-circle-blur",
                                        "unknown-flag",
                                        "vibration-icon"};
  // Any kind other than color is counted in foundImages, so a symbol of another kind would show up
  // as an unexpected image.
  std::set<std::string> foundColors, foundImages;
  for (const auto& symbol : AssetSymbols::all()) {
    (symbol.kind == AssetSymbol::Kind::color ? foundColors : foundImages).insert(symbol.name);
  }
  EXPECT_EQ(foundColors, colors);
  EXPECT_EQ(foundImages, images);
}

// In these cases, accessor names are the asset names in camel case with dashes and underscores
// dropped and digits kept: accent-blue to accentBlue, onboarding_ask_ai to onboardingAskAi,
// camera-symbol-30 to cameraSymbol30.
TEST(AssetSymbolsTest, AccessorNamesFollowTheAssetNames) {
  EXPECT_EQ(AssetSymbols::accentBlue().name, "accent-blue");
  EXPECT_EQ(AssetSymbols::accentBlue().kind, AssetSymbol::Kind::color);
  EXPECT_EQ(AssetSymbols::onboardingAskAi().name, "onboarding_ask_ai");
  EXPECT_EQ(AssetSymbols::cameraSymbol30().name, "camera-symbol-30");
  EXPECT_EQ(AssetSymbols::cameraSymbol30().kind, AssetSymbol::Kind::image);
}

TEST(AssetSymbolsTest, EveryAssetResolves) {
  for (const auto& symbol : AssetSymbols::all()) {
    SCOPED_TRACE(symbol.name);
    if (symbol.kind == AssetSymbol::Kind::color) {
      Color color = symbol.color();
      // A colour whose light and dark values are equal fails the next check even if it is marked
      // dynamic.
      EXPECT_TRUE(color.isDynamic());
      EXPECT_FALSE(color.resolved(UserInterfaceStyle::light) ==
                   color.resolved(UserInterfaceStyle::dark));
    } else {
      // Each image must parse to a vector icon with a positive width and at least one layer to
      // draw.
      VectorIcon icon = symbol.image();
      EXPECT_GT(icon.size.width, 0);
      EXPECT_FALSE(icon.layers.empty());
    }
  }
}

}  // namespace
}  // namespace tz
