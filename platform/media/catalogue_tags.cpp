#include <dlfcn.h>

#include <string>

#include "foundation/diagnostics.h"
#include "media/catalogue_audio_file.h"

namespace tz {
namespace {

using ReadTags = void (*)(const char* path, CatalogueTags* tags);

// The tag reader and the tag library it links, opened with the first song
// added and kept for the process's life; null when it cannot be opened.
ReadTags tagReader() {
  static const ReadTags reader = []() -> ReadTags {
    void* module = dlopen(TEZMO_MEDIA_TAGS_MODULE, RTLD_NOW | RTLD_LOCAL);
    void* symbol = module ? dlsym(module, "tezmoReadCatalogueTags") : nullptr;
    if (symbol == nullptr) {
      const char* reason = dlerror();
      reportMisuse("Catalogue",
                   std::string("the tag reader cannot be opened: ") + (reason ? reason : "?"));
      return nullptr;
    }
    return reinterpret_cast<ReadTags>(symbol);
  }();
  return reader;
}

}  // namespace

CatalogueTags readCatalogueTags(const std::filesystem::path& path) {
  CatalogueTags tags;
  if (ReadTags reader = tagReader()) reader(path.c_str(), &tags);
  return tags;
}

}  // namespace tz
