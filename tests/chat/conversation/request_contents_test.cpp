/*
 * Tests how a conversation becomes request contents and how an image becomes a request part. The
 * first test builds a history where one message has a prompt template and an image. It checks that
 * each message becomes one text content with its role, the template filled in, and no image. The
 * other tests check that images are encoded as JPEG, scaled down to fit 1024 pixels, and that an
 * image without pixels gives no part.
 */
#include "chat/conversation/request_contents.h"

#include <gtest/gtest.h>

#include "foundation/uuid.h"
#include "graphics/bitmap.h"

namespace tz {
namespace {

// Draws an opaque pixel on every 5th column of every 7th row of a new bitmap, so the image has
// content at the requested size.
Image opaqueImage(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 5) bitmap->setPixel(x, y, PixelBGRA{20, 120, 220, 255});
  }
  return Image(bitmap);
}

// Builds a message with a random id and no image; the context defaults to none.
Message message(Message::Role role, std::string text, Message::Type type,
                std::optional<std::string> context = std::nullopt) {
  return Message{
      UUID::random().uuidString(), role, std::move(context), std::move(text), std::nullopt, type};
}

TEST(RequestContentsTest, EveryMessageBecomesOneTextContentWithItsRoleAndPrompt) {
  std::vector<Message> history = {
      message(Message::Role::user, "Hi", Message::Type::system),
      message(Message::Role::model, "Hi! How can I help you?", Message::Type::predefined),
      message(Message::Role::user, "cell", Message::Type::generated, "Explain %@ briefly"),
      message(Message::Role::model, "A cell is ...", Message::Type::generated),
  };
  // An earlier message's image is never sent again: only its prompt is.
  history[2].image = ImageAttachment::withId(UUID::random().uuidString(), Size{10, 10});
  // The "%" here is kept as is in the expected content, whereas the third message's context
  // "Explain %@ briefly" with text "cell" becomes "Explain cell briefly".
  auto next = message(Message::Role::user, "100% sure?", Message::Type::generated);

  auto contents = conversationContents(history, next);

  std::vector<ModelContent> expected = {
      ModelContent("user", "Hi"),
      ModelContent("model", "Hi! How can I help you?"),
      ModelContent("user", "Explain cell briefly"),
      ModelContent("model", "A cell is ..."),
      ModelContent("user", "100% sure?"),
  };
  EXPECT_EQ(contents, expected);
}

TEST(RequestContentsTest, ImagesAreScaledDownToFit1024PixelsAndNeverEnlarged) {
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
  };
  // The longer side sets the scale: 2048x1024 halves to 1024x512, and 768x3072 is divided by 4 to
  // 256x1024. Sides already within 1024 stay as they are.
  const Case cases[] = {
      {2048, 1024, 1024, 512},   // wide
      {768, 3072, 256, 1024},    // tall
      {1024, 1024, 1024, 1024},  // exactly fits
      {300, 200, 300, 200},      // small stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto part = requestImagePart(opaqueImage(c.width, c.height));
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->mimeType, "image/jpeg");
    // The part's bytes are decoded back, so the sizes checked are those of what is sent, not of
    // the source image.
    auto decoded = Image::decode(part->data);
    EXPECT_EQ(decoded.pixelWidth(), c.expectedWidth);
    EXPECT_EQ(decoded.pixelHeight(), c.expectedHeight);
  }
}

TEST(RequestContentsTest, AnImageWithoutPixelsGivesNoPart) {
  EXPECT_FALSE(requestImagePart(Image()).has_value());
}

}  // namespace
}  // namespace tz
