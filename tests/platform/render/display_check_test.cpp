#include "render/display_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tz {
namespace {

// The environment's names; null for an unset variable.
DisplaySettings named(const char* display, const char* wayland = nullptr,
                      const char* platform = nullptr) {
  const auto value = [](const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
  };
  return {value(display), value(wayland), value(platform)};
}

struct Case {
  const char* name;
  DisplaySettings settings;
  std::set<std::string> answering;  // the displays and sockets that answer
  bool qtHasWayland;
  DisplayChoice expected;
};

TEST(DisplayCheckTest, AWindowOpensOnlyWhereADisplayAnswersAndOtherwiseTheUserIsToldWhy) {
  const std::string lead = "Tezmo needs a graphical display: ";
  const Case cases[] = {
      {"nothing named",
       named(nullptr),
       {},
       true,
       {"", lead + "none was found (DISPLAY is not set)."}},
      {"X answers", named(":1"), {":1"}, false, {}},
      {"X does not answer",
       named(":1"),
       {},
       true,
       {"", lead + "the X display \u201c:1\u201d (DISPLAY) does not answer."}},
      {"only Wayland answers: Qt is told to use it",
       named(":1", "wayland-0"),
       {"wayland-0"},
       true,
       {"wayland", ""}},
      {"Wayland answers but Qt cannot draw there",
       named(nullptr, "wayland-0"),
       {"wayland-0"},
       false,
       {"", lead + "DISPLAY is not set, and the Wayland display \u201cwayland-0\u201d answers, but "
                   "this Qt has no Wayland platform."}},
      {"neither answers",
       named(":1", "wayland-0"),
       {},
       true,
       {"", lead +
                "the X display \u201c:1\u201d (DISPLAY) does not answer, and the Wayland display "
                "\u201cwayland-0\u201d (WAYLAND_DISPLAY) does not answer."}},
      {"Qt told to use X only",
       named(":1", "wayland-0", "xcb"),
       {"wayland-0"},
       true,
       {"", lead + "the X display \u201c:1\u201d (DISPLAY) does not answer."}},
      {"Qt told to use Wayland, none named",
       named(":1", nullptr, "wayland"),
       {":1"},
       true,
       {"", lead + "WAYLAND_DISPLAY is not set."}},
      {"a list Qt tries in turn, X answering",
       named(":1", "wayland-0", "wayland;xcb:x=1"),
       {":1"},
       true,
       {}},
      {"Qt draws offscreen", named(nullptr, nullptr, "offscreen"), {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> answering = c.answering;
    const auto answers = [answering](const std::string& name) { return answering.contains(name); };
    const DisplayChoice choice = chooseDisplay(c.settings, {answers, answers, c.qtHasWayland});
    EXPECT_EQ(choice.platform, c.expected.platform);
    EXPECT_EQ(choice.problem, c.expected.problem);
  }
}

}  // namespace
}  // namespace tz
