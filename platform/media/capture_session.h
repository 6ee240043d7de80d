#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "combine/publisher.h"
#include "combine/subject.h"
#include "media/capture_device.h"

namespace tz {

enum class SessionPreset { high, photo };
enum class PhotoQualityPrioritization { speed, balanced, quality };

// A device opened for a session. Making one opens the device.
class CaptureDeviceInput {
 public:
  // Throws the device's Error when it cannot be opened.
  static std::shared_ptr<CaptureDeviceInput> make(std::shared_ptr<CaptureDevice> device);

  const std::shared_ptr<CaptureDevice>& device() const { return device_; }
  const std::shared_ptr<CaptureDeviceStream>& stream() const { return stream_; }

 private:
  CaptureDeviceInput(std::shared_ptr<CaptureDevice> device,
                     std::shared_ptr<CaptureDeviceStream> stream)
      : device_(std::move(device)), stream_(std::move(stream)) {}
  std::shared_ptr<CaptureDevice> device_;
  std::shared_ptr<CaptureDeviceStream> stream_;
};

// A captured photo as the output hands it to its delegate.
class CapturePhoto {
 public:
  explicit CapturePhoto(std::optional<std::vector<std::uint8_t>> fileData)
      : fileData_(std::move(fileData)) {}
  // The encoded photo; nothing when the capture gave no data.
  const std::optional<std::vector<std::uint8_t>>& fileDataRepresentation() const {
    return fileData_;
  }

 private:
  std::optional<std::vector<std::uint8_t>> fileData_;
};

struct PhotoSettings {
  PhotoQualityPrioritization photoQualityPrioritization = PhotoQualityPrioritization::balanced;
};

// The still-photo output of a session. Thread-safe: captures are asked for on
// the main queue while the session worker connects and disconnects it.
class CapturePhotoOutput {
 public:
  // Called once per accepted capture, on the device's thread.
  using Delegate = std::function<void(const CapturePhoto&, const std::optional<Error>&)>;

  void setMaxPhotoQualityPrioritization(PhotoQualityPrioritization value);
  PhotoQualityPrioritization maxPhotoQualityPrioritization() const;

  // True while the output is in a running session that has an input.
  bool hasActiveConnection() const;

  // Asks the connected device for one photo; the delegate is called exactly
  // once for an accepted request. Without an active connection nothing is
  // captured and false is returned.
  bool capturePhoto(const PhotoSettings& settings, Delegate delegate);

 private:
  friend class CaptureSession;
  void connect(std::shared_ptr<CaptureDeviceStream> stream);
  void disconnect();

  mutable std::mutex mutex_;
  const void* session_ = nullptr;  // the session it was added to
  std::shared_ptr<CaptureDeviceStream> stream_;
  std::atomic<PhotoQualityPrioritization> maxQuality_ = PhotoQualityPrioritization::balanced;
};

// Connects one device input to one photo output and runs the device while
// running. Configured from one worker; its state may be read from any thread.
// Changes made between begin- and commitConfiguration take effect at commit.
class CaptureSession {
 public:
  CaptureSession() = default;
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void beginConfiguration();
  void commitConfiguration();

  void setSessionPreset(SessionPreset preset);
  SessionPreset sessionPreset() const;

  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
  std::vector<std::shared_ptr<CapturePhotoOutput>> outputs() const;

  // One input and one photo output at a time; an output belongs to one session.
  bool canAddInput(const CaptureDeviceInput& input) const;
  bool canAddOutput(const CapturePhotoOutput& output) const;
  // Throw Error(MediaError::invalidArgument) when the can-add check fails.
  void addInput(std::shared_ptr<CaptureDeviceInput> input);
  void addOutput(std::shared_ptr<CapturePhotoOutput> output);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeOutput(const std::shared_ptr<CapturePhotoOutput>& output);

  void startRunning();
  void stopRunning();
  bool isRunning() const;

  // Preview frames of the running input, sent on the device's thread.
  Publisher<Image> previewFrames() const { return frames_.publisher(); }

 private:
  // Starts or stops the stream and connects the output to match the state.
  void applyLocked();

  mutable std::mutex mutex_;
  std::atomic<SessionPreset> preset_ = SessionPreset::high;
  std::shared_ptr<CaptureDeviceInput> input_;
  std::shared_ptr<CapturePhotoOutput> output_;
  int configurationDepth_ = 0;
  bool running_ = false;
  std::shared_ptr<CaptureDeviceStream> streaming_;  // the stream started now
  PassthroughSubject<Image> frames_;
};

}  // namespace tz
