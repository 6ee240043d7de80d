// Request encoding and answer parsing of the model client, beside a plain
// JSON parse of the same answer bytes as the floor.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "services/gemini/generate_content_response.h"
#include "services/gemini/request_encoding.h"

namespace tz {
namespace {

// Messages alternate "user" and "model" roles, starting with "user". Each carries 200 copies of a
// letter cycling a–z with i % 26, plus quotes and a newline that the encoder must escape.
std::vector<ModelContent> conversation(int messages) {
  std::vector<ModelContent> contents;
  for (int i = 0; i < messages; ++i) {
    std::string text = "Message number " + std::to_string(i) + ": " +
                       std::string(200, static_cast<char>('a' + i % 26)) + " \"quoted\" \n";
    contents.emplace_back(i % 2 == 0 ? "user" : "model", text);
  }
  return contents;
}

// An answer of about 64 KB: Markdown-like text split over a few parts.
std::string answerOf64Kilobytes() {
  nlohmann::json parts = nlohmann::json::array();
  // The first part is a 2000-character thought part ahead of the visible text.
  parts.push_back({{"text", std::string(2000, 't')}, {"thought", true}});
  std::string chunk;
  for (int line = 0; line < 120; ++line) {
    chunk += "Line " + std::to_string(line) + " with `code`, \"quotes\" and \\u00e9 accents\n";
  }
  while (parts.dump().size() < 64 * 1024) parts.push_back({{"text", chunk}});
  nlohmann::json body = {
      {"candidates",
       {{{"content", {{"role", "model"}, {"parts", parts}}}, {"finishReason", "STOP"}}}},
      {"usageMetadata", {{"totalTokenCount", 12345}}}};
  return body.dump();
}

void EncodeRequestOf200Messages(benchmark::State& state) {
  auto contents = conversation(200);
  std::vector<SafetySetting> safety = {
      {HarmCategory::sexuallyExplicit, HarmBlockThreshold::blockNone},
      {HarmCategory::harassment, HarmBlockThreshold::blockNone},
      {HarmCategory::hateSpeech, HarmBlockThreshold::blockNone},
      {HarmCategory::dangerousContent, HarmBlockThreshold::blockNone}};
  std::size_t bytes = 0;
  // bytes keeps the size from the last iteration, which is the same each time for fixed input.
  for (auto _ : state) {
    auto body =
        encodeGenerateContentRequest(contents, GenerationConfig{2048}, safety, std::nullopt);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["request_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(EncodeRequestOf200Messages);

void ParseAnswerOf64Kilobytes(benchmark::State& state) {
  auto body = answerOf64Kilobytes();
  for (auto _ : state) {
    auto response = parseGenerateContentResponse(body);
    // text() is included so the timing covers joining the parts, not only parsing.
    auto text = response.text();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ParseAnswerOf64Kilobytes);

// The floor: nlohmann parsing alone on identical bytes, with no conversion into response types.
void PlainJsonParseOfTheSameAnswer(benchmark::State& state) {
  auto body = answerOf64Kilobytes();
  for (auto _ : state) {
    auto json = nlohmann::json::parse(body);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(PlainJsonParseOfTheSameAnswer);

}  // namespace
}  // namespace tz
