#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/files/save_failures.h"
#include "app_window.h"
#include "combine/notification_center.h"
#include "dispatch/main_queue.h"
#include "foundation/data_folder_lock.h"
#include "foundation/data_root.h"
#include "media/catalogue_command.h"
#include "process_end.h"
#include "program_options.h"
#include "render/desktop_application.h"
#include "render/display_check.h"
#include "render/gui_application.h"
#include "render/notice_window.h"
#include "render/window_host.h"
#include "shell/app/app_images.h"
#include "shell/app/app_scene_view.h"
#include "shell/app/quit_question.h"
#include "shell/app/save_failure_alert.h"
#include "shell/startup/app_world.h"
#include "shell/startup/data_folder_claim.h"
#include "shell/startup/tezmo_app.h"
#include "snapshot.h"
#include "swiftui/hosting_controller.h"
#include "termination_signals.h"

namespace {

constexpr const char* kReadyLine = "Tezmo: the window is open. Stop by closing it or with Ctrl+C.";

// A start refused before anything opens: said on standard error and, where
// a desktop shows windows, in a small window; 1 once that window is closed.
int refuseStart(int& argc, char** argv, const std::string& reason) {
  using namespace tz;
  std::fprintf(stderr, "tezmo: %s\n", reason.c_str());
  if (desktopDisplayPresent()) {
    DesktopApplication desktop(argc, argv);
    NoticeWindow notice("Tezmo", reason);
    notice.exec();
  }
  return 1;
}

// The owed saves once more before the end; what is still not saved is said
// on standard error, and the exit code is then 1.
int finishSaves() {
  using namespace tz;
  AppWorld::shared().finishSaves();
  const std::optional<OwedSaves> owed = AppWorld::shared().saveFailures->owedNow();
  if (!owed) return 0;
  std::fprintf(stderr, "tezmo: %s\n", owedSavesSentence(*owed).c_str());
  return 1;
}

// Qt ends the process when its platform finds no display, so the display is
// asked for first; false, said on standard error, when none answers.
bool reachDisplay() {
  using namespace tz;
  const DisplayChoice display =
      chooseDisplay(DisplaySettings::fromEnvironment(), DisplayProbe::live());
  if (!display.problem.empty()) {
    std::fprintf(stderr, "tezmo: %s\n", display.problem.c_str());
    return false;
  }
  if (!display.platform.empty()) ::setenv("QT_QPA_PLATFORM", display.platform.c_str(), 1);
  return true;
}

// Opens the app's window and runs it until it is closed, SIGINT or SIGTERM.
int runWindow(int& argc, char** argv) {
  using namespace tz;
  if (!reachDisplay()) return 1;
  // One process per data folder; a second one touches nothing. A disk
  // without room for the lock still opens the window, which says so.
  const DataFolderClaim claim = claimDataFolder(dataRoot());
  if (!claim.lock && !claim.noRoom) return refuseStart(argc, argv, claim.refusal);
  if (claim.lock) tidyDataFolder(*claim.lock);

  DesktopApplication desktop(argc, argv);
  installAppFonts();
  installAppImages();
  MainQueue::shared().useRealClock();

  TezmoApp app;
  app.launch();
  if (claim.noRoom) AppWorld::shared().saveFailures->record(SavedData::dataFolder, *claim.noRoom);
  // The application is in front from its start.
  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);

  auto root = std::make_shared<UIHostingController>(ui::View(AppSceneView::live()));
  AppWindow appWindow(root);
  installWindowPrompts();
  WindowHost host(appWindow.window());
  QuitQuestion quitQuestion(AppWorld::shared().saveFailures, [&host] { host.close(); });
  host.setCloseRequestHandler([&quitQuestion] { return quitQuestion.mayQuit(); });
  // A signal asks nobody: the owed saves are tried once more and reported.
  TerminationSignals signals([&host](int) { host.close(); });
  host.show();
  std::puts(kReadyLine);
  std::fflush(stdout);
  host.exec();
  const int code = finishSaves();
  endProcessNow(code);
  return code;
}

int writeSnapshot(int& argc, char** argv, const tz::ProgramOptions& options) {
  using namespace tz;
  GuiApplication gui(argc, argv, true);
  installAppFonts();
  installAppImages();
  writeScreenSnapshot(options.snapshotFile, options.screen, options.appearance);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tz;
  ProgramOptions options;
  try {
    options = parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "tezmo: %s\n", error.what());
    return 2;
  }
  try {
    switch (options.mode) {
      case ProgramOptions::Mode::help:
        std::cout << programUsage();
        return 0;
      case ProgramOptions::Mode::catalogue:
        return runCatalogueCommand(options.catalogueArguments, std::cout, std::cerr);
      case ProgramOptions::Mode::snapshot:
        return writeSnapshot(argc, argv, options);
      case ProgramOptions::Mode::window:
        return runWindow(argc, argv);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tezmo: %s\n", error.what());
    return 1;
  }
  return 1;
}
