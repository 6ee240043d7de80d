#include "chat/screen/chat_view_parts.h"

#include <limits>
#include <string>

#include "app/resources/generated_strings.h"
#include "chat/screen/chat_view.h"
#include "uikit/label.h"

namespace tz {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

ui::View bubble(ui::View content, Message::Side side) {
  const bool left = side == Message::Side::left;
  return content.padding(EdgeInsets{10, 14, 10, 14})
      .background(ui::RoundedRectangle(16).fill(chatSystemFillColor()))
      .frame(ui::FlexibleFrame{
          .maxWidth = kInfinity,
          .alignment = left ? ui::Alignment::leading() : ui::Alignment::trailing()})
      .padding(ui::Edges::horizontal(), 16);
}

}  // namespace

Color chatSystemFillColor() {
  return Color::dynamic(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.36),
                        Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2));
}

ui::View chatMessageRow(const ChatView& view, const Message& message) {
  (void)view;
  const Message::Side side =
      message.role == Message::Role::user ? Message::Side::right : Message::Side::left;
  return bubble(ui::Text(message.text).foregroundColor(labelColor()), side);
}

ui::View chatStateRow(ChatViewModel& model, const ChatViewModelState& state) {
  if (state.isPending()) {
    return bubble(ui::Text("...").foregroundColor(labelColor()), Message::Side::left);
  }
  if (state.isError()) {
    std::weak_ptr<ChatViewModel> weak = model.weak_from_this();
    return bubble(
        ui::VStack(ui::HorizontalAlignment::leading, 6,
                   {ui::Text(GeneratedStrings::General::oops()), ui::Text(state.errorText()),
                    ui::Button("Retry",
                               [weak] {
                                 if (auto alive = weak.lock()) alive->retry();
                               })}),
        Message::Side::left);
  }
  return ui::EmptyView();
}

ui::View chatInputBar(const ChatView& view, const ChatViewModelState& state,
                      ui::Binding<bool> focused) {
  (void)state;
  auto text = std::make_shared<std::string>();
  ui::Binding<std::string> binding([text] { return *text; },
                                   [text](std::string value) { *text = std::move(value); });
  return ui::TextEditor(binding)
      .focused(focused)
      .onSubmit([view, text] {
        if (text->empty()) return;
        if (view.handleSend(*text, std::nullopt)) text->clear();
      })
      .padding(10);
}

ui::View chatImageDetails(const ImageAttachment& image) {
  (void)image;
  return ui::View(Color::black());
}

}  // namespace tz
