// Cameras through Qt Multimedia. Every Qt object lives on the Qt media thread.
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <chrono>
#include <map>

#include "graphics/detail/qt_bridge.h"
#include "media/detail/qt_capture.h"
#include "media/detail/qt_media_thread.h"
#include "media/media_error.h"

namespace tz::detail {
namespace {

// Frames closer together than this are dropped, so previews arrive at most about 15 times a
// second.
constexpr auto kMinimumFrameSpacing = std::chrono::milliseconds(66);

CaptureDevicePosition positionFromQt(QCameraDevice::Position position) {
  switch (position) {
    case QCameraDevice::BackFace:
      return CaptureDevicePosition::back;
    case QCameraDevice::FrontFace:
      return CaptureDevicePosition::front;
    default:
      return CaptureDevicePosition::unspecified;
  }
}

QCamera::TorchMode torchToQt(TorchMode mode) {
  switch (mode) {
    case TorchMode::on:
      return QCamera::TorchOn;
    case TorchMode::automatic:
      return QCamera::TorchAuto;
    default:
      return QCamera::TorchOff;
  }
}

TorchMode torchFromQt(QCamera::TorchMode mode) {
  switch (mode) {
    case QCamera::TorchOn:
      return TorchMode::on;
    case QCamera::TorchAuto:
      return TorchMode::automatic;
    default:
      return TorchMode::off;
  }
}

std::vector<std::uint8_t> jpegBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Converting to RGB888 drops any alpha channel, which JPEG cannot store, before saving at
  // quality 92.
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 92);
  return {bytes.begin(), bytes.end()};
}

// The Qt objects of one camera; created, used and deleted on the Qt thread.
struct QtCameraObjects {
  // Members are built in declaration order, so the camera, capture and sink all exist before the
  // session links them.
  explicit QtCameraObjects(const QCameraDevice& device) : camera(device) {
    session.setCamera(&camera);
    session.setImageCapture(&imageCapture);
    session.setVideoSink(&sink);
  }
  QCamera camera;
  QMediaCaptureSession session;
  QImageCapture imageCapture;
  QVideoSink sink;
};

class QtCameraDevice : public CaptureDevice, public std::enable_shared_from_this<QtCameraDevice> {
 public:
  explicit QtCameraDevice(const QCameraDevice& device)
      : id_(device.id().toStdString()),
        name_(device.description().toStdString()),
        position_(positionFromQt(device.position())) {
    // The Qt objects are built on the media thread. If that thread cannot run the work, objects_
    // stays null and open refuses the device.
    runOnQtMediaThread([&] { objects_ = new QtCameraObjects(device); });
  }
  ~QtCameraDevice() override {
    QtCameraObjects* objects = objects_;
    // If the media thread can no longer run work, the objects are deleted on the current thread
    // instead.
    if (!runOnQtMediaThread([objects] { delete objects; })) delete objects;
  }

  std::string uniqueId() const override { return id_; }
  std::string localizedName() const override { return name_; }
  CaptureDevicePosition position() const override { return position_; }
  CaptureDeviceType deviceType() const override {
    // A camera that Qt reports as neither front nor back is treated as external.
    return position_ == CaptureDevicePosition::unspecified
               ? CaptureDeviceType::external
               : CaptureDeviceType::builtInWideAngleCamera;
  }

  bool hasTorch() const override {
    bool supported = false;
    // Each query waits while it runs on the media thread, where the camera objects live.
    runOnQtMediaThread(
        [&] { supported = objects_->camera.isTorchModeSupported(QCamera::TorchOn); });
    return supported;
  }
  TorchMode torchMode() const override {
    TorchMode mode = TorchMode::off;
    runOnQtMediaThread([&] { mode = torchFromQt(objects_->camera.torchMode()); });
    return mode;
  }
  void lockForConfiguration() override {
    // Locking only checks that Qt media is usable. There is no configuration lock to release, so
    // unlock does nothing.
    if (!qtMediaAvailable()) {
      throw MediaError::make(MediaError::deviceUnavailable, "The camera cannot be configured.");
    }
  }
  void unlockForConfiguration() override {}
  void setTorchMode(TorchMode mode) override {
    runOnQtMediaThread([&] { objects_->camera.setTorchMode(torchToQt(mode)); });
  }

  std::shared_ptr<CaptureDeviceStream> open() override;

  QtCameraObjects* objects_ = nullptr;

 private:
  std::string id_;
  std::string name_;
  CaptureDevicePosition position_;
};

class QtCameraStream : public CaptureDeviceStream {
 public:
  explicit QtCameraStream(std::shared_ptr<QtCameraDevice> device) : device_(std::move(device)) {}
  ~QtCameraStream() override { stop(); }

