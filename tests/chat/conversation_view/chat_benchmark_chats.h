/*
 * Builds the chats that the chat screen benchmarks show: user questions alternating with Markdown
 * model answers, with one photo on the middle message, and long answers made by joining those
 * answers. answerText picks an answer's form from the last digit of its index, makeChat alternates
 * roles starting with the user, and photo makes the bitmap used as the attachment.
 */
#pragma once

// The chats the chat screen benchmarks show: questions and Markdown answers
// (code blocks, lists, tables), one photo in the middle.
#include <cstdint>
#include <string>

#include "chat/model/chat.h"
#include "chat/model/image_attachment.h"
#include "graphics/bitmap.h"
#include "graphics/image.h"

namespace tz::testing {

// Index mod 10 picks the form: 1 gives a Python code block, 3 a table, 5 a numbered list with a
// quote, and anything else a prose paragraph. In makeChat answers have odd indices, so they cycle
// code, table, list, prose, prose.
inline std::string answerText(int i) {
  const std::string n = std::to_string(i);
  switch (i % 10) {
    case 1:
      return "Here is a **function** for step " + n +
             ":\n\n```python\ndef area(width, height):\n    # rectangle\n    return width * "
             "height\n\nprint(area(3, 4))\n```\n\nIt returns `12` for those values.";
    case 3:
      return "| Option | Cost | Notes |\n|---|---:|---|\n| A | 10 | fast |\n| B | 25 | "
             "*reliable* |\n| C | " +
             n + " | see [docs](https://example.com) |";
    case 5:
      return "Steps:\n\n1. Open the file\n2. Edit line " + n +
             "\n   - keep the header\n   - drop the footer\n3. Save\n\n> Remember to commit.";
    default:
      return "Answer " + n +
             ": a paragraph of ordinary prose that wraps over two or three lines of the bubble, "
             "with `inline code` and a **strong** word.";
  }
}

// Even indices are user questions and odd ones model answers; the photo goes on index count/2, so
// for count 10 it lands on answer 5.
inline Chat makeChat(int count, const ImageAttachment& photo) {
  Chat chat = Chat::make([] { return Date::fromReferenceDate(700000000); });
  for (int i = 0; i < count; ++i) {
    Message message;
    message.id = UUID::random().uuidString();
    message.role = i % 2 == 0 ? Message::Role::user : Message::Role::model;
    message.text = message.role == Message::Role::user
                       ? "Question " + std::to_string(i) + ": how does this work?"
                       : answerText(i);
    if (i == count / 2) message.image = photo;
    chat.messages.push_back(std::move(message));
  }
  chat.updateMetaMessage();
  return chat;
}

// A Markdown answer of at least `bytes` bytes: the answers above, in turn.
inline std::string longAnswer(std::size_t bytes, int seed) {
  // Starting at 0 runs through all ten forms in turn until the size reaches bytes, so the result
  // can exceed bytes by up to one answer.
  std::string text = "Long answer " + std::to_string(seed) + ".";
  for (int i = 0; text.size() < bytes; ++i) text += "\n\n" + answerText(i);
  return text;
}

// Blue and green follow the position: x/4 covers 0 to 255 across 1024 columns and y/3 covers 0 to
// 255 across 768 rows, so each value fits a byte.
inline Image photo() {
  auto bitmap = Bitmap::make(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      bitmap->setPixel(
          x, y,
          PixelBGRA{static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 3), 120, 255});
  return Image(bitmap, 1);
}

}  // namespace tz::testing
