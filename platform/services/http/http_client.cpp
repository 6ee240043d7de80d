/*
 * Runs HTTP requests on one background worker thread through libcurl's multi interface, loading
 * the library with the first request. send wraps a request in a Transfer and queues it under a
 * mutex; the worker loop puts queued transfers onto easy handles, drives them, turns finished ones
 * into a response or a URLError, and aborts those whose token is cancelled. Each completion is
 * called once, on the worker thread, or on the sender's when refused before queuing. Destroying
 * the client stops the loop and ends every outstanding transfer as cancelled.
 */
#include "services/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/dynamic_library.h"

namespace tz {
namespace {

// Cancellation wakes the worker; the short poll is only a safety net.
constexpr int kActivePollMilliseconds = 50;
// With nothing active the loop waits up to a second; a wake-up from enqueue, cancellation or
// shutdown ends the wait sooner.
constexpr int kIdlePollMilliseconds = 1000;

// The transfer library and its many dependencies are opened with the first
// request (dlopen), not with the program.
#define TZ_CURL_FUNCTIONS(X)                       \
  X(curl_global_init, global_init)                 \
  X(curl_easy_init, easy_init)                     \
  X(curl_easy_cleanup, easy_cleanup)               \
  X(curl_easy_setopt, easy_setopt)                 \
  X(curl_easy_getinfo, easy_getinfo)               \
  X(curl_easy_strerror, easy_strerror)             \
  X(curl_slist_append, slist_append)               \
  X(curl_slist_free_all, slist_free_all)           \
  X(curl_multi_init, multi_init)                   \
  X(curl_multi_cleanup, multi_cleanup)             \
  X(curl_multi_add_handle, multi_add_handle)       \
  X(curl_multi_remove_handle, multi_remove_handle) \
  X(curl_multi_perform, multi_perform)             \
  X(curl_multi_poll, multi_poll)                   \
  X(curl_multi_wakeup, multi_wakeup)               \
  X(curl_multi_info_read, multi_info_read)

// Each listed function becomes a member pointer resolved by name from the loaded library. Members
// initialise in declaration order, so started runs global_init only after every pointer is set,
// and failure() reports the first condition that did not hold.
struct CurlLibrary {
  DynamicLibrary library{"libcurl.so.4"};
#define TZ_DECLARE(name, member) \
  decltype(&::name) member = library.function<decltype(::name)>(#name);
  TZ_CURL_FUNCTIONS(TZ_DECLARE)
#undef TZ_DECLARE
  const bool started = library.failure().empty() && global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  std::string failure() const {
    return !library.failure().empty() ? library.failure()
           : started                  ? std::string()
                                      : std::string("libcurl did not start");
  }
};

// Opened once, on first use.
const CurlLibrary& curl() {
  static const CurlLibrary api;
  return api;
}

// One request in flight. The easy handle and header list live exactly as long as this object, and
// libcurl's callbacks receive its address, which stays fixed because it is always held by
// unique_ptr.
struct Transfer {
  HttpRequest request;
  CancellationToken token;
  HttpClient::Completion completion;
  CancellationRegistration wakeOnCancel;

  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpResponse response;
  bool tooLarge = false;
  bool cancelled = false;

  ~Transfer() {
    wakeOnCancel.reset();
    if (easy) curl().easy_cleanup(easy);
    if (headerList) curl().slist_free_all(headerList);
  }

