/*
 * A camera that plays image files from disk. open lists the source's files and gives them to a
 * Stream, whose worker thread sends a preview frame each interval and serves photo requests in
 * order. A photo is the raw bytes of the current file, after which the cursor moves on. The cursor
 * is shared by every stream the device opens, so a new stream continues the sequence. Requests are
 * queued under the stream's mutex and wake the worker through a condition variable; stop joins the
 * worker and fails whatever is still queued.
 */
#include "media/file_camera_device.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "media/media_error.h"

namespace tz {
namespace {

constexpr int kPreviewLongSide = 1280;

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The file decoded and shrunk to a preview size; nothing when undecodable.
std::optional<Image> previewImage(const std::vector<std::uint8_t>& bytes) {
  auto image = Image::decodeOrNil(bytes);
  if (!image) return std::nullopt;
  Image upright = image->normalized();
  // For example, a 4000 by 3000 image gives factor 0.32 and a 1280 by 960 preview. If scaling
  // fails, the full-size upright image is used.
  const int longSide = std::max(upright.pixelWidth(), upright.pixelHeight());
  if (longSide <= kPreviewLongSide) return upright;
  const double factor = static_cast<double>(kPreviewLongSide) / longSide;
  auto scaled =
      upright.scaledToPixelSize(std::max(1, static_cast<int>(upright.pixelWidth() * factor)),
                                std::max(1, static_cast<int>(upright.pixelHeight() * factor)));
  if (scaled) return scaled;
  return upright;
}

}  // namespace

class FileCameraDevice::Stream : public CaptureDeviceStream {
 public:
  Stream(std::vector<std::filesystem::path> files, std::shared_ptr<Cursor> cursor, double interval)
      : files_(std::move(files)), cursor_(std::move(cursor)), interval_(interval) {}
  ~Stream() override { stop(); }

  void start(FrameHandler onFrame) override {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) return;
    stopping_ = false;
    onFrame_ = std::move(onFrame);
    worker_ = std::thread([this] { run(); });
  }

  void stop() override {
    std::thread worker;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // The worker is moved out under the lock, so from here on capturePhoto sees a non-joinable
      // thread and fails new requests at once.
      worker = std::move(worker_);
    }
    wake_.notify_all();
    if (worker.joinable()) worker.join();
    // Photos asked for while stopped or stopping end with an error.
    std::deque<PhotoHandler> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(pending_);
    }
    for (auto& done : pending) {
      done({std::nullopt, MediaError::make(MediaError::sessionFailure,
                                           "The camera stopped before the photo was taken.")});
    }
  }

  void capturePhoto(PhotoHandler done) override {
    {
      std::lock_guard lock(mutex_);
      // lockedFail runs the handler while this stream's mutex is held, so that handler must not
      // call back into the stream.
      if (!worker_.joinable()) {
        lockedFail(done);
        return;
      }
      pending_.push_back(std::move(done));
    }
    wake_.notify_all();
  }

 private:
  static void lockedFail(const PhotoHandler& done) {
    done({std::nullopt,
          MediaError::make(MediaError::noActiveConnection, "The camera is not running.")});
  }

  std::filesystem::path currentFile() {
    std::lock_guard lock(cursor_->mutex);
    // The modulo keeps the shared index in range for this stream's own file list, which may be
    // shorter than the list of the stream that last advanced it.
    return files_[cursor_->index % files_.size()];
  }

  void advance() {
    std::lock_guard lock(cursor_->mutex);
    cursor_->index = (cursor_->index + 1) % files_.size();
  }

  // An unchanged file is not decoded again: its frame is sent as it was.
  void sendFrame() {
    auto bytes = readFile(currentFile());
    if (!bytes) return;
    // Comparing the whole contents means a file rewritten in place is decoded again, while an
    // unchanged one reuses lastFrame_. An undecodable file leaves no frame, and nothing is sent.
    if (!lastFrame_ || *bytes != lastBytes_) {
      lastFrame_ = previewImage(*bytes);
      lastBytes_ = std::move(*bytes);
    }
    if (lastFrame_) onFrame_(*lastFrame_);
  }

  void run() {
    // The first frame goes out as soon as the worker starts, before the first wait.
    sendFrame();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!pending_.empty()) {
        PhotoHandler done = std::move(pending_.front());
        pending_.pop_front();
        // The lock is released while the file is read and the handler runs, so capturePhoto and
        // stop are not held up by file work.
        lock.unlock();
        const auto file = currentFile();
        auto bytes = readFile(file);
        if (bytes) {
          advance();
          done({std::move(bytes), std::nullopt});
        } else {
          done({std::nullopt,
                MediaError::make(MediaError::unreadableFile,
                                 "The camera source " + file.string() + " could not be read.")});
        }
        // With a single file the picture cannot change, so no early frame is sent.
        if (files_.size() > 1) sendFrame();
        lock.lock();
        continue;
      }
      const bool woken = wake_.wait_for(lock, std::chrono::duration<double>(interval_),
                                        [this] { return stopping_ || !pending_.empty(); });
      // Only a timeout sends a frame. A wake for a request or for stop goes straight back to the
      // loop test.
      if (!woken) {
        lock.unlock();
        sendFrame();
        lock.lock();
      }
    }
  }

  std::vector<std::filesystem::path> files_;
  std::shared_ptr<Cursor> cursor_;
  double interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<PhotoHandler> pending_;
  FrameHandler onFrame_;
  std::thread worker_;
  // The worker's last decoded file and its preview (worker thread only).
  std::vector<std::uint8_t> lastBytes_;
  std::optional<Image> lastFrame_;
};

FileCameraDevice::FileCameraDevice(std::filesystem::path source, double frameInterval)
    : source_(std::move(source)), frameInterval_(frameInterval > 0 ? frameInterval : 0.2) {}

std::string FileCameraDevice::uniqueId() const { return "file:" + source_.string(); }

std::string FileCameraDevice::localizedName() const {
  return "Camera source " + source_.filename().string();
}

std::vector<std::filesystem::path> FileCameraDevice::files() const {
  std::error_code error;
  if (!std::filesystem::is_directory(source_, error)) {
    if (std::filesystem::is_regular_file(source_, error)) return {source_};
    return {};
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(source_, error)) {
    const std::string name = entry.path().filename().string();
    // Names starting with a dot are skipped. Sorting full paths within one folder gives name
    // order.
    if (name.empty() || name.front() == '.') continue;
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::shared_ptr<CaptureDeviceStream> FileCameraDevice::open() {
  auto list = files();
  if (list.empty()) {
    throw MediaError::make(MediaError::deviceUnavailable,
                           "The camera source " + source_.string() + " holds no image file.");
  }
  return std::make_shared<Stream>(std::move(list), cursor_, frameInterval_);
}

}  // namespace tz
