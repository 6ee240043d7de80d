#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tz::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One scripted answer. With `stall` set the server reads the request and then
// keeps the connection open without answering until the client goes away or
// the server is destroyed.
// With status 0 the body is sent as it is (no status line or headers added)
// and the connection is closed.
struct FakeResponse {
  int status = 200;
  HeaderList headers;
  std::string body;
  bool stall = false;

  static FakeResponse json(int status, std::string body);
  static FakeResponse stalled();
  static FakeResponse rawBytes(std::string bytes);
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  HeaderList headers;
  std::string body;

  // Case-insensitive lookup of the first header with that name.
  std::optional<std::string> header(const std::string& name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port. Answers come
// from a queue of scripted responses (404 when it is empty) or from a handler.
// Every request is recorded. The destructor closes every connection, stalled
// ones included, and joins its threads.
class FakeHttpServer {
 public:
  FakeHttpServer();
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseURL() const;

  void enqueue(FakeResponse response);
  void setHandler(std::function<FakeResponse(const RecordedRequest&)> handler);

  std::vector<RecordedRequest> requests() const;

  // Blocks until `count` requests have arrived or the time-out passes.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Blocks until a client has closed a stalled connection, or the time-out passes.
  bool waitForStalledDisconnect(std::chrono::milliseconds timeout) const;
  std::size_t stalledDisconnects() const;

 private:
  void acceptLoop();
  void serveConnection(int fd);
  FakeResponse responseFor(const RecordedRequest& request);
  // Waits until `fd` is readable; false when the server is stopping.
  bool waitReadable(int fd);

  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<FakeResponse> queue_;
  std::function<FakeResponse(const RecordedRequest&)> handler_;
  std::vector<RecordedRequest> requests_;
  std::size_t stalledDisconnects_ = 0;

  std::mutex threadsMutex_;
  std::vector<std::thread> connectionThreads_;
  std::thread acceptThread_;
};

}  // namespace tz::testing