  // Latches: once the token reports cancelled, the flag stays set, so errorFor and collectFinished
  // see the same answer.
  bool checkCancelled() {
    if (!cancelled && token.isCancelled()) cancelled = true;
    return cancelled;
  }
};

size_t writeBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  // Returning a count other than the one handed in makes libcurl stop the transfer; tooLarge lets
  // errorFor report dataLengthExceedsMaximum rather than a write error. With a 1000-byte limit,
  // 900 bytes held and a 200-byte chunk, 1100 exceeds it.
  if (transfer->response.body.size() + length > transfer->request.maxResponseBytes) {
    transfer->tooLarge = true;
    return 0;  // makes the transfer fail with a write error
  }
  transfer->response.body.append(data, length);
  return length;
}

size_t writeHeader(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();  // an interim answer (100 Continue) came before
    return length;
  }
  auto colon = line.find(':');
  // Lines without a colon, such as the blank line ending the headers, are skipped; duplicate names
  // are all kept in arrival order.
  if (colon == std::string_view::npos) return length;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  transfer->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return length;
}

// A nonzero return aborts the transfer; collectFinished then sees a failure code with cancelled
// set and reports cancellation.
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->checkCancelled() ? 1 : 0;
}

// True once the transfer reached a server.
bool reachedServer(const Transfer& transfer) {
  // A non-empty primary IP means a connection was made, which separates a server's bad reply from
  // a local failure with the same code.
  char* address = nullptr;
  return curl().easy_getinfo(transfer.easy, CURLINFO_PRIMARY_IP, &address) == CURLE_OK &&
         address != nullptr && *address != '\0';
}

// A server that answered with something that is not HTTP, or with headers
// past the library's limits (a single header line past its limit is reported
// as running out of memory).
std::optional<Error> badServerResponse(CURLcode code, const Transfer& transfer,
                                       const std::string& detail) {
  // The search leaves off the first letter so that both "Too large" and "too large" in the detail
  // match.
  const bool headersTooLarge = detail.find("oo large response header") != std::string::npos ||
                               (code == CURLE_OUT_OF_MEMORY && reachedServer(transfer));
  if (headersTooLarge) {
    return URLError::make(URLError::badServerResponse, URLError::kHeadersTooLarge, detail);
  }
  // UNSUPPORTED_PROTOCOL after a connection means the reply was not HTTP; without one the URL's
  // scheme was refused, which the switch below reports as unsupportedURL.
  const bool malformed = code == CURLE_WEIRD_SERVER_REPLY ||
                         (code == CURLE_UNSUPPORTED_PROTOCOL && reachedServer(transfer));
  if (malformed) return URLError::make(URLError::badServerResponse, detail);
  return std::nullopt;
}

Error errorFor(CURLcode code, const Transfer& transfer) {
  std::string detail = transfer.errorBuffer[0] ? transfer.errorBuffer : curl().easy_strerror(code);
  // Checked first, because an abort through onProgress also yields a failure code that would
  // otherwise map to another error.
  if (transfer.cancelled) return URLError::make(URLError::cancelled);
  if (auto bad = badServerResponse(code, transfer, detail)) return *bad;
  // FILESIZE_EXCEEDED comes from the MAXFILESIZE limit when the server announces a larger size up
  // front; tooLarge from writeBody when the body grows past it.
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return URLError::make(URLError::dataLengthExceedsMaximum, detail);
  }
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return URLError::make(URLError::timedOut, detail);
    case CURLE_URL_MALFORMAT:
      return URLError::make(URLError::badURL, detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return URLError::make(URLError::unsupportedURL, detail);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return URLError::make(URLError::cannotFindHost, detail);
    case CURLE_COULDNT_CONNECT:
      return URLError::make(URLError::cannotConnectToHost, detail);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return URLError::make(URLError::networkConnectionLost, detail);
    case CURLE_PEER_FAILED_VERIFICATION:
      return URLError::make(URLError::serverCertificateUntrusted, detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
      return URLError::make(URLError::secureConnectionFailed, detail);
    default:
      return URLError::make(URLError::unknown, detail);
  }
}

