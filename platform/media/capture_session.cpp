/*
 * Connects one device input and one photo output in a session that runs the input's stream while
 * running and lends that stream to the output for photos. Every change to input, output or running
 * state ends in applyLocked under the session mutex, which stops and starts streams and connects
 * the output to match. beginConfiguration defers that until the matching commit. The output holds
 * only a stream pointer under its own mutex, and its session_ pointer marks it as taken. The
 * session mutex is taken before an output's mutex.
 */
#include "media/capture_session.h"

#include <algorithm>

#include "media/media_error.h"

namespace tz {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::make(
    std::shared_ptr<CaptureDevice> device) {
  if (!device) throw MediaError::make(MediaError::invalidArgument, "There is no capture device.");
  auto stream = device->open();
  // The device is opened before the input exists, so a failing open throws and no input is made.
  // The private constructor rules out make_shared, hence the explicit new.
  return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device), stream));
}

void CapturePhotoOutput::setMaxPhotoQualityPrioritization(PhotoQualityPrioritization value) {
  maxQuality_ = value;
}

PhotoQualityPrioritization CapturePhotoOutput::maxPhotoQualityPrioritization() const {
  return maxQuality_;
}

bool CapturePhotoOutput::hasActiveConnection() const {
  std::lock_guard lock(mutex_);
  return stream_ != nullptr;
}

bool CapturePhotoOutput::capturePhoto(const PhotoSettings&, Delegate delegate) {
  std::shared_ptr<CaptureDeviceStream> stream;
  {
    std::lock_guard lock(mutex_);
    // The stream is copied out under the lock and used after it is released, so a concurrent
    // disconnect cannot free it mid-call, and the device call runs without holding the output's
    // mutex.
    stream = stream_;
  }
  if (!stream) return false;
  stream->capturePhoto([delegate = std::move(delegate)](CapturePhotoResult result) {
    // An empty delegate is skipped. The photo is wrapped even when there is no file data, so on
    // failure the delegate gets an empty photo together with the error.
    if (delegate) delegate(CapturePhoto(std::move(result.fileData)), result.error);
  });
  return true;
}

void CapturePhotoOutput::connect(std::shared_ptr<CaptureDeviceStream> stream) {
  std::lock_guard lock(mutex_);
  stream_ = std::move(stream);
}

void CapturePhotoOutput::disconnect() {
  std::lock_guard lock(mutex_);
  stream_.reset();
}

CaptureSession::~CaptureSession() {
  std::lock_guard lock(mutex_);
  if (output_) {
    // The output is disconnected and released from this session before the stream stops, so it can
    // be added to another session afterwards.
    output_->disconnect();
    std::lock_guard outputLock(output_->mutex_);
    output_->session_ = nullptr;
  }
  if (streaming_) streaming_->stop();
}

void CaptureSession::beginConfiguration() {
  std::lock_guard lock(mutex_);
  ++configurationDepth_;
}

void CaptureSession::commitConfiguration() {
  std::lock_guard lock(mutex_);
  // Extra commits do not push the depth below zero. State is applied only at depth zero: two
  // begins followed by two commits apply on the second commit.
  if (configurationDepth_ > 0) --configurationDepth_;
  applyLocked();
}

// preset_ is atomic, so the preset is read and written without the mutex.
void CaptureSession::setSessionPreset(SessionPreset preset) { preset_ = preset; }

SessionPreset CaptureSession::sessionPreset() const { return preset_; }

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
  std::lock_guard lock(mutex_);
  if (!input_) return {};
  return {input_};
}

std::vector<std::shared_ptr<CapturePhotoOutput>> CaptureSession::outputs() const {
  std::lock_guard lock(mutex_);
  if (!output_) return {};
  return {output_};
}

bool CaptureSession::canAddInput(const CaptureDeviceInput& input) const {
  std::lock_guard lock(mutex_);
  return input_ == nullptr && input.stream() != nullptr;
}

bool CaptureSession::canAddOutput(const CapturePhotoOutput& output) const {
  std::lock_guard lock(mutex_);
  std::lock_guard outputLock(output.mutex_);
  return output_ == nullptr && output.session_ == nullptr;
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
  // canAddInput takes the session lock itself, so it is called before this method locks;
  // std::mutex is not recursive.
  if (!input || !canAddInput(*input)) {
    throw MediaError::make(MediaError::invalidArgument,
                           "The input cannot be added to the session.");
  }
  std::lock_guard lock(mutex_);
  input_ = std::move(input);
  applyLocked();
}

void CaptureSession::addOutput(std::shared_ptr<CapturePhotoOutput> output) {
  if (!output || !canAddOutput(*output)) {
    throw MediaError::make(MediaError::invalidArgument,
                           "The output cannot be added to the session.");
  }
  std::lock_guard lock(mutex_);
  {
    std::lock_guard outputLock(output->mutex_);
    // With session_ set, canAddOutput refuses this output for any session until removeOutput or
    // the destructor clears it.
    output->session_ = this;
  }
  output_ = std::move(output);
  applyLocked();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  std::lock_guard lock(mutex_);
  // Removing an input that is not the current one does nothing.
  if (!input || input != input_) return;
  input_.reset();
  applyLocked();
}

void CaptureSession::removeOutput(const std::shared_ptr<CapturePhotoOutput>& output) {
  std::lock_guard lock(mutex_);
  if (!output || output != output_) return;
  // Disconnected here because once output_ is reset, applyLocked no longer reaches this output.
  output_->disconnect();
  {
    std::lock_guard outputLock(output_->mutex_);
    output_->session_ = nullptr;
  }
  output_.reset();
  applyLocked();
}

void CaptureSession::startRunning() {
  std::lock_guard lock(mutex_);
  running_ = true;
  applyLocked();
}

void CaptureSession::stopRunning() {
  std::lock_guard lock(mutex_);
  running_ = false;
  applyLocked();
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void CaptureSession::applyLocked() {
  // Inside a configuration nothing changes; commitConfiguration calls this again when the depth
  // returns to zero.
  if (configurationDepth_ > 0) return;
  std::shared_ptr<CaptureDeviceStream> wanted =
      running_ && input_ ? input_->stream() : std::shared_ptr<CaptureDeviceStream>();
  if (streaming_ != wanted) {
    // On a change, the output is disconnected and the old stream stopped before any new one
    // starts, so no photo is asked of a stopping stream.
    if (output_) output_->disconnect();
    if (streaming_) streaming_->stop();
    streaming_ = wanted;
    if (streaming_) {
      // The frame callback captures a copy of the subject rather than this, so sending frames does
      // not touch the session or its mutex.
      PassthroughSubject<Image> frames = frames_;
      streaming_->start([frames](const Image& frame) { frames.send(frame); });
    }
  }
  // This also runs when the stream did not change, so an output added to a running session is
  // connected at once.
  if (output_) {
    if (streaming_) {
      output_->connect(streaming_);
    } else {
      output_->disconnect();
    }
  }
}

}  // namespace tz
