/*
 * Turns the lock attempt into a DataFolderClaim and catches exceptions of both kinds, so the
 * caller only has to inspect the fields.
 */
#include "shell/startup/data_folder_claim.h"

#include <exception>

#include "app/files/save_failures.h"

namespace tz {

DataFolderClaim claimDataFolder(const std::filesystem::path& root) {
  DataFolderClaim claim;
  try {
    claim.lock = DataFolderLock::acquire(root);
  } catch (const Error& error) {
    // Only a no-room error lets the start go on; lock stays null and refusal stays empty.
    if (isNoRoomError(error)) {
      claim.noRoom = error;
      return claim;
    }
    claim.refusal = error.what();
    return claim;
  } catch (const std::exception& error) {
    claim.refusal = error.what();
    return claim;
  }
  // If acquire returns no lock without throwing, the folder counts as held by another process.
  if (!claim.lock) {
    claim.refusal = "Tezmo is already running with the data folder " + root.string() + ".";
  }
  return claim;
}

}  // namespace tz
