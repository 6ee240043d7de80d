#pragma once

#include <functional>
#include <variant>

#include "chat/model/chat.h"
#include "chat/model/image_attachment.h"
#include "chat/model/message.h"
#include "swiftui/view.h"

namespace tz {

// One message of the chat list: the bubble on the model's (left) or the
// user's (right) side with the thumbnail of its image, its text (Markdown,
// or typeset TeX for the model's answers in a homework chat) and, under the
// model's answers, the copy, share and regenerate buttons. Every tap goes to
// `action`; the view keeps only the measured size of its text.
struct MessageView {
  struct Action {
    struct Open {
      ImageAttachment image;
      friend bool operator==(const Open&, const Open&) = default;
    };
    struct Copy {
      friend bool operator==(const Copy&, const Copy&) = default;
    };
    struct Share {
      friend bool operator==(const Share&, const Share&) = default;
    };
    struct Regenerate {
      friend bool operator==(const Regenerate&, const Regenerate&) = default;
    };
    std::variant<Open, Copy, Share, Regenerate> value;

    static Action open(ImageAttachment image) { return {Open{std::move(image)}}; }
    static Action copy() { return {Copy{}}; }
    static Action share() { return {Share{}}; }
    static Action regenerate() { return {Regenerate{}}; }

    friend bool operator==(const Action&, const Action&) = default;
  };

  // The padding around the text: 9 above and below, 14 at the sides.
  static constexpr double kTextPaddingVertical = 9;
  static constexpr double kTextPaddingHorizontal = 14;
  static constexpr double kBodyFontSize = 16;

  Message message;
  Chat::Source source = Chat::Source::chat();
  bool regeneratable = false;
  std::function<void(const Action&)> action;

  // Whether the text is typeset as TeX: the model's messages in a homework chat.
  static bool usesTexRendering(const Message& message, const Chat::Source& source);

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
