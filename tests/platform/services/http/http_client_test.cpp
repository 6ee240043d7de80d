/*
 * Tests HttpClient against a local FakeHttpServer and a self-signed TLS server. send takes a
 * request, a cancellation token and a completion that receives either an HttpResponse or an Error,
 * and sendAndWait turns that callback into a blocking call. The tests cover status, headers and
 * bodies for any status, the response-size cap, time-outs, cancellation before and during a
 * transfer, and destroying the client while transfers run, including from inside its own
 * completion. They also cover mapping transport, parse and certificate failures to URLError codes,
 * refusing headers with line breaks, and many concurrent transfers.
 */
#include "services/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "fake_http_server/fake_http_server.h"
#include "self_signed_tls_server.h"

namespace tz {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttpServer;
using testing::FakeResponse;

// The promise is captured by reference, so this must not return before the completion runs. If the
// 10 s wait fails, the expectation records it and get() still blocks until a result arrives.
HttpResult sendAndWait(HttpClient& client, HttpRequest request, CancellationToken token = {}) {
  std::promise<HttpResult> promise;
  auto future = promise.get_future();
  client.send(std::move(request), std::move(token),
              [&promise](HttpResult result) { promise.set_value(std::move(result)); });
  EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
  return future.get();
}

// When a response came back instead, this records a test failure with its status and returns a
// default Error so the caller still has something to inspect.
Error errorOf(const HttpResult& result) {
  if (!std::holds_alternative<Error>(result)) {
    ADD_FAILURE() << "expected an error, got HTTP " << std::get<HttpResponse>(result).status;
    return Error();
  }
  return std::get<Error>(result);
}

// Statuses such as 404 and 500 arrive as responses, not errors. Header lookup ignores case:
// X-Answer is read back as x-answer.
TEST(HttpClientTest, GetDeliversStatusHeadersAndBodyForEveryStatus) {
  for (int status : {200, 404, 429, 500}) {
    SCOPED_TRACE(status);
    FakeHttpServer server;
    server.enqueue({status, {{"X-Answer", "forty-two"}}, "body " + std::to_string(status)});
    HttpClient client;
    HttpRequest request;
    request.url = server.baseURL() + "/some/path?q=1";
    request.headers = {{"X-Custom", "value"}};
    auto result = sendAndWait(client, request);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
    const auto& response = std::get<HttpResponse>(result);
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "body " + std::to_string(status));
    EXPECT_EQ(response.header("x-answer"), "forty-two");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/some/path?q=1");
    EXPECT_EQ(requests[0].header("X-Custom"), "value");
  }
}

TEST(HttpClientTest, PostSendsBodyAndMethodsWithBodies) {
  FakeHttpServer server;
  server.setHandler([](const testing::RecordedRequest& request) {
    return FakeResponse::json(200, request.method + ":" + request.body);
  });
  HttpClient client;
  std::string large(200 * 1024, 'x');  // large enough for a client to ask for 100-continue
  // Each method is tried with a small and a large body. The handler echoes method and body, so a
  // lost or altered byte changes the comparison.
  for (const std::string& method : {std::string("POST"), std::string("PUT")}) {
    for (const std::string& body : {std::string(R"({"a":1})"), large}) {
      HttpRequest request;
      request.method = method;
      request.url = server.baseURL() + "/echo";
      request.body = body;
      auto result = sendAndWait(client, request);
      ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
      EXPECT_EQ(std::get<HttpResponse>(result).body, method + ":" + body);
    }
  }
}

// The same request, with maxResponseBytes 1000, is sent twice. The 5000-byte body fails with
// dataLengthExceedsMaximum, and the next queued 1000-byte body succeeds.
TEST(HttpClientTest, AnswerLargerThanTheCapFails) {
  FakeHttpServer server;
  server.enqueue({200, {}, std::string(5000, 'a')});
  server.enqueue({200, {}, std::string(1000, 'a')});
  HttpClient client;
  HttpRequest request;
  request.url = server.baseURL() + "/big";
  request.maxResponseBytes = 1000;
  EXPECT_EQ(errorOf(sendAndWait(client, request)).code(), URLError::dataLengthExceedsMaximum);
  // Exactly at the cap is fine.
  auto result = sendAndWait(client, request);
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
  EXPECT_EQ(std::get<HttpResponse>(result).body.size(), 1000u);
}

