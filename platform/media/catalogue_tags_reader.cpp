/*
 * Reads a song file's title, artist, web address and cover picture with TagLib, in a module whose
 * exported C function tezmoReadCatalogueTags fills a CatalogueTags. pictures gathers the embedded
 * pictures from the ID3v2 frames or FLAC-style picture lists that the file's format carries.
 * readTagsWithTagLib keeps the first JPEG or PNG among them, preferring a front cover. Any
 * exception from the library yields empty tags.
 */
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tag.h>
#include <tpropertymap.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <xiphcomment.h>

#include "media/catalogue_audio_file.h"

// A module of its own, opened by readCatalogueTags when a song is added: the
// tag library is not loaded with the program.

namespace tz {

namespace {

struct Picture {
  std::string bytes;
  bool front = false;
};

// "jpg" or "png" by the bytes themselves; empty for anything else.
std::string imageExtension(const std::string& bytes) {
  if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
      static_cast<unsigned char>(bytes[1]) == 0xd8 &&
      static_cast<unsigned char>(bytes[2]) == 0xff) {
    return "jpg";
  }
  if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "png";
  return {};
}

// to8Bit(true) gives UTF-8 text.
std::string text(const TagLib::String& value) { return value.to8Bit(true); }

void collectId3(TagLib::ID3v2::Tag* tag, std::vector<Picture>& pictures) {
  if (tag == nullptr) return;
  for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    // Frames listed as APIC that are not picture frames are skipped.
    auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (picture == nullptr) continue;
    const TagLib::ByteVector data = picture->picture();
    pictures.push_back({std::string(data.data(), data.size()),
                        picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover});
  }
}

void collectFlac(const TagLib::List<TagLib::FLAC::Picture*>& list, std::vector<Picture>& pictures) {
  for (TagLib::FLAC::Picture* picture : list) {
    const TagLib::ByteVector data = picture->data();
    pictures.push_back({std::string(data.data(), data.size()),
                        picture->type() == TagLib::FLAC::Picture::FrontCover});
  }
}

std::vector<Picture> pictures(TagLib::File* file) {
  std::vector<Picture> found;
  // Only MPEG, FLAC, Ogg Vorbis and WAV files are searched; any other format gives no pictures. In
  // FLAC files the FLAC pictures come before the ID3v2 ones, which decides the winner between two
  // equally ranked pictures.
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    collectId3(mpeg->ID3v2Tag(), found);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    collectFlac(flac->pictureList(), found);
    if (flac->hasID3v2Tag()) collectId3(flac->ID3v2Tag(), found);
  } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
    if (vorbis->tag() != nullptr) collectFlac(vorbis->tag()->pictureList(), found);
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    if (wav->hasID3v2Tag()) collectId3(wav->ID3v2Tag(), found);
  }
  return found;
}

bool isWebAddress(const std::string& url) {
  // Accepts only http or https addresses with no space, tab or line break anywhere in them.
  return (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) &&
         url.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

CatalogueTags readTagsWithTagLib(const std::filesystem::path& path) {
  CatalogueTags tags;
  try {
    // false: the audio properties are not read, only the tags.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return tags;
    if (TagLib::Tag* tag = ref.tag()) {
      tags.title = text(tag->title());
      tags.artist = text(tag->artist());
    }
    const TagLib::PropertyMap properties = ref.file()->properties();
    // The keys are tried in this order, each by its first value only; the first one that is a web
    // address wins.
    for (const char* key : {"URL", "WEBSITE", "FILEWEBPAGE", "ARTISTWEBPAGE"}) {
      auto it = properties.find(key);
      if (it == properties.end() || it->second.isEmpty()) continue;
      const std::string url = text(it->second.front());
      if (isWebAddress(url)) {
        tags.url = url;
        break;
      }
    }
    std::vector<Picture> found = pictures(ref.file());
    const Picture* chosen = nullptr;
    for (const Picture& picture : found) {
      if (imageExtension(picture.bytes).empty()) continue;
      // A later picture replaces the chosen one only when it is a front cover and the chosen one
      // is not. For back PNG, front JPEG, front PNG, the front JPEG is kept.
      if (chosen == nullptr || (picture.front && !chosen->front)) chosen = &picture;
    }
    if (chosen != nullptr) {
      tags.coverBytes = chosen->bytes;
      tags.coverExtension = imageExtension(chosen->bytes);
    }
  } catch (const std::exception&) {
    // All fields come back empty, including a title or artist already read.
    return CatalogueTags{};
  }
  return tags;
}

}  // namespace tz

// C linkage and default visibility let the module's loader find this function by its plain name.
extern "C" __attribute__((visibility("default"))) void tezmoReadCatalogueTags(
    const char* path, tz::CatalogueTags* tags) {
  *tags = tz::readTagsWithTagLib(path);
}