// Sets up the easy handle; false when the request itself is unusable.
bool configure(Transfer& transfer) {
  transfer.easy = curl().easy_init();
  if (!transfer.easy) return false;
  CURL* easy = transfer.easy;
  const HttpRequest& request = transfer.request;
  curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // Only http and https are allowed and redirects are not followed, so a request stays on the URL
  // it was given.
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  // Rounded up to whole milliseconds with a 1 ms floor: 2.5 s gives 2500, and 0 or a negative
  // value gives 1, since 0 would mean no timeout to libcurl.
  auto timeoutMs = static_cast<long>(std::ceil(std::max(0.001, request.timeoutSeconds) * 1000));
  curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.maxResponseBytes));
  // An empty string offers every encoding libcurl supports and has it decode the body, so
  // maxResponseBytes in writeBody counts decoded bytes.
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl().easy_setopt(easy, CURLOPT_USERAGENT, "Tezmo");
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, writeHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  // Progress must be on for the transfer-info callback to run, which is how a cancelled token
  // stops a transfer midway.
  curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  curl().easy_setopt(easy, CURLOPT_PRIVATE, &transfer);

  for (const auto& [name, value] : request.headers) {
    // A line break would let a value smuggle in headers of its own.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      return false;
    }
    transfer.headerList = curl().slist_append(transfer.headerList, (name + ": " + value).c_str());
  }
  // An empty Expect header keeps libcurl from sending Expect: 100-continue and waiting before it
  // posts the body.
  transfer.headerList = curl().slist_append(transfer.headerList, "Expect:");
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

  if (request.method == "GET") {
    curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST")
      curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // POSTFIELDS keeps a pointer, not a copy; the body lives in the Transfer beside the handle,
    // and the explicit size lets the body hold zero bytes.
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
  }
  return true;
}

}  // namespace

// Owns the multi handle and the one thread driving it. incoming and stopping are shared with
// senders under mutex; active and the transfers in it are touched only by the worker thread while
// it runs.
struct HttpClient::Worker {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;
  std::vector<std::unique_ptr<Transfer>> active;
  bool ownsItself = false;  // touched on the worker thread only
  std::thread thread;

  Worker() {
    multi = curl().multi_init();
    thread = std::thread([this] { run(); });
  }

  ~Worker() { curl().multi_cleanup(multi); }

  bool onWorkerThread() const { return std::this_thread::get_id() == thread.get_id(); }

