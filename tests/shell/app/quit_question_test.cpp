#include "shell/app/quit_question.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "save_failure_fixture.h"

namespace tz {
namespace {

using testing::chatWith;

// The question before quitting, over a window with the fixture's alerts; a
// chat of one exchange is saved, then grows on a full disk.
class QuitQuestionTest : public testing::SaveFailureTest {
 protected:
  void SetUp() override {
    SaveFailureTest::SetUp();
    show(std::make_shared<UIViewController>());
    start();
    save(saved);
    disk.fill("documents/chat", ENOSPC);
    save(chatWith(2, saved.meta.id));
    answer("OK");  // the alert of the failed save
  }

  Data chatFileBytes() const {
    return FileManager::readData(root / ("documents/chat/" + saved.meta.id));
  }

  const Chat saved = chatWith(1);
  int quits = 0;
  QuitQuestion question{failures, [this] { ++quits; }};
};

TEST_F(QuitQuestionTest, AsksWhatIsNotSavedAndWhy) {
  EXPECT_FALSE(question.mayQuit());
  settleAll();
  auto alert = alertOnScreen();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert, question.alert());
  EXPECT_EQ(alert->alertTitle(), "Quit Without Saving?");
  EXPECT_EQ(alert->message(),
            "1 chat and the list of chats are not saved: No space left on the disk.\n"
            "What is not saved is lost when you quit.");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title(), "Quit Anyway");
  EXPECT_EQ(alert->actions()[1]->title(), "Try Again");
  EXPECT_EQ(alert->preferredAction(), alert->actions()[1]);

  // Closing again while asked asks nothing more.
  EXPECT_FALSE(question.mayQuit());
  settleAll();
  EXPECT_EQ(alertOnScreen(), alert);
  EXPECT_EQ(quits, 0);
}

// Quit Anyway quits at once and writes nothing; what was saved stays as it was.
TEST_F(QuitQuestionTest, QuitAnywayLeavesTheDiskAsItWas) {
  const Data before = chatFileBytes();
  const std::size_t tried = disk.attempts().size();
  EXPECT_FALSE(question.mayQuit());
  settleAll();
  answer("Quit Anyway");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(disk.attempts().size(), tried);
  EXPECT_EQ(chatFileBytes(), before);
  EXPECT_EQ(alertOnScreen(), nullptr);
}

// Try Again writes on a worker: on a disk still full it asks again; once
// there is room it saves everything and quits.
TEST_F(QuitQuestionTest, TryAgainSavesAndQuitsOrAsksAgain) {
  EXPECT_FALSE(question.mayQuit());
  settleAll();
  const auto first = alertOnScreen();
  const std::size_t tried = disk.attempts(saved.meta.id).size();
  answer("Try Again");
  EXPECT_EQ(disk.attempts(saved.meta.id).size(), tried + 1);
  EXPECT_NE(disk.attempts(saved.meta.id).back().thread, std::this_thread::get_id());
  EXPECT_EQ(quits, 0);
  ASSERT_NE(alertOnScreen(), nullptr) << "asked again";
  EXPECT_NE(alertOnScreen(), first);
  EXPECT_EQ(alertOnScreen()->alertTitle(), "Quit Without Saving?");

  disk.makeRoom();
  answer("Try Again");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(messagesOnDisk(saved.meta.id), 4u);
  EXPECT_EQ(idsOnDisk(), std::vector<std::string>{saved.meta.id});
  EXPECT_EQ(alertOnScreen(), nullptr);
  EXPECT_TRUE(question.mayQuit()) << "nothing owed: no question";
  settleAll();
  EXPECT_EQ(alertOnScreen(), nullptr);
}

}  // namespace
}  // namespace tz