  void start(FrameHandler onFrame) override {
    auto* objects = device_->objects_;
    runOnQtMediaThread([&] {
      // The three handlers capture this as a raw pointer. stop, which the destructor also calls,
      // disconnects them before the stream goes away.
      frameConnection_ =
          QObject::connect(&objects->sink, &QVideoSink::videoFrameChanged, qtMediaContext(),
                           [this, onFrame](const QVideoFrame& frame) {
                             const auto now = std::chrono::steady_clock::now();
                             // For example, frames arriving 40 ms apart at 0, 40 and 80 ms: 0 is
                             // kept, 40 is dropped, and 80 is kept, because a dropped frame leaves
                             // lastFrame_ unchanged.
                             if (now - lastFrame_ < kMinimumFrameSpacing) return;
                             lastFrame_ = now;
                             auto bitmap = bitmapFromQImage(frame.toImage());
                             if (bitmap) onFrame(Image(std::move(bitmap)));
                           });
      captureConnection_ = QObject::connect(&objects->imageCapture, &QImageCapture::imageCaptured,
                                            qtMediaContext(), [this](int id, const QImage& image) {
                                              finish(id, {jpegBytes(image), std::nullopt});
                                            });
      errorConnection_ = QObject::connect(
          &objects->imageCapture, &QImageCapture::errorOccurred, qtMediaContext(),
          [this](int id, QImageCapture::Error, const QString& text) {
            finish(id, {std::nullopt,
                        MediaError::make(MediaError::sessionFailure, text.toStdString())});
          });
      objects->camera.start();
    });
  }

  void stop() override {
    auto* objects = device_->objects_;
    runOnQtMediaThread([&] {
      QObject::disconnect(frameConnection_);
      QObject::disconnect(captureConnection_);
      QObject::disconnect(errorConnection_);
      objects->camera.stop();
      // Every photo still waiting is failed before the map is cleared. The connections were cut
      // above, so their results can no longer reach finish.
      for (auto& [id, done] : pending_) {
        done({std::nullopt, MediaError::make(MediaError::sessionFailure,
                                             "The camera stopped before the photo was taken.")});
      }
      pending_.clear();
    });
  }

  void capturePhoto(PhotoHandler done) override {
    auto* objects = device_->objects_;
    const bool ran = runOnQtMediaThread([&] {
      if (!objects->imageCapture.isReadyForCapture()) {
        done({std::nullopt,
              MediaError::make(MediaError::sessionFailure, "The camera is not ready.")});
        return;
      }
      // capture returns a request id, negative on failure. The id is the key under which
      // imageCaptured or errorOccurred finds the handler.
      const int id = objects->imageCapture.capture();
      if (id < 0) {
        done({std::nullopt, MediaError::make(MediaError::sessionFailure,
                                             objects->imageCapture.errorString().toStdString())});
        return;
      }
      pending_[id] = std::move(done);
    });
    // If the media thread did not run the work, the handler was never moved and is called here
    // with a no-device error.
    if (!ran) done({std::nullopt, MediaError::make(MediaError::noDevice, "No camera.")});
  }

 private:
  void finish(int id, CapturePhotoResult result) {
    auto found = pending_.find(id);
    // Unknown ids, such as requests that stop already failed, are ignored. The handler leaves the
    // map before it runs, so it may start a new capture.
    if (found == pending_.end()) return;
    auto done = std::move(found->second);
    pending_.erase(found);
    done(std::move(result));
  }

  std::shared_ptr<QtCameraDevice> device_;
  QMetaObject::Connection frameConnection_;
  QMetaObject::Connection captureConnection_;
  QMetaObject::Connection errorConnection_;
  std::chrono::steady_clock::time_point lastFrame_;
  std::map<int, PhotoHandler> pending_;  // only touched on the Qt thread
};

std::shared_ptr<CaptureDeviceStream> QtCameraDevice::open() {
  if (!qtMediaAvailable() || !objects_) {
    throw MediaError::make(MediaError::deviceUnavailable, "The camera cannot be opened.");
  }
  // The stream holds the device by shared pointer, which keeps the Qt objects alive while the
  // stream exists.
  return std::make_shared<QtCameraStream>(shared_from_this());
}

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> qtCameraDevices() {
  QList<QCameraDevice> inputs;
  // If the media thread cannot run the query, no cameras are listed.
  if (!runOnQtMediaThread([&] { inputs = QMediaDevices::videoInputs(); })) return {};
  std::vector<std::shared_ptr<CaptureDevice>> devices;
  for (const QCameraDevice& input : inputs)
    devices.push_back(std::make_shared<QtCameraDevice>(input));
  return devices;
}

}  // namespace tz::detail
