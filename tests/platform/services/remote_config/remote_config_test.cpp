#include "services/remote_config/remote_config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include "fake_http_server/fake_http_server.h"
#include "foundation/file_manager.h"
#include "hostile_json.h"

namespace tz {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttpServer;
using testing::FakeResponse;
using Status = RemoteConfigFetchAndActivateStatus;

struct Outcome {
  Status status;
  std::optional<Error> error;
};

Outcome fetchAndWait(RemoteConfig& config) {
  std::promise<Outcome> promise;
  auto future = promise.get_future();
  config.fetchAndActivate([&promise](Status status, std::optional<Error> error) {
    promise.set_value({status, std::move(error)});
  });
  EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
  return future.get();
}

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("remote-config-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  RemoteConfigOptions options(std::string url) {
    RemoteConfigOptions options;
    options.sourceURL = std::move(url);
    options.cacheFile = folder / "cache" / "remote_config.json";
    options.clock = [this] { return clock.load(); };
    options.http = http;
    return options;
  }

  std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    auto path = folder / name;
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path folder;
  std::atomic<double> clock{1000};
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  FakeHttpServer server;
};

TEST_F(RemoteConfigTest, FetchActivatesTheDocumentsKeys) {
  server.enqueue(FakeResponse::json(
      200, R"({"start_tab":"chat","chat_max_output_tokens":"4096","show_onboarding":false})"));
  RemoteConfig config(options(server.baseURL() + "/config.json"));
  EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
  EXPECT_TRUE(config.allKeys().empty());

  auto outcome = fetchAndWait(config);
  EXPECT_EQ(outcome.status, Status::successFetchedFromRemote);
  EXPECT_FALSE(outcome.error.has_value());
  EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::success);
  EXPECT_EQ(config.lastFetchTime(), 1000);
  EXPECT_EQ(config.allKeys(),
            (std::vector<std::string>{"chat_max_output_tokens", "show_onboarding", "start_tab"}));
  EXPECT_EQ(config.configValue("start_tab").stringValue, "chat");
  EXPECT_EQ(config.configValue("chat_max_output_tokens").stringValue, "4096");
  EXPECT_EQ(config.configValue("show_onboarding").stringValue, "false");
  EXPECT_EQ(config.configValue("missing"), RemoteConfigValue{});
  auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/config.json");
}

TEST_F(RemoteConfigTest, MinimumIntervalAnswersFromTheValuesAtHand) {
  auto rounds = std::make_shared<std::atomic<int>>(0);
  server.setHandler([rounds](const auto&) {
    return FakeResponse::json(200, R"({"round":)" + std::to_string(++*rounds) + "}");
  });
  RemoteConfig config(options(server.baseURL()));
  config.setConfigSettings({3600, 10});
  EXPECT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  clock = 1000 + 3599;
  EXPECT_EQ(fetchAndWait(config).status, Status::successUsingPreFetchedData);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(config.configValue("round").stringValue, "1");
  clock = 1000 + 3600;
  EXPECT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  EXPECT_EQ(config.configValue("round").stringValue, "2");
}

TEST_F(RemoteConfigTest, FailedFetchKeepsTheActivatedValues) {
  struct Case {
    const char* name;
    FakeResponse response;
    std::string domain;
    std::int64_t code;
  };
  std::vector<Case> cases = {
      {"server error", FakeResponse::json(500, "{}"), RemoteConfig::kErrorDomain,
       RemoteConfig::httpStatus},
      {"not JSON", FakeResponse{200, {}, "<html>", false}, RemoteConfig::kErrorDomain,
       RemoteConfig::notAnObject},
      {"an array", FakeResponse::json(200, "[1,2]"), RemoteConfig::kErrorDomain,
       RemoteConfig::notAnObject},
      {"too large", FakeResponse::json(200, R"({"k":")" + std::string(5000, 'x') + R"("})"),
       RemoteConfig::kErrorDomain, RemoteConfig::tooLarge},
      {"stalls past the time-out", FakeResponse::stalled(), URLError::domain, URLError::timedOut},
  };
  auto settings = options(server.baseURL());
  settings.maxDocumentBytes = 4096;
  RemoteConfig config(settings);
  config.setConfigSettings({0, 0.2});
  server.enqueue(FakeResponse::json(200, R"({"gemini_model":"good"})"));
  ASSERT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server.enqueue(testCase.response);
    auto outcome = fetchAndWait(config);
    EXPECT_EQ(outcome.status, Status::error);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain(), testCase.domain);
    EXPECT_EQ(outcome.error->code(), testCase.code);
    EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::failure);
    EXPECT_EQ(config.allKeys(), std::vector<std::string>{"gemini_model"});
    EXPECT_EQ(config.configValue("gemini_model").stringValue, "good");
  }
}

