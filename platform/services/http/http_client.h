#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "dispatch/task.h"
#include "services/http/http_types.h"
#include "services/http/url_error.h"

namespace tz {

// HTTP(S) transfers on one worker thread of their own. Certificates and host
// names are always checked, redirects are not followed, only http and https
// are spoken. Nothing is logged; headers in particular never leave the request.
class HttpClient {
 public:
  using Completion = std::function<void(HttpResult)>;

  HttpClient();
  // Aborts running transfers (their completions get URLError::cancelled) and
  // stops the worker. It may run inside one of the client's own completions.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client.
  static std::shared_ptr<HttpClient> shared();

  // Starts the transfer. `completion` runs exactly once, on the worker thread
  // (on the caller's when the network library cannot be opened).
  // Cancelling the token aborts the transfer at once (the connection is
  // closed) and the completion gets URLError::cancelled.
  void send(HttpRequest request, CancellationToken token, Completion completion);

 private:
  struct Worker;
  std::mutex workerMutex_;
  std::unique_ptr<Worker> worker_;  // made by the first request
};

}  // namespace tz
