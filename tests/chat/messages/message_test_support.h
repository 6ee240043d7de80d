#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chat/messages/message_view.h"
#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "foundation/file_manager.h"
#include "graphics/image.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz::testing {

inline Message makeMessage(Message::Role role, std::string text,
                           Message::Type type = Message::Type::generated) {
  Message message;
  message.id = "00000000-0000-0000-0000-000000000001";
  message.role = role;
  message.text = std::move(text);
  message.type = type;
  return message;
}

// Runs the main queue and the image loader's workers until both are idle.
inline void settle() {
  for (int i = 0; i < 4; ++i) {
    WorkerPool::shared().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }
}

// Keeps a snapshot in $TEZMO_SNAPSHOT_DIR, when set, to look at.
inline void keep(const Image& image, const std::string& name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR"))
    FileManager::writeAtomically(std::filesystem::path(folder) / name, image.pngData());
}

// The first Text node whose text contains `part`.
inline const ui::Node* findTextContaining(const ui::ViewGraph& graph, const std::string& part) {
  return ui::findNode(graph, [&](const ui::Node& node) {
    const auto* shown = node.contentAs<ui::TextContent>();
    return shown && shown->text.find(part) != std::string::npos;
  });
}

}  // namespace tz::testing
