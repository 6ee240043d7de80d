/*
 * Test doubles for the song search's audio engine, audio session and recognition session. The
 * engine and audio session append each call to `calls` and throw while their fail flag is set, so
 * tests can assert call order and recovery. The recognition fake keeps the buffers and sample
 * times it receives, and lets a test deliver a match itself through `find`.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/song_recognition_session.h"
#include "scan/song/song_search_audio.h"

namespace tz::testing {

// Records every call; start() throws while `failStart` is set. One tap per bus.
class ScriptedAudioEngine : public SongSearchAudioEngine {
 public:
  void installTap(int bus, std::uint32_t bufferSize, TapBlock block) override {
    // A second installTap without a removeTap in between throws, which lets a test prove that an
    // earlier tap was removed; the throw comes before the call is logged.
    if (tap) throw Error::described("test.engine", 1, "bus already has a tap");
    calls.push_back("installTap " + std::to_string(bus) + " " + std::to_string(bufferSize));
    tap = std::move(block);
  }
  void removeTap(int bus) override {
    calls.push_back("removeTap " + std::to_string(bus));
    // Clearing the tap is what allows the next installTap to succeed.
    tap = nullptr;
  }
  void start() override {
    calls.push_back("start");
    // The call is logged before the throw, and `running` stays false when start fails.
    if (failStart) throw Error::described("test.engine", 2, "no input device");
    running = true;
  }
  void stop() override {
    calls.push_back("stop");
    running = false;
  }

  bool failStart = false;
  bool running = false;
  TapBlock tap;
  std::vector<std::string> calls;
};

class ScriptedAudioSession : public SongSearchAudioSession {
 public:
  void setPlayAndRecordCategory() override {
    calls.push_back("category");
    // As with the engine, the call is logged first and then the refusal is thrown.
    if (failCategory) throw Error::described("test.session", 1, "category refused");
  }
  void setActive(bool value) override {
    calls.push_back(value ? "activate" : "deactivate");
    active = value;
  }
  bool failCategory = false;
  bool active = false;
  std::vector<std::string> calls;
};

// Keeps the buffers it is given; the test plays the session's delegate calls.
class ScriptedRecognitionSession : public SongRecognitionSession {
 public:
  void matchStreamingBuffer(const SongAudioBuffer& buffer, double sampleTime) override {
    buffers.push_back(buffer);
    times.push_back(sampleTime);
  }
  void setDelegate(std::weak_ptr<SongSessionDelegate> value) override {
    delegate = std::move(value);
  }
  void find(const SongMatch& match) {
    // The delegate is held weakly: once it is gone, find does nothing; otherwise the match reaches
    // it synchronously on the caller's thread.
    if (auto target = delegate.lock()) target->didFind(*this, match);
  }

  std::weak_ptr<SongSessionDelegate> delegate;
  std::vector<SongAudioBuffer> buffers;
  std::vector<double> times;
};

}  // namespace tz::testing
