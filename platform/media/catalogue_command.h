#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tz {

class SongCatalogue;

// The "catalogue" command line, `args` being what follows the word
// "catalogue": "add FILE...", "list", "remove ID". Writes results to `out`
// and problems to `err`; returns the exit status (0 done, 1 some part
// failed, 2 wrong usage). The first form works on the app's catalogue.
int runCatalogueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runCatalogueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        SongCatalogue& catalogue);

}  // namespace tz
