#pragma once

#include <thread>

namespace tz::testing {

// A TLS server on 127.0.0.1 whose certificate, made at start, is signed by
// itself and names 127.0.0.1. It answers every request with 200 "ok", so a
// client that skipped certificate checks would succeed. Stops when destroyed.
class SelfSignedTlsServer {
 public:
  SelfSignedTlsServer();
  ~SelfSignedTlsServer();
  SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
  SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

  int port() const { return port_; }

 private:
  void serve();

  struct Tls;
  Tls* tls_ = nullptr;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace tz::testing
