/*
 * Checks how generationFailure turns a failure into a view-model state plus a description for
 * analytics, using a table of cases, and checks that states compare and hash equal. Each case
 * holds its error as a shared pointer to const Error, which is either a GenerateContentError or a
 * plain Error, dereferences it into generationFailure, and compares both the described state and
 * the description string. A code of -999 counts as a cancellation in any domain and gives the
 * normal state. Every other error gives an error state whose text depends on its kind.
 */
#include "chat/conversation/generation_error_mapping.h"

#include <gtest/gtest.h>

#include <memory>

#include "chat/conversation/chat_error.h"
#include "services/gemini/generate_content_error.h"
#include "services/gemini/generative_model_errors.h"
#include "services/http/url_error.h"

namespace tz {
namespace {

// Builds a response whose prompt feedback holds only the given block reason; with nullopt the
// table expects the state text to end in "Unknown".
GenerateContentResponse blockedResponse(std::optional<std::string> reason) {
  GenerateContentResponse response;
  response.promptFeedback = PromptFeedback{std::move(reason), std::nullopt};
  return response;
}

// The client's errors that the end-to-end tests cannot provoke through a
// server, and the borders of the table: what counts as a cancellation.
TEST(GenerationErrorMappingTest, EachKindOfErrorGivesItsStateAndDescription) {
  // Domain and code come from the model-service constants; the table's expected description shows
  // them as GenerativeModelService and -5.
  const Error imageError =
      Error::described(kModelServiceErrorDomain, kImageEncodingCode, "the image has no data.");
  // Code -999 in an unrelated domain, which the table expects to be treated as a cancellation just
  // like the URL one.
  const Error otherCancelDomain = Error::described("OtherDomain", -999, "Stopped.");
  const Error plain = Error::described("Plain", 7, "Plain failure.");
  // Held by pointer so that the client's errors keep their own type.
  auto client = [](GenerateContentError error) {
    // The result converts to the Case field's shared_ptr<const Error>, which compiles only because
    // GenerateContentError derives from Error.
    return std::make_shared<const GenerateContentError>(std::move(error));
  };
  auto other = [](Error error) { return std::make_shared<const Error>(std::move(error)); };
  // One row of the table: a trace name, the error to map, and the state and description
  // generationFailure must return for it.
  struct Case {
    const char* name;
    std::shared_ptr<const Error> error;
    GenerationFailure expected;
  };
  // The blocked and stopped-early cases expect short fixed descriptions, while every other case
  // expects the error's own "Error Domain=... Code=... \"...\"" text.
  const Case cases[] = {
      {"cancelled request",
       client(GenerateContentError::internal(URLError::make(URLError::cancelled))),
       {ChatViewModelState::normal(),
        "Error Domain=URLErrorDomain Code=-999 \"The request was cancelled.\""}},
      {"code -999 of another domain is a cancellation too",
       client(GenerateContentError::internal(otherCancelDomain)),
       {ChatViewModelState::normal(), "Error Domain=OtherDomain Code=-999 \"Stopped.\""}},
      {"other internal error shows its own text",
       client(GenerateContentError::internal(URLError::make(URLError::cannotConnectToHost))),
       {ChatViewModelState::error("Could not connect to the server."),
        "Error Domain=URLErrorDomain Code=-1004 \"Could not connect to the server.\""}},
      {"image the client cannot send",
       client(GenerateContentError::promptImageContent(imageError)),
       {ChatViewModelState::error("Something went wrong."),
        "Error Domain=GenerativeModelService Code=-5 \"the image has no data.\""}},
      {"blocked with a reason",
       client(GenerateContentError::promptBlocked(blockedResponse("OTHER"))),
       {ChatViewModelState::error("Response was blocked due to: OTHER"), "prompt blocked"}},
      {"blocked, feedback without a reason",
       client(GenerateContentError::promptBlocked(blockedResponse(std::nullopt))),
       {ChatViewModelState::error("Response was blocked due to: Unknown"), "prompt blocked"}},
      {"stopped early",
       client(GenerateContentError::responseStoppedEarly("RECITATION", GenerateContentResponse{})),
       {ChatViewModelState::error("Response stopped early due to: RECITATION"),
        "response stopped early"}},
      {"the view model's own error",
       other(makeError(ChatError::unknown)),
       {ChatViewModelState::error("Something went wrong."),
        "Error Domain=Tezmo.ChatViewModel.ChatError Code=0 \"The answer could not be made.\""}},
      {"any other error",
       other(plain),
       {ChatViewModelState::error("Something went wrong."),
        "Error Domain=Plain Code=7 \"Plain failure.\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Dereferencing the pointer passes the object with its own dynamic type; states are compared
    // through describe so that a mismatch prints as readable text.
    auto failure = generationFailure(*c.error);
    EXPECT_EQ(describe(failure.state), describe(c.expected.state));
    EXPECT_EQ(failure.description, c.expected.description);
  }
}

// Two error states are equal only with the same text, and an error with empty text still differs
// from normal; equal states must give equal hashes.
TEST(GenerationErrorMappingTest, StatesAreEqualByCaseAndErrorText) {
  EXPECT_EQ(ChatViewModelState::error("a"), ChatViewModelState::error("a"));
  EXPECT_NE(ChatViewModelState::error("a"), ChatViewModelState::error("b"));
  EXPECT_NE(ChatViewModelState::normal(), ChatViewModelState::pending());
  EXPECT_NE(ChatViewModelState::normal(), ChatViewModelState::error(""));
  std::hash<ChatViewModelState> hash;
  EXPECT_EQ(hash(ChatViewModelState::error("a")), hash(ChatViewModelState::error("a")));
}

}  // namespace
}  // namespace tz