TEST_F(RemoteConfigTest, NextLaunchStartsFromTheCachedValuesOfTheSameSource) {
  server.enqueue(FakeResponse::json(200, R"({"start_theme":"light"})"));
  {
    RemoteConfig first(options(server.baseURL()));
    ASSERT_EQ(fetchAndWait(first).status, Status::successFetchedFromRemote);
  }
  RemoteConfig second(options(server.baseURL()));
  EXPECT_EQ(second.lastFetchStatus(), RemoteConfigFetchStatus::success);
  EXPECT_EQ(second.lastFetchTime(), 1000);
  EXPECT_EQ(second.configValue("start_theme").stringValue, "light");

  RemoteConfig otherSource(options(server.baseURL() + "/other"));
  EXPECT_EQ(otherSource.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
  EXPECT_TRUE(otherSource.allKeys().empty());

  RemoteConfig noSource(options(""));
  EXPECT_EQ(noSource.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
  EXPECT_TRUE(noSource.allKeys().empty());
}

TEST_F(RemoteConfigTest, UnreadableCacheIsIgnoredUntilTheNextFetchReplacesIt) {
  auto cache = options(server.baseURL()).cacheFile;
  std::filesystem::create_directories(cache.parent_path());
  for (const char* text : {"{broken", "[]", R"({"source":"x","fetchTime":1,"values":{}})",
                           R"({"fetchTime":"soon","values":{}})"}) {
    SCOPED_TRACE(text);
    std::ofstream(cache) << text;
    RemoteConfig config(options(server.baseURL()));
    EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
    EXPECT_TRUE(config.allKeys().empty());
  }
  server.enqueue(FakeResponse::json(200, R"({"a":1})"));
  RemoteConfig config(options(server.baseURL()));
  ASSERT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  RemoteConfig later(options(server.baseURL()));
  EXPECT_EQ(later.configValue("a").stringValue, "1");
}

TEST_F(RemoteConfigTest, HostileDocumentsAreActivatedOrRefusedNeverCrash) {
  auto settings = options(server.baseURL());
  settings.maxDocumentBytes = 16 * 1024 * 1024;
  RemoteConfig config(settings);
  config.setConfigSettings({0, 30});
  server.enqueue(FakeResponse::json(200, R"({"gemini_model":"good"})"));
  ASSERT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  for (const auto& value : testing::hostileJsonValues()) {
    SCOPED_TRACE(value.name);
    server.enqueue(FakeResponse::json(200, R"({"k":)" + value.json + "}"));
    auto outcome = fetchAndWait(config);
    if (value.readable) {
      EXPECT_EQ(outcome.status, Status::successFetchedFromRemote);
      EXPECT_EQ(config.configValue("k").stringValue, Json::parse(value.json).get<std::string>());
      // The cache written from it is read by the next launch.
      RemoteConfig next(settings);
      EXPECT_EQ(next.configValue("k"), config.configValue("k"));
      server.enqueue(FakeResponse::json(200, R"({"gemini_model":"good"})"));
      ASSERT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
    } else {
      EXPECT_EQ(outcome.status, Status::error);
      ASSERT_TRUE(outcome.error.has_value());
      EXPECT_EQ(outcome.error->code(), RemoteConfig::notAnObject);
      EXPECT_EQ(config.allKeys(), std::vector<std::string>{"gemini_model"});
    }
  }
}

TEST_F(RemoteConfigTest, HostileCacheIsReadOrKeptAside) {
  const auto cache = options(server.baseURL()).cacheFile;
  const auto aside = cache.string() + ".corrupt";
  std::filesystem::create_directories(cache.parent_path());
  for (const auto& value : testing::hostileJsonValues()) {
    SCOPED_TRACE(value.name);
    std::filesystem::remove(aside);
    const std::string text = R"({"source":")" + server.baseURL() +
                             R"(","fetchTime":5,"values":{"k":)" + value.json + "}}";
    FileManager::write(cache, dataFromString(text));
    RemoteConfig config(options(server.baseURL()));
    if (value.readable) {
      EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::success);
      EXPECT_EQ(config.allKeys(), std::vector<std::string>{"k"});
      EXPECT_FALSE(std::filesystem::exists(aside));
    } else {
      EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
      EXPECT_TRUE(config.allKeys().empty());
      EXPECT_FALSE(std::filesystem::exists(cache));
      EXPECT_EQ(FileManager::contents(aside), dataFromString(text));
    }
  }
}

