// Building the request contents of a long conversation, and encoding them as
// the model client sends them. The client's own benchmark measures answer
// parsing beside a plain JSON parse.
#include <benchmark/benchmark.h>

#include "chat/conversation/model_setup.h"
#include "chat/conversation/request_contents.h"
#include "foundation/uuid.h"
#include "services/gemini/request_encoding.h"

namespace tz {
namespace {

// Returns the opening messages followed by `count` generated ones that alternate user and model,
// starting with a user message at i = 0. Each text holds 200 copies of one letter plus quotes and
// a newline, so encoding has to escape them. For 200 messages, 100 are questions, and the 20 with
// i divisible by ten carry a context.
std::vector<Message> conversationOf(int count) {
  std::vector<Message> messages = Message::openingMessages();
  for (int i = 0; i < count; ++i) {
    bool user = i % 2 == 0;
    Message message{UUID::random().uuidString(),
                    user ? Message::Role::user : Message::Role::model,
                    std::nullopt,
                    "Message " + std::to_string(i) + ": " +
                        std::string(200, static_cast<char>('a' + i % 26)) + " \"quoted\"\n",
                    std::nullopt,
                    Message::Type::generated};
    // Every tenth question carries a hidden format text, as scans do.
    if (user && i % 10 == 0) message.context = "Solve this step-by-step: %@";
    messages.push_back(std::move(message));
  }
  return messages;
}

Message question() {
  return Message{UUID::random().uuidString(), Message::Role::user, std::nullopt,
                 "And one more thing?",       std::nullopt,        Message::Type::generated};
}

// Each iteration counts as many items as the whole conversation plus the pending question, since
// conversationContents receives both.
void BuildContentsOf200Messages(benchmark::State& state) {
  auto messages = conversationOf(200);
  auto next = question();
  for (auto _ : state) {
    auto contents = conversationContents(messages, next);
    benchmark::DoNotOptimize(contents);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size() + 1));
}
BENCHMARK(BuildContentsOf200Messages);

void BuildAndEncodeRequestOf200Messages(benchmark::State& state) {
  auto messages = conversationOf(200);
  auto next = question();
  // All inputs are made before the loop, so each iteration encodes the same request, and the size
  // kept from the last one stands for every iteration in the byte rate.
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto body =
        encodeGenerateContentRequest(conversationContents(messages, next), GenerationConfig{2048},
                                     chatSafetySettings(), std::nullopt);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["request_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BuildAndEncodeRequestOf200Messages);

}  // namespace
}  // namespace tz
