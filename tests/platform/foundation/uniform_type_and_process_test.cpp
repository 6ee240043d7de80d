/*
 * Checks two platform helpers. The first is UTType's conformance, extension and MIME lookups. The
 * second is launchProcess, which starts a program from an argument list and later reports through
 * a callback whether it succeeded. ExitWaiter turns each report into a blocking wait, so the test
 * can start all three programs first and then collect their results in any order.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/process_launch.h"
#include "foundation/uniform_type.h"

namespace tz {
namespace {

TEST(UniformTypeTest, ConformanceExtensionsAndMimeTypes) {
  struct Case {
    UTType type;
    std::optional<std::string> extension;
    bool image;
    bool movie;
  };
  // A concrete type has one preferred extension, while an unknown identifier and the abstract
  // image type have none.
  const Case cases[] = {
      {UTType::png(), "png", true, false},
      {UTType::jpeg(), "jpeg", true, false},
      {UTType::mpeg4Movie(), "mp4", false, true},
      {UTType::pdf(), "pdf", false, false},
      {UTType::plainText(), "txt", false, false},
      {UTType("com.example.unknown"), std::nullopt, false, false},
      {UTType::image(), std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.identifier());
    EXPECT_EQ(c.type.preferredFilenameExtension(), c.extension);
    EXPECT_EQ(c.type.conforms(UTType::image()), c.image);
    EXPECT_EQ(c.type.conforms(UTType::movie()), c.movie);
    EXPECT_TRUE(c.type.conforms(UTType::data()));
    EXPECT_TRUE(c.type.conforms(c.type));
  }
  // Extension lookup ignores case, so "JPG" finds jpeg. Conformance runs one way only, as the last
  // line shows.
  EXPECT_EQ(UTType::fromFilenameExtension("JPG"), UTType::jpeg());
  EXPECT_EQ(UTType::fromFilenameExtension("mov")->preferredMIMEType(), "video/quicktime");
  EXPECT_EQ(UTType::fromFilenameExtension("exe"), std::nullopt);
  EXPECT_FALSE(UTType::image().conforms(UTType::png()));
}

// Waits for the exit report of a launched program.
struct ExitWaiter {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<bool> result;
  // The lambda captures this, so the waiter must outlive the report. The lock pairs with wait()
  // because the report may arrive on another thread.
  std::function<void(bool)> callback() {
    return [this](bool succeeded) {
      std::lock_guard lock(mutex);
      result = succeeded;
      changed.notify_all();
    };
  }
  bool wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return result.has_value(); });
    return *result;
  }
};

TEST(ProcessLaunchTest, ProgramsRunWithTheirArgumentsAndReportTheirExit) {
  ExitWaiter success, failure, quoted;
  ASSERT_TRUE(launchProcess({"true"}, success.callback()));
  ASSERT_TRUE(launchProcess({"false"}, failure.callback()));
  // No shell reads the arguments: the text is one argument, never run.
  ASSERT_TRUE(
      launchProcess({"test", "$(exit 1); true", "=", "$(exit 1); true"}, quoted.callback()));
  EXPECT_TRUE(success.wait());
  EXPECT_FALSE(failure.wait());
  EXPECT_TRUE(quoted.wait());
  // Launching fails for an unknown program or an empty list. findProgram looks up bare names only,
  // so a path with a slash gives nothing.
  EXPECT_FALSE(launchProcess({"tezmo-no-such-program-here"}));
  EXPECT_FALSE(launchProcess({}));
  EXPECT_TRUE(findProgram("sh").has_value());
  EXPECT_FALSE(findProgram("tezmo-no-such-program-here").has_value());
  EXPECT_FALSE(findProgram("/bin/sh").has_value());
}

}  // namespace
}  // namespace tz
