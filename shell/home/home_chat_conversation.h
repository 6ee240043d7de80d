#pragma once

#include <memory>

#include "chat/view_model/chat_view_model.h"
#include "swiftui/state.h"
#include "swiftui/view.h"

namespace tz {

// The home chat's conversation with the header over its top, the header's
// background drawn at `headerOpacity` as the list scrolls.
ui::View homeChatConversation(const std::shared_ptr<ChatViewModel>& model, ui::View header,
                              ui::State<double> headerOpacity);

}  // namespace tz
