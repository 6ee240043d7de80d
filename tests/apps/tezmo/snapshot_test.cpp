// Draws every screen with `tezmo --snapshot` in light and dark and checks
// the pictures' pixels where each screen shows something of its own.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file_manager.h"
#include "graphics/image.h"
#include "temporary_folder.h"

extern char** environ;

namespace tz {
namespace {

namespace fs = std::filesystem;

// Pixels per point. A snapshot of 1170 x 2532 pixels covers 390 x 844 points, and every point
// coordinate below is multiplied by this scale.
constexpr double kScale = 3;

// Runs tezmo with the arguments; its exit status.
int runTezmo(const std::vector<std::string>& arguments) {
  // argv[0] is the program path, followed by the arguments and the null pointer that posix_spawn
  // needs to end the list.
  std::vector<std::string> words{TEZMO_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A failed spawn and an exit by signal both give -1, which never equals the expected 0.
  if (posix_spawn(&pid, TEZMO_BINARY, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double luminance(const Color& c) {
  // The channel weights sum to 1, so white gives 1 and black gives 0 with channels from 0 to 1.
  // The 0.2 and 0.8 thresholds below rely on this range.
  return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
}

Color pixel(const Image& image, double x, double y) {
  // Truncates the scaled coordinate, so point (195, 420) reads pixel (585, 1260).
  return image.bitmap()->color(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

// Pixels in the rectangle (points) that stand out from `background`.
int standingOut(const Image& image, const Rect& rect, const Color& background) {
  int count = 0;
  for (int y = static_cast<int>(rect.minY() * kScale); y < rect.maxY() * kScale; ++y) {
    for (int x = static_cast<int>(rect.minX() * kScale); x < rect.maxX() * kScale; ++x) {
      const Color c = image.bitmap()->color(x, y);
      const double d = std::abs(c.red() - background.red()) +
                       std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue());
      // A pixel counts only when its three channel differences sum above 0.45, so near-background
      // shades are not counted.
      if (d > 0.45) ++count;
    }
  }
  return count;
}

// Blue must exceed red by 0.2 and also be above 0.35, which rules out grays and very dark blues.
bool bluish(const Color& c) { return c.blue() > c.red() + 0.2 && c.blue() > 0.35; }

struct Screen {
  std::string name;
  Point background;  // a point showing the screen's background
  // When true, the light run expects a dark background as well.
  bool alwaysDark;
  Rect content;                 // where the screen shows its own content
  int least;                    // how many pixels there stand out at least
  std::optional<Point> accent;  // a point drawn in the accent blue
};

const Screen kScreens[] = {
    {"onboarding", {195, 420}, true, {20, 540, 300, 90}, 3000, Point{60, 740}},
    {"chat", {195, 500}, false, {20, 120, 200, 50}, 800, Point{75, 772}},
    {"history", {195, 300}, false, {130, 440, 130, 30}, 800, std::nullopt},
    {"settings", {195, 700}, false, {15, 60, 110, 35}, 800, Point{315, 772}},
    {"appearance", {195, 625}, false, {140, 580, 110, 30}, 600, std::nullopt},
    {"song", {30, 120}, false, {90, 385, 210, 30}, 800, std::nullopt},
    {"scan", {195, 300}, false, {100, 410, 190, 40}, 800, Point{195, 772}},
};

class SnapshotTest : public ::testing::TestWithParam<std::tuple<Screen, std::string>> {};

TEST_P(SnapshotTest, EveryScreenIsDrawnInItsAppearance) {
  const auto& [screen, appearance] = GetParam();
  testing::TemporaryFolder folder;
  const fs::path file = folder.path() / (screen.name + "-" + appearance + ".png");
  ASSERT_EQ(
      runTezmo({"--snapshot", file.string(), "--screen", screen.name, "--appearance", appearance}),
      0);
  const Image image = Image::decode(FileManager::readData(file));
  ASSERT_EQ(image.bitmap()->width, 1170);
  ASSERT_EQ(image.bitmap()->height, 2532);

  const Color background = pixel(image, screen.background.x, screen.background.y);
  // The background is judged at the screen's own point: luminance under 0.2 when dark, over 0.8
  // when light.
  const bool dark = appearance == "dark" || screen.alwaysDark;
  if (dark) {
    EXPECT_LT(luminance(background), 0.2) << background.hexString(true);
  } else {
    EXPECT_GT(luminance(background), 0.8) << background.hexString(true);
  }
  EXPECT_GE(standingOut(image, screen.content, background), screen.least);
  if (screen.accent) {
    const Color accent = pixel(image, screen.accent->x, screen.accent->y);
    EXPECT_TRUE(bluish(accent)) << accent.hexString(true);
  }
}

// Pairs each of the 7 screens with both appearances for 14 cases, named like chat_dark.
INSTANTIATE_TEST_SUITE_P(Screens, SnapshotTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::Values("light", "dark")),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace tz
