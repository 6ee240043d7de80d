// The default microphone through Qt Multimedia, on the Qt media thread.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <mutex>
#include <vector>

#include "media/audio_input_source.h"
#include "media/detail/qt_media_thread.h"
#include "media/media_error.h"

namespace tz {
namespace {

class MicrophoneInput : public AudioInputSource {
 public:
  // The device is looked up on first use: Qt Multimedia's set-up takes
  // seconds, and making the input must not pay it.
  MicrophoneInput() = default;
  // Destroying the input first stops any recording, which releases the QAudioSource on the Qt
  // media thread.
  ~MicrophoneInput() override { stop(); }

  AudioFormat format() const override {
    resolveDevice();
    // Without a microphone, the default AudioFormat is returned.
    if (device_.isNull()) return {};
    return {static_cast<double>(format_.sampleRate()),
            static_cast<std::uint32_t>(format_.channelCount())};
  }

  void start(Deliver deliver, std::function<void()>) override {
    resolveDevice();
    std::optional<Error> failure;
    // Setup runs on the Qt media thread and the caller waits for it. A failure is carried back in
    // the captured optional and thrown here on the caller's thread. If the work did not run, start
    // reports that there is no microphone.
    const bool ran = detail::runOnQtMediaThread([&] {
      // A second start while recording is ignored and keeps the first deliver callback.
      if (source_) return;
      if (device_.isNull()) {
        failure = MediaError::make(MediaError::noDevice, "No microphone is available.");
        return;
      }
      if (!device_.isFormatSupported(format_)) {
        failure = MediaError::make(MediaError::deviceUnavailable,
                                   "The microphone does not record float samples.");
        return;
      }
      auto* source = new QAudioSource(device_, format_);
      QIODevice* io = source->start();
      if (!io || source->error() != QAudio::NoError) {
        delete source;
        failure =
            MediaError::make(MediaError::deviceUnavailable, "The microphone could not be opened.");
        return;
      }
      const int channels = format_.channelCount();
      QObject::connect(io, &QIODevice::readyRead, source, [io, channels, deliver] {
        const QByteArray bytes = io->readAll();
        // readAll returns bytes; dividing by the float size and the channel count gives whole
        // frames. For example, 1000 bytes in stereo give 125 frames. The bytes of any partial
        // frame at the end are not delivered.
        const std::size_t frames =
            static_cast<std::size_t>(bytes.size()) / sizeof(float) / channels;
        if (frames > 0) deliver(reinterpret_cast<const float*>(bytes.constData()), frames);
      });
      source_ = source;
    });
    if (!ran) throw MediaError::make(MediaError::noDevice, "No microphone is available.");
    if (failure) throw *failure;
  }

  void stop() override {
    detail::runOnQtMediaThread([this] {
      if (!source_) return;
      source_->stop();
      source_->deleteLater();  // stop may be called from its own delivery
      source_ = nullptr;
    });
  }

 private:
  void resolveDevice() const {
    // call_once looks up the device at most once, even when format and start race. device_ and
    // format_ are mutable because the const format() fills them.
    std::call_once(resolved_, [this] {
      detail::runOnQtMediaThread([this] {
        device_ = QMediaDevices::defaultAudioInput();
        if (device_.isNull()) return;
        QAudioFormat preferred = device_.preferredFormat();
        // Missing preferred values fall back to 48000 Hz and one channel. Float samples are always
        // requested, and start checks that with isFormatSupported.
        format_.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
        format_.setChannelCount(preferred.channelCount() > 0 ? preferred.channelCount() : 1);
        format_.setSampleFormat(QAudioFormat::Float);
      });
    });
  }

  mutable std::once_flag resolved_;
  mutable QAudioDevice device_;
  mutable QAudioFormat format_;
  QAudioSource* source_ = nullptr;  // lives on the Qt media thread
};

}  // namespace

std::shared_ptr<AudioInputSource> makeMicrophoneInput() {
  return std::make_shared<MicrophoneInput>();
}

}  // namespace tz
