#include "fake_http_server/fake_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tz::testing {
namespace {

// Works on a copy and passes each byte through unsigned char, because tolower on a negative char
// is undefined.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Strips spaces and tabs at both ends only, so "  gzip \t" gives "gzip" and an all-blank value
// gives "".
std::string trimmed(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Only the phrase text comes from this table; any other status, such as 418, is sent with the
// generic phrase "Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Loops because send may write only part of the data; MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of SIGPIPE, EINTR retries, and 0 or any other error returns false.
bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FakeResponse FakeResponse::json(int status, std::string body) {
  return FakeResponse{status, {{"Content-Type", "application/json"}}, std::move(body), false};
}

// Status 0 makes serveConnection write the body unframed and then close the connection.
FakeResponse FakeResponse::rawBytes(std::string bytes) {
  return FakeResponse{0, {}, std::move(bytes), false};
}

// Status and body keep their defaults, since serveConnection checks stall before it looks at
// status.
FakeResponse FakeResponse::stalled() {
  FakeResponse response;
  response.stall = true;
  return response;
}

// Linear scan over lowercased names, so among duplicate headers the first one wins.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  auto wanted = lowercased(name);
  for (const auto& [key, value] : headers) {
    if (lowercased(key) == wanted) return value;
  }
  return std::nullopt;
}

FakeHttpServer::FakeHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("fake server: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back into port_.
  address.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("fake server: bind or listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Nothing is ever written to this pipe; its read end becomes readable (EOF) once the destructor
  // closes the write end.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("fake server: pipe failed");
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  // Started last, after every descriptor is set, because acceptLoop uses listenFd_ and wakeRead_
  // at once.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeHttpServer::~FakeHttpServer() {
  // Closing the write end makes the read end readable for every waiter.
  ::close(wakeWrite_);
  // The accept thread is joined first, so no connection thread can be appended while the list is
  // swapped out.
  acceptThread_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(threadsMutex_);
    threads.swap(connectionThreads_);
  }
  for (auto& thread : threads) thread.join();
  ::close(wakeRead_);
  ::close(listenFd_);
}

std::string FakeHttpServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeHttpServer::enqueue(FakeResponse response) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(response));
}

void FakeHttpServer::setHandler(std::function<FakeResponse(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// The predicate is checked under mutex_, so a notify between check and wait is not lost; returns
// false if the timeout passes with fewer than count requests recorded.
bool FakeHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool FakeHttpServer::waitForStalledDisconnect(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return stalledDisconnects_ > 0; });
}

std::size_t FakeHttpServer::stalledDisconnects() const {
  std::lock_guard lock(mutex_);
  return stalledDisconnects_;
}

bool FakeHttpServer::waitReadable(int fd) {
  // Polls with no timeout on both descriptors; the pipe is checked first, so shutdown wins even
  // while a client keeps sending.
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  while (true) {
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

// A failed accept is skipped; the loop ends only when waitReadable reports shutdown or a poll
// error.
void FakeHttpServer::acceptLoop() {
  while (waitReadable(listenFd_)) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(threadsMutex_);
    connectionThreads_.emplace_back([this, fd] {
      serveConnection(fd);
      ::close(fd);
    });
  }
}

// The handler is copied out and called without mutex_ held, so it may call enqueue or requests
// without deadlocking.
FakeResponse FakeHttpServer::responseFor(const RecordedRequest& request) {
  std::function<FakeResponse(const RecordedRequest&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      FakeResponse response = std::move(queue_.front());
      queue_.pop_front();
      return response;
    }
    handler = handler_;
  }
  if (handler) return handler(request);
  return FakeResponse::json(404, R"({"error":"no scripted response"})");
}

// Serves several requests on one connection, with buffer carrying leftover bytes into the next
// request; any return lets the thread's lambda close fd.
void FakeHttpServer::serveConnection(int fd) {
  std::string buffer;
  char chunk[16384];
  auto readMore = [&]() -> bool {
    if (!waitReadable(fd)) return false;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  };
  while (true) {
    std::size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore()) return;
      // Not HTTP (a TLS hello, say): hang up like a plain server would.
      if (!std::isupper(static_cast<unsigned char>(buffer[0]))) return;
    }
    RecordedRequest request;
    std::string head = buffer.substr(0, headerEnd);
    // Adding 4 drops the blank-line terminator, so buffer starts at the body.
    buffer.erase(0, headerEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "POST /v1/x?y=1 HTTP/1.1" the method is "POST" and the target is "/v1/x?y=1".
    auto firstSpace = requestLine.find(' ');
    auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // Each later line is split at its first colon; lines without a colon are skipped.
    while (lineEnd != std::string::npos) {
      std::size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      std::string line =
          head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
    // A client that sent this waits for the interim reply before sending the body, so it must go
    // out before the body is read.
    if (lowercased(request.header("Expect").value_or("")) == "100-continue") {
      if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    }
    // For "5\r\nhello\r\n0\r\n\r\n", "hello" is appended, and the size-0 chunk ends the loop after
    // its +2 consumes the final CRLF.
    if (lowercased(request.header("Transfer-Encoding").value_or("")) == "chunked") {
      while (true) {
        std::size_t sizeEnd;
        while ((sizeEnd = buffer.find("\r\n")) == std::string::npos) {
          if (!readMore()) return;
        }
        std::size_t size = std::stoul(buffer.substr(0, sizeEnd), nullptr, 16);
        buffer.erase(0, sizeEnd + 2);
        while (buffer.size() < size + 2) {
          if (!readMore()) return;
        }
        request.body.append(buffer, 0, size);
        buffer.erase(0, size + 2);
        if (size == 0) break;
      }
    } else {
      // With no Content-Length the body is empty.
      std::size_t length = std::stoul(request.header("Content-Length").value_or("0"));
      while (buffer.size() < length) {
        if (!readMore()) return;
      }
      request.body = buffer.substr(0, length);
      buffer.erase(0, length);
    }
    // The response is taken before the request is recorded, so a waiter woken by waitForRequests
    // finds that queue entry already consumed.
    FakeResponse response = responseFor(request);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    changed_.notify_all();
    if (response.stall) {
      // Hold the connection until the client leaves or the server stops.
      while (waitReadable(fd)) {
        if (::recv(fd, chunk, sizeof chunk, 0) <= 0) {
          {
            std::lock_guard lock(mutex_);
            ++stalledDisconnects_;
          }
          changed_.notify_all();
          return;
        }
      }
      return;
    }
    if (response.status == 0) {
      sendAll(fd, response.body);
      return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                        reasonPhrase(response.status) + "\r\n";
    for (const auto& [key, value] : response.headers) reply += key + ": " + value + "\r\n";
    // Content-Length is always added from the body size, after any scripted headers.
    reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
    reply += response.body;
    if (!sendAll(fd, reply)) return;
  }
}

}  // namespace tz::testing
