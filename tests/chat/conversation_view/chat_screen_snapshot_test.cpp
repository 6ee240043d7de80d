/*
 * Renders a four-message conversation in the chat screen once in light and once in dark, saves
 * each pass as a snapshot image, and checks both the pixels and the node frames. The fixture's
 * screen services back the view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chat/conversation_view/chat_scene_view.h"
#include "chat_screen_fixture.h"
#include "snapshot_support.h"
#include "swiftui/inspection.h"

namespace tz::testing {
namespace {

class ChatScreenSnapshotTest : public ChatScreenTest {
 protected:
  Chat conversation() {
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    chat.messages = {
        userMessage("How do I keep a basil plant alive indoors?"),
        modelMessage("Give it a sunny window, at least six hours of light a day. Water when the "
                     "top of the soil feels dry, and pinch off the flower buds so the leaves "
                     "keep growing."),
        userMessage("And how often should I feed it?"),
        modelMessage("Every four to six weeks with a half-strength liquid fertiliser is plenty."),
    };
    chat.updateMetaMessage();
    return chat;
  }
};

TEST_F(ChatScreenSnapshotTest, TheConversationScreenInLightAndDark) {
  ScopedAppDrawing drawing;
  for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    // A fresh graph is built for each scheme, so nothing from the light pass carries into the dark
    // one.
    graph = std::make_unique<ui::ViewGraph>(ui::View(ChatSceneView(
        conversation(), [] {}, screenServices)));
    graph->setColorScheme(scheme);
    graph->update();
    MainQueue::shared().runUntilIdle();
    // The snapshot is taken only after the update and the queue drain, so it shows the settled
    // screen.
    const Image image = snapshot(*graph, dark ? "chat_screen_dark.png" : "chat_screen_light.png");

    // A 10 by 10 patch at (150, 400) is sampled. Its brightness must be above 0.5 in light and at
    // or below it in dark.
    const double ground = brightness(image, Rect(150, 400, 10, 10));
    EXPECT_EQ(ground > 0.5, !dark) << "the screen's background follows the scheme";
    const ui::Node* question = ui::findText(*graph, "And how often should I feed it?");
    ASSERT_NE(question, nullptr);
    // A right edge past 330 together with a left edge past 60 places the question bubble on the
    // right, and not as a full-width row.
    EXPECT_GT(question->frame.maxX(), 330) << "the user's messages stand on the right";
    EXPECT_GT(question->frame.minX(), 60);
    EXPECT_GT(inkPixels(image, question->frame), 150) << "its text is drawn";
    const ui::Node* back = ui::findIdentifier(*graph, "chat-back-button");
    ASSERT_NE(back, nullptr);
    // The frame is grown by 4 points on each side so the chevron's antialiased edges are counted.
    EXPECT_GT(inkPixels(image, back->frame.insetBy(-4, -4)), 20) << "the back chevron is drawn";
    EXPECT_LT(back->frame.maxY(), 47 + 60 + 1) << "the header sits under the top safe area";
  }
}

}  // namespace
}  // namespace tz::testing