TEST(HttpClientTest, StalledServerTimesOut) {
  FakeHttpServer server;
  server.enqueue(FakeResponse::stalled());
  HttpClient client;
  HttpRequest request;
  request.url = server.baseURL() + "/slow";
  // A 0.2 s time-out. The 2 s bound shows the client ends the transfer itself rather than waiting
  // on the server.
  request.timeoutSeconds = 0.2;
  auto started = std::chrono::steady_clock::now();
  Error error = errorOf(sendAndWait(client, request));
  EXPECT_EQ(error.domain(), URLError::domain);
  EXPECT_EQ(error.code(), URLError::timedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(HttpClientTest, CancellingAStalledTransferAbortsItAtOnce) {
  FakeHttpServer server;
  server.enqueue(FakeResponse::stalled());
  HttpClient client;
  HttpRequest request;
  request.url = server.baseURL() + "/slow";
  Task task;
  std::promise<HttpResult> promise;
  auto future = promise.get_future();
  client.send(request, task.token(),
              [&](HttpResult result) { promise.set_value(std::move(result)); });
  // Cancel only after the server has the request, so a running transfer is aborted rather than one
  // not yet started.
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  auto cancelledAt = std::chrono::steady_clock::now();
  task.cancel();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  // The transfer stalls for ever: ending within a second is at once, also on
  // a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 1s);
  Error error = errorOf(future.get());
  EXPECT_TRUE(URLError::isCancellation(error));
  // The connection is really closed, not left hanging.
  EXPECT_TRUE(server.waitForStalledDisconnect(5s));
}

// A token cancelled before send still gets a completion, with a cancellation error, and the queued
// "never" answer is never fetched.
TEST(HttpClientTest, CancelledBeforeStartSendsNothing) {
  FakeHttpServer server;
  server.enqueue({200, {}, "never"});
  HttpClient client;
  HttpRequest request;
  request.url = server.baseURL() + "/";
  Task task;
  task.cancel();
  EXPECT_TRUE(URLError::isCancellation(errorOf(sendAndWait(client, request, task.token()))));
  EXPECT_TRUE(server.requests().empty());
}

// Leaving the scope destroys the client while its transfer stalls. The zero wait afterwards shows
// the destructor ran the completion, as a cancellation, before it returned.
TEST(HttpClientTest, DestroyingTheClientEndsRunningTransfersAsCancelled) {
  FakeHttpServer server;
  server.enqueue(FakeResponse::stalled());
  std::promise<HttpResult> promise;
  auto future = promise.get_future();
  {
    HttpClient client;
    HttpRequest request;
    request.url = server.baseURL() + "/slow";
    client.send(request, {}, [&](HttpResult result) { promise.set_value(std::move(result)); });
    ASSERT_TRUE(server.waitForRequests(1, 5s));
  }
  ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
  EXPECT_TRUE(URLError::isCancellation(errorOf(future.get())));
}

// The first completion starts a stalled transfer and then drops the only owner, so the client is
// destroyed from inside its own callback. The second completion must still arrive as a
// cancellation, and the first callback must have run to its end.
TEST(HttpClientTest, ACompletionMayReleaseTheLastOwnerOfTheClient) {
  FakeHttpServer server;
  server.enqueue({200, {}, "done"});
  server.enqueue(FakeResponse::stalled());
  auto client = std::make_shared<HttpClient>();
  std::promise<void> firstDone;
  std::promise<HttpResult> second;
  HttpRequest stalled;
  stalled.url = server.baseURL() + "/slow";
  HttpRequest quick;
  quick.url = server.baseURL() + "/quick";
  client->send(quick, {}, [&](HttpResult) {
    // The client goes away on its own worker thread, with a transfer still running.
    client->send(stalled, {}, [&](HttpResult result) { second.set_value(std::move(result)); });
    client.reset();
    firstDone.set_value();
  });
  auto future = second.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(URLError::isCancellation(errorOf(future.get())));
  EXPECT_EQ(firstDone.get_future().wait_for(0s), std::future_status::ready);
}

TEST(HttpClientTest, TransportFailuresMapToTheirCodes) {
  // A server is created and destroyed only to obtain a port with nothing listening on it.
  int closedPort;
  {
    FakeHttpServer gone;
    closedPort = gone.port();
  }
  FakeHttpServer plain;  // speaks no TLS
  plain.setHandler([](const auto&) { return FakeResponse::json(200, "{}"); });
  struct Case {
    std::string url;
    std::int64_t code;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", URLError::cannotConnectToHost},
      {"https://127.0.0.1:" + std::to_string(plain.port()) + "/", URLError::secureConnectionFailed},
      {"ftp://127.0.0.1/file", URLError::unsupportedURL},
      {"file:///etc/hostname", URLError::unsupportedURL},
      {"http://[::1", URLError::badURL},
  };
  HttpClient client;
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.url);
    HttpRequest request;
    request.url = testCase.url;
    // The 5 s time-out keeps one case that hangs from holding up the whole test.
    request.timeoutSeconds = 5;
    Error error = errorOf(sendAndWait(client, request));
    EXPECT_EQ(error.domain(), URLError::domain);
    EXPECT_EQ(error.code(), testCase.code);
    EXPECT_FALSE(error.localizedDescription().empty());
  }
}