// A document at the deepest nesting a fetch accepts is read back from the
// cache by the next launch, which keeps nothing aside.
TEST_F(RemoteConfigTest, TheDeepestAcceptedDocumentIsReadBackFromTheCache) {
  const auto settings = options(server.baseURL());
  // The document's own object is the first level.
  const std::string document = R"({"k":)" + testing::nestedArrays(kMaxJsonDepth - 1) + "}";
  ASSERT_EQ(jsonNestingDepth(document), kMaxJsonDepth);
  {
    RemoteConfig config(settings);
    server.enqueue(FakeResponse::json(200, document));
    ASSERT_EQ(fetchAndWait(config).status, Status::successFetchedFromRemote);
  }
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    RemoteConfig next(settings);
    EXPECT_EQ(next.lastFetchStatus(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(next.configValue("k").stringValue, Json::parse(document)["k"].dump());
  }
  EXPECT_EQ(FileManager::contentsOfDirectory(settings.cacheFile.parent_path()),
            std::vector<std::string>{"remote_config.json"});
}

// A cache that is bad at every launch leaves at most three copies: the first
// two stay, the newest takes the last place.
TEST_F(RemoteConfigTest, KeptAsideCachesStayFew) {
  const auto cache = options(server.baseURL()).cacheFile;
  std::filesystem::create_directories(cache.parent_path());
  for (const char* content : {"first", "second", "third", "fourth", "fifth"}) {
    FileManager::write(cache, dataFromString(content));
    RemoteConfig config(options(server.baseURL()));
    EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
  }
  EXPECT_EQ(FileManager::contentsOfDirectory(cache.parent_path()),
            (std::vector<std::string>{"remote_config.json.corrupt", "remote_config.json.corrupt.1",
                                      "remote_config.json.corrupt.2"}));
  const std::string prefix = cache.string() + ".corrupt";
  EXPECT_EQ(FileManager::contents(prefix), dataFromString("first"));
  EXPECT_EQ(FileManager::contents(prefix + ".1"), dataFromString("second"));
  EXPECT_EQ(FileManager::contents(prefix + ".2"), dataFromString("fifth"));
}

TEST_F(RemoteConfigTest, SourcesThatAreRefusedSendNothing) {
  struct Case {
    std::string url;
    std::int64_t code;
  } cases[] = {
      {"", RemoteConfig::noSource},
      {"http://example.com/config.json", RemoteConfig::unsupportedSource},
      {"ftp://example.com/config.json", RemoteConfig::unsupportedSource},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.url);
    RemoteConfig config(options(testCase.url));
    auto outcome = fetchAndWait(config);
    EXPECT_EQ(outcome.status, Status::error);
    EXPECT_EQ(outcome.error->code(), testCase.code);
    EXPECT_EQ(config.lastFetchStatus(), RemoteConfigFetchStatus::noFetchYet);
  }
}

TEST_F(RemoteConfigTest, FileSourcesAreReadWithTheSameRules) {
  auto good = writeFile("good.json", R"({"user_cohort":"b"})");
  auto array = writeFile("array.json", "[]");
  auto large = writeFile("large.json", R"({"k":")" + std::string(5000, 'x') + R"("})");
  struct Case {
    std::string url;
    Status status;
    std::int64_t code;
  } cases[] = {
      {"file://" + good.string(), Status::successFetchedFromRemote, 0},
      {"file://" + array.string(), Status::error, RemoteConfig::notAnObject},
      {"file://" + large.string(), Status::error, RemoteConfig::tooLarge},
      {"file://" + (folder / "missing.json").string(), Status::error, RemoteConfig::unreadableFile},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.url);
    auto settings = options(testCase.url);
    settings.maxDocumentBytes = 4096;
    RemoteConfig config(settings);
    auto outcome = fetchAndWait(config);
    EXPECT_EQ(outcome.status, testCase.status);
    if (testCase.status == Status::error) {
      EXPECT_EQ(outcome.error->code(), testCase.code);
    } else {
      EXPECT_EQ(config.configValue("user_cohort").stringValue, "b");
    }
  }
}

TEST_F(RemoteConfigTest, CallsDuringAFetchShareIt) {
  std::promise<void> release;
  auto released = release.get_future().share();
  server.setHandler([released](const auto&) {
    released.wait();
    return FakeResponse::json(200, R"({"k":"v"})");
  });
  RemoteConfig config(options(server.baseURL()));
  std::promise<Status> first, second;
  config.fetchAndActivate([&](Status status, auto) { first.set_value(status); });
  config.fetchAndActivate([&](Status status, auto) { second.set_value(status); });
  release.set_value();
  EXPECT_EQ(first.get_future().get(), Status::successFetchedFromRemote);
  EXPECT_EQ(second.get_future().get(), Status::successFetchedFromRemote);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RemoteConfigTest, DestroyingTheConfigAbortsItsFetch) {
  server.enqueue(FakeResponse::stalled());
  std::promise<Outcome> promise;
  auto future = promise.get_future();
  {
    RemoteConfig config(options(server.baseURL()));
    config.fetchAndActivate([&](Status status, std::optional<Error> error) {
      promise.set_value({status, std::move(error)});
    });
    ASSERT_TRUE(server.waitForRequests(1, 5s));
  }
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  auto outcome = future.get();
  EXPECT_EQ(outcome.status, Status::error);
  EXPECT_TRUE(URLError::isCancellation(*outcome.error));
}

}  // namespace
}  // namespace tz
