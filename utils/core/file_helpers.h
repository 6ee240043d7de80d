#pragma once

#include <set>
#include <string>

#include "foundation/data.h"
#include "foundation/url.h"

namespace tz {

// File operations on file URLs; every error of the file manager (tz::Error)
// passes to the caller unchanged.

// Removes whatever is at the URL's path (a folder with its contents); nothing
// there is fine.
void removeItemIfExists(const URL& url);

// Creates the folder with its missing parents when nothing is at the path; an
// existing item of any kind is left alone.
void createDirectoryIfNeeded(const URL& url);

// Writes the data to the file so that the old content stays in place until
// the new content is complete: the parent folders are created, the data goes
// to a temporary file that then replaces the target (a folder standing at the
// target is removed only once the new data is on disk).
void writeAtomically(const Data& data, const URL& url);

// Removes what is at the URL, then writes the data plainly (not atomically);
// no parent folder is created.
void overwrite(const Data& data, const URL& url);

// Removes every entry of the folder whose name is not in `keep`, writing
// "removing file: <name>" to standard output for each; the first error stops.
void pruneDirectory(const URL& folder, const std::set<std::string>& keep);

}  // namespace tz