  // Stops the loop. From a completion (the client's last owner let go of it
  // there) the worker cannot wait for itself: it finishes and deletes itself.
  // Returns whether it did so.
  bool shutdown() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    // The wake-up makes a pending multi_poll return, so run sees stopping without waiting out the
    // poll.
    curl().multi_wakeup(multi);
    if (onWorkerThread()) {
      ownsItself = true;
      return true;
    }
    // Joining waits until run has ended every transfer, so no completion runs after the client is
    // gone.
    thread.join();
    return false;
  }

  void enqueue(std::unique_ptr<Transfer> transfer) {
    // Registered before queuing, so a cancel arriving any time after this wakes the loop, which
    // then skips or aborts the transfer.
    transfer->wakeOnCancel =
        transfer->token.onCancel([multi = multi] { curl().multi_wakeup(multi); });
    {
      std::lock_guard lock(mutex);
      if (!stopping) {
        incoming.push_back(std::move(transfer));
        transfer = nullptr;
      }
    }
    // Once stopping is set nothing new is queued: the transfer ends at once as cancelled, on the
    // caller's thread.
    if (transfer) {
      transfer->completion(URLError::make(URLError::cancelled));
      return;
    }
    curl().multi_wakeup(multi);
  }

  // The transfer leaves active and its handle is freed before its completion is called, so a
  // completion that sends again or drops the client finds the worker's state consistent.
  void finish(Transfer* transfer, HttpResult result) {
    curl().multi_remove_handle(multi, transfer->easy);
    auto it = std::find_if(active.begin(), active.end(),
                           [&](const auto& candidate) { return candidate.get() == transfer; });
    std::unique_ptr<Transfer> owned = std::move(*it);
    active.erase(it);
    auto completion = std::move(owned->completion);
    owned.reset();  // the handle is gone before the caller hears of it
    completion(std::move(result));
  }

  void startIncoming() {
    // Swapping out the queue keeps the lock short; handles are configured and started without
    // holding it.
    std::deque<std::unique_ptr<Transfer>> batch;
    {
      std::lock_guard lock(mutex);
      batch.swap(incoming);
    }
    for (auto& transfer : batch) {
      if (transfer->checkCancelled()) {
        transfer->completion(URLError::make(URLError::cancelled));
        continue;
      }
      if (!configure(*transfer)) {
        transfer->completion(URLError::make(URLError::badURL, "invalid request header"));
        continue;
      }
      curl().multi_add_handle(multi, transfer->easy);
      active.push_back(std::move(transfer));
    }
  }

  void collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl().multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      CURLcode code = message->data.result;
      // A latched cancellation wins even when libcurl finished the transfer successfully.
      if (code == CURLE_OK && !transfer->cancelled) {
        curl().easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
        HttpResponse response = std::move(transfer->response);
        finish(transfer, std::move(response));
      } else {
        Error error = errorFor(code, *transfer);
        finish(transfer, std::move(error));
      }
    }
  }

  // Gathered first, because finish erases from active and would invalidate the loop's iteration.
  void abortCancelled() {
    std::vector<Transfer*> cancelled;
    for (auto& transfer : active) {
      if (transfer->checkCancelled()) cancelled.push_back(transfer.get());
    }
    for (Transfer* transfer : cancelled) finish(transfer, URLError::make(URLError::cancelled));
  }

  // Each pass starts queued transfers, lets libcurl move data, reports finished ones and aborts
  // cancelled ones before waiting; while transfers run the wait is short, so a lost wake-up costs
  // at most 50 ms.
  void run() {
    while (true) {
      bool stop;
      {
        std::lock_guard lock(mutex);
        stop = stopping;
      }
      if (stop) break;
      startIncoming();
      int running = 0;
      curl().multi_perform(multi, &running);
      collectFinished();
      abortCancelled();
      curl().multi_poll(multi, nullptr, 0,
                        active.empty() ? kIdlePollMilliseconds : kActivePollMilliseconds, nullptr);
    }
    // Whatever is left ends as cancelled.
    for (auto& transfer : active) transfer->cancelled = true;
    while (!active.empty()) finish(active.front().get(), URLError::make(URLError::cancelled));
    // Transfers queued after the last pass also end as cancelled, so every completion has been
    // called before the loop exits.
    std::deque<std::unique_ptr<Transfer>> left;
    {
      std::lock_guard lock(mutex);
      left.swap(incoming);
    }
    for (auto& transfer : left) transfer->completion(URLError::make(URLError::cancelled));
    // From a completion the thread cannot join itself; it is detached, and the worker frees itself
    // as its last act, after the client released it.
    if (ownsItself) {
      thread.detach();
      delete this;
    }
  }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  // When shutdown reports that the worker will free itself, the pointer is released instead of
  // deleted.
  if (worker_ && worker_->shutdown()) worker_.release();
}

std::shared_ptr<HttpClient> HttpClient::shared() {
  // Completions often post to the main queue, also those of transfers cut off
  // at exit; made first, the queue is destroyed after this client.
  static std::shared_ptr<HttpClient> client = [] {
    MainQueue::shared();
    return std::make_shared<HttpClient>();
  }();
  return client;
}

void HttpClient::send(HttpRequest request, CancellationToken token, Completion completion) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->token = std::move(token);
  transfer->completion = std::move(completion);
  // With the library unusable, the completion runs at once on the caller's thread and no worker is
  // made.
  if (!curl().failure().empty()) {
    transfer->completion(URLError::make(
        URLError::unknown, "The network library could not be opened: " + curl().failure()));
    return;
  }
  Worker* worker = nullptr;
  {
    // The worker, and with it the library, starts with the first request.
    std::lock_guard lock(workerMutex_);
    // Under workerMutex_, concurrent first senders make one worker between them.
    if (!worker_) worker_ = std::make_unique<Worker>();
    worker = worker_.get();
  }
  worker->enqueue(std::move(transfer));
}

}  // namespace tz
