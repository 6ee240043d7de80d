#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/notifications/notifications_client.h"
#include "combine/notification_center.h"
#include "dispatch/main_queue.h"
#include "foundation/data_folder_lock.h"
#include "foundation/data_root.h"
#include "media/catalogue_command.h"
#include "shell/startup/tezmo_app.h"
#include "termination_signals.h"

// Starts the app's services on the main queue and keeps the main loop running
// until SIGINT or SIGTERM.
int main(int argc, char** argv) {
  using namespace tz;
  if (argc >= 2 && std::string(argv[1]) == "catalogue") {
    return runCatalogueCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                               std::cerr);
  }
  try {
    // One process per data folder; a second one touches nothing.
    const auto folderLock = DataFolderLock::acquire(dataRoot());
    if (!folderLock) {
      std::fprintf(stderr, "tezmo: Tezmo is already running with the data folder %s.\n",
                   dataRoot().c_str());
      return 1;
    }
    tidyDataFolder(*folderLock);

    MainQueue& queue = MainQueue::shared();
    queue.useRealClock();
    TerminationSignals signals([&queue](int) { queue.stop(); });

    TezmoApp app;
    queue.async([&app] {
      app.launch();
      // The application is in front from its start.
      NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
      std::puts("Tezmo: the services are running; the window is not built yet. Stop with Ctrl+C.");
      std::fflush(stdout);
    });
    queue.run();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tezmo: %s\n", error.what());
    return 1;
  }
}
