/*
 * Helpers for model tests. They build a configuration with fixed fake credentials pointed at a
 * given base URL, block on the callback-based generateContent until its result arrives, and pull
 * the error out of a result.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "services/gemini/generative_model.h"

namespace tz {

inline GeminiConfiguration testConfiguration(const std::string& baseURL) {
  GeminiConfiguration configuration;
  configuration.apiKey = "test-key-0123456789";
  configuration.vertexProject = "test-project";
  configuration.vertexToken = "test-token-abcdef";
  configuration.baseURL = baseURL;
  // A path that does not exist, so nothing read from disk can mix into these values.
  configuration.configFile = "/nonexistent/config.json";
  return configuration;
}

inline GenerativeModel::Result generateAndWait(const GenerativeModel& model,
                                               std::vector<ModelContent> contents,
                                               CancellationToken token = {}) {
  // The callback fulfils the promise. A result not ready within 10 s is recorded as a test
  // failure.
  std::promise<GenerativeModel::Result> promise;
  auto future = promise.get_future();
  model.generateContent(
      std::move(contents), std::move(token),
      [&promise](GenerativeModel::Result result) { promise.set_value(std::move(result)); });
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return future.get();
}

inline GenerateContentError errorOf(const GenerativeModel::Result& result) {
  // When the result is a response, a failure is recorded and a placeholder internal error is
  // returned, so callers can keep going.
  if (const auto* error = std::get_if<GenerateContentError>(&result)) return *error;
  ADD_FAILURE() << "expected an error, got a response";
  return GenerateContentError::internal(Error());
}

}  // namespace tz