TEST(HttpClientTest, MalformedAnswersGetTheirOwnDescriptions) {
  // 20 000 short header lines add up to roughly half a megabyte. No single line is large, so this
  // case tests the size of the header block as a whole.
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 20'000; ++i)
    manyHeaders += "X-Flood-" + std::to_string(i) + ": 0123456789\r\n";
  manyHeaders += "Content-Length: 0\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string description;
  } cases[] = {
      {"no status line", "just some text\r\n\r\n", "The server\u2019s answer is malformed."},
      {"a broken status line", "HTTP/1.1 abc\r\n\r\n", "The server\u2019s answer is malformed."},
      {"one huge header", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(400 * 1024, 'a') + "\r\n\r\n",
       "The server\u2019s answer headers are too large."},
      {"a flood of headers", manyHeaders, "The server\u2019s answer headers are too large."},
  };
  HttpClient client;
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    FakeHttpServer server;
    server.enqueue(FakeResponse::rawBytes(testCase.bytes));
    HttpRequest request;
    request.url = server.baseURL() + "/";
    request.timeoutSeconds = 5;
    Error error = errorOf(sendAndWait(client, request));
    EXPECT_EQ(error.domain(), URLError::domain);
    EXPECT_EQ(error.code(), URLError::badServerResponse);
    EXPECT_EQ(error.localizedDescription(), testCase.description)
        << error.userInfo().at(URLError::detailKey);
  }
}

TEST(HttpClientTest, ServerCertificatesAreChecked) {
  testing::SelfSignedTlsServer server;
  HttpClient client;
  HttpRequest request;
  // The self-signed certificate must be refused with serverCertificateUntrusted rather than the
  // request going through.
  request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
  request.timeoutSeconds = 5;
  Error error = errorOf(sendAndWait(client, request));
  EXPECT_EQ(error.domain(), URLError::domain);
  EXPECT_EQ(error.code(), URLError::serverCertificateUntrusted);
}

TEST(HttpClientTest, HeaderWithLineBreakIsRefusedBeforeAnythingIsSent) {
  FakeHttpServer server;
  HttpClient client;
  // CR LF in a value, CR LF in a name, and an empty name must each fail with a URLError. The check
  // after the loop shows nothing reached the server.
  for (auto header : {std::pair<std::string, std::string>{"X-Evil", "a\r\nHost: elsewhere"},
                      {"X-Evil\r\nHost", "b"},
                      {"", "empty name"}}) {
    HttpRequest request;
    request.url = server.baseURL() + "/";
    request.headers = {header};
    EXPECT_EQ(errorOf(sendAndWait(client, request)).domain(), URLError::domain);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientTest, ManyTransfersAtOnceAllComplete) {
  FakeHttpServer server;
  server.setHandler([](const testing::RecordedRequest& request) {
    return FakeResponse::json(200, request.target);
  });
  HttpClient client;
  constexpr int count = 20;
  std::vector<std::promise<HttpResult>> promises(count);
  // All 20 sends start before any is awaited, so transfers overlap. i is captured by value, and
  // the echoed target proves each result reached its own completion.
  for (int i = 0; i < count; ++i) {
    HttpRequest request;
    request.url = server.baseURL() + "/" + std::to_string(i);
    client.send(request, {},
                [&, i](HttpResult result) { promises[i].set_value(std::move(result)); });
  }
  for (int i = 0; i < count; ++i) {
    auto future = promises[i].get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto result = future.get();
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
    EXPECT_EQ(std::get<HttpResponse>(result).body, "/" + std::to_string(i));
  }
}

}  // namespace
}  // namespace tz
