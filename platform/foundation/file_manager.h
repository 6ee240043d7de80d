#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/data.h"

namespace tz {

// File operations. Failures throw tz::Error (domain "Foundation.FileManager",
// code = the system's errno) whose localized description names the path.
class FileManager {
 public:
  using Path = std::filesystem::path;

  static constexpr const char* kErrorDomain = "Foundation.FileManager";

  // True when anything (file, folder, other) exists at the path; a dangling
  // symbolic link counts as missing.
  static bool fileExists(const Path& path);
  static bool isDirectory(const Path& path);

  // The whole file; nullopt when it does not exist or cannot be read.
  static std::optional<Data> contents(const Path& path);
  // The whole file; throws when it does not exist or cannot be read.
  static Data readData(const Path& path);

  // Inside the app's folders (the data root and the cache root) files are
  // private and links are never followed: every file written there is 0600
  // and every folder made there 0700, whatever the umask, and a symbolic link
  // on the way or at the target is refused with an error (code ELOOP).
  // Elsewhere a new file follows the umask and a replaced one keeps its bits.

  // Writes to a new temporary file beside the target (".<name>.tmp-XXXXXX"),
  // flushes it to disk and renames it over the target, so the target always
  // holds either the old or the new content in full. The folder must exist.
  static void writeAtomically(const Path& path, const Data& data);
  // Truncates and writes in place (no guarantee after a crash).
  static void write(const Path& path, const Data& data);
  // Appends all of `data` or nothing, retrying short writes, creating the
  // file when missing: when the disk takes only a part, that part is cut off
  // again before the error is thrown.
  static void append(const Path& path, const Data& data);

  // Creates the folder; with intermediates also its missing parents, and an
  // existing folder is fine. Throws when a file is in the way.
  static void createDirectory(const Path& path, bool withIntermediateDirectories = true);
  // Removes a file or a folder with everything in it; throws when nothing is
  // there.
  static void removeItem(const Path& path);
  // Renames; throws when the source is missing or the destination exists.
  static void moveItem(const Path& from, const Path& to);
  // The names in a folder (not "." or ".."), sorted; throws when it is not a
  // readable folder.
  static std::vector<std::string> contentsOfDirectory(const Path& path);
  // $TMPDIR, else /tmp.
  static Path temporaryDirectory();
};

}  // namespace tz
