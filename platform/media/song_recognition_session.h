#pragma once

#include <memory>

#include "foundation/error.h"
#include "media/song_audio_buffer.h"
#include "media/song_media_item.h"

namespace tz {

class SongRecognitionSession;

// Hears what a recognition session found. Called on the session's own
// thread, never on the caller of matchStreamingBuffer.
class SongSessionDelegate {
 public:
  virtual ~SongSessionDelegate() = default;
  virtual void didFind(SongRecognitionSession& session, const SongMatch& match) = 0;
  // A whole listening window matched nothing.
  virtual void didNotFind(SongRecognitionSession& session) { (void)session; }
  virtual void didFail(SongRecognitionSession& session, const Error& error) {
    (void)session;
    (void)error;
  }
};

// Recognises songs in a stream of audio buffers.
class SongRecognitionSession {
 public:
  virtual ~SongRecognitionSession() = default;

  // Takes a copy of the buffer and returns at once; `sampleTime` is the
  // stream position of its first sample, in frames at the buffer's rate. A
  // position that does not follow the previous buffer starts a new stream.
  virtual void matchStreamingBuffer(const SongAudioBuffer& buffer, double sampleTime) = 0;
  // The delegate is held weakly.
  virtual void setDelegate(std::weak_ptr<SongSessionDelegate> delegate) = 0;
};

}  // namespace tz
