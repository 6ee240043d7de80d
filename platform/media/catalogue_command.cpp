/*
 * Runs the add, list and remove verbs against a SongCatalogue. Results go to `out` as
 * tab-separated lines of id, title, artist, duration and path. Messages go to `err`, each prefixed
 * with the command name. Every verb first prints any warning left from loading a damaged index.
 * One form works on a catalogue passed in by the caller; the other opens the catalogue in the
 * default folder and delegates to it.
 */
#include "media/catalogue_command.h"

#include <cmath>
#include <cstdio>

#include "media/catalogue.h"
#include "media/catalogue_index_file.h"

namespace tz {

namespace {

constexpr const char* kUsage =
    "usage: tezmo catalogue add FILE...\n"
    "       tezmo catalogue list\n"
    "       tezmo catalogue remove ID\n";

// Rounds to whole seconds, then prints h:mm:ss from one hour up and m:ss below. For example,
// 3725.4 gives 1:02:05 and 59.6 gives 1:00.
std::string duration(double seconds) {
  const auto total = static_cast<long long>(std::llround(seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

// Keeps every tab-separated column non-empty, so the columns stay aligned.
std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }

void reportWarning(SongCatalogue& catalogue, std::ostream& err) {
  if (auto warning = catalogue.loadWarning()) err << "tezmo catalogue: " << *warning << "\n";
}

int add(const std::vector<std::string>& files, std::ostream& out, std::ostream& err,
        SongCatalogue& catalogue) {
  reportWarning(catalogue, err);
  int status = 0;
  // Each file is tried on its own: a failure sets status 1, and the loop goes on to the next file.
  for (const std::string& file : files) {
    try {
      const CatalogueEntry entry = catalogue.add(file);
      out << "added " << entry.id << "\t" << orDash(entry.title) << "\t" << orDash(entry.artist)
          << "\t" << duration(entry.durationSeconds) << "\t" << entry.filePath << "\n";
    } catch (const Error& error) {
      err << "tezmo catalogue: " << error.localizedDescription() << "\n";
      status = 1;
      // A newer index stops everything; the other files would fail alike.
      if (error.code() == static_cast<std::int64_t>(CatalogueErrorCode::futureVersion)) break;
    } catch (const std::exception& error) {
      err << "tezmo catalogue: " << file << ": " << error.what() << "\n";
      status = 1;
    }
  }
  return status;
}

int list(std::ostream& out, std::ostream& err, SongCatalogue& catalogue) {
  reportWarning(catalogue, err);
  for (const CatalogueEntry& entry : catalogue.entries()) {
    out << entry.id << "\t" << orDash(entry.title) << "\t" << orDash(entry.artist) << "\t"
        << duration(entry.durationSeconds) << "\t" << entry.filePath << "\n";
  }
  return 0;
}

int remove(const std::string& id, std::ostream& out, std::ostream& err, SongCatalogue& catalogue) {
  reportWarning(catalogue, err);
  // An unknown id is reported and gives status 1.
  if (!catalogue.remove(id)) {
    err << "tezmo catalogue: no song has the id " << id << ".\n";
    return 1;
  }
  out << "removed " << id << "\n";
  return 0;
}

}  // namespace

int runCatalogueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        SongCatalogue& catalogue) {
  // With no arguments the verb is empty, so no form matches and the usage text is printed.
  const std::string verb = args.empty() ? "" : args[0];
  // The arguments after the verb; empty when there are no arguments.
  const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
  // Errors thrown out of a verb land here and give status 1.
  try {
    if (verb == "add" && !rest.empty()) return add(rest, out, err, catalogue);
    if (verb == "list" && rest.empty()) return list(out, err, catalogue);
    if (verb == "remove" && rest.size() == 1) return remove(rest[0], out, err, catalogue);
  } catch (const Error& error) {
    err << "tezmo catalogue: " << error.localizedDescription() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << "tezmo catalogue: " << error.what() << "\n";
    return 1;
  }
  // Reached for an unknown verb or a wrong argument count, such as list with an argument or remove
  // with two ids.
  err << kUsage;
  return 2;
}

int runCatalogueCommand(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
  // Opens the catalogue in its default folder.
  SongCatalogue catalogue(SongCatalogue::defaultFolder());
  return runCatalogueCommand(args, out, err, catalogue);
}

}  // namespace tz
