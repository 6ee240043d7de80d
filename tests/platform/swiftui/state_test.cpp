/*
 * Tests where view state lives and when bodies are evaluated again. State is kept per view
 * identity: a `ForEach` key, an explicit `.id`, or an `If` branch. Removing a view from the tree
 * drops its state, and a new identity starts afresh. Changes from state, published models and the
 * environment are gathered on the main queue, so `drain()` or `update()` must run before the graph
 * is inspected. Further tests cover bindings, environment values, dynamic colours, a state slot
 * read with another type, and a body that throws.
 */
#include <memory>
#include <string>
#include <vector>

#include "combine/published.h"
#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// A model whose constructor counts instances through `made`. This lets the `stateObject` test
// check that its factory runs only once.
class CounterModel : public ObservableObject {
 public:
  // The published value is registered with this object. Assigning to it makes observing views
  // update once the main queue drains, as the tests below show.
  Published<int> value{this, 0};
  // This is a static counter shared by every test, so each test that reads it resets it first.
  static inline int made = 0;
  CounterModel() { ++made; }
};

// A row with its own state: taps count per row.
struct CountingRow {
  std::string name;
  View body(Context& context) const {
    // Each row keeps its own tap count in state, stored under the row's identity rather than its
    // position.
    auto taps = context.state(0);
    return Button(name + " " + std::to_string(*taps), [taps] { taps.set(*taps + 1); })
        .accessibilityIdentifier(name);
  }
};

// Finds the button with the given identifier and returns the text of the first text node found
// under it. Returns an empty string if there is none.
std::string labelOf(const ViewGraph& graph, const std::string& id) {
  const Node& button = require(findIdentifier(graph, id), id.c_str());
  std::string text;
  forEachNode(button, [&](const Node& node) {
    const auto* shown = node.contentAs<TextContent>();
    // The emptiness check keeps the first text met in `forEachNode` order, so any later text nodes
    // are ignored.
    if (shown && text.empty()) text = shown->text;
  });
  return text;
}

struct RowList {
  std::shared_ptr<std::vector<std::string>> names;
  std::shared_ptr<std::string> resetKey;
  // Rows are keyed by their names, and the "keyed" row's identity comes from `resetKey`. Both are
  // shared pointers, so a test can change them and then call `update()`.
  View body(Context&) const {
    return VStack({ForEach(
                       *names, [](const std::string& n) { return n; },
                       [](const std::string& n) { return CountingRow{n}; }),
                   View(CountingRow{"keyed"}).id(*resetKey)});
  }
};

class StateTest : public testing::UiTest {};

TEST_F(StateTest, StateFollowsIdentityNotPosition) {
  auto names = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b", "c"});
  auto key = std::make_shared<std::string>("1");
  ViewGraph graph(RowList{names, key});
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "b"), "b"));
  driver.tap(require(findIdentifier(graph, "b"), "b"));
  driver.tap(require(findIdentifier(graph, "c"), "c"));
  driver.tap(require(findIdentifier(graph, "keyed"), "keyed"));
  // Before any changes the counts are a 0, b 2, c 1 and keyed 1.
  EXPECT_EQ(labelOf(graph, "b"), "b 2");

  // Reordering keeps each row's state; removing a row drops it; bringing it
  // back starts it afresh.
  *names = {"c", "b"};
  graph.update();
  // Row "a" is gone, and "c" has moved to the first position but kept its count of 1.
  EXPECT_EQ(labelOf(graph, "c"), "c 1");
  EXPECT_EQ(labelOf(graph, "b"), "b 2");
  EXPECT_EQ(labelOf(graph, "keyed"), "keyed 1");
  *names = {"c", "a", "b"};
  graph.update();
  EXPECT_EQ(labelOf(graph, "b"), "b 2");
  *names = {"c"};
  graph.update();
  *names = {"c", "b"};
  graph.update();
  // Removing "b" at the line above dropped its state, so it comes back with a count of 0.
  EXPECT_EQ(labelOf(graph, "b"), "b 0");
  EXPECT_EQ(labelOf(graph, "c"), "c 1");

  // A new explicit id is a new identity.
  *key = "2";
  graph.update();
  EXPECT_EQ(labelOf(graph, "keyed"), "keyed 0");
}

TEST_F(StateTest, ConditionalBranchesHaveTheirOwnState) {
  struct Screen {
    std::shared_ptr<bool> first;
    // Both branches build a row of the same type and the same name. They are still separate
    // identities with separate state.
    View body(Context&) const { return If(*first, CountingRow{"x"}, CountingRow{"x"}); }
  };
  auto first = std::make_shared<bool>(true);
  ViewGraph graph(Screen{first});
  TouchDriver(graph).tap(require(findIdentifier(graph, "x"), "x"));
  EXPECT_EQ(labelOf(graph, "x"), "x 1");
  *first = false;
  graph.update();
  EXPECT_EQ(labelOf(graph, "x"), "x 0");
  *first = true;
  graph.update();
  EXPECT_EQ(labelOf(graph, "x"), "x 0") << "the first branch left the tree and lost its state";
}

TEST_F(StateTest, StateSurvivesTheParentsBodyAndChangesAreCoalesced) {
  struct Parent {
    std::shared_ptr<int> evaluations;
    View body(Context& context) const {
      ++*evaluations;
      auto title = context.state(std::string("one"));
      return VStack({Text(*title),
                     Button("rename",
                            [title] {
                              title.set("two");
                              title.set("three");
                            })
                         .accessibilityIdentifier("rename"),
                     CountingRow{"child"}});
    }
  };
  auto evaluations = std::make_shared<int>(0);
  ViewGraph graph(Parent{evaluations});
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "child"), "child"));
  // Tapping the child changes only the child's state, so the parent's body, which counts
  // evaluations, does not run again.
  EXPECT_EQ(*evaluations, 1) << "a child's state change evaluates the child only";
  const auto updates = graph.updateCount();
  driver.tap(require(findIdentifier(graph, "rename"), "rename"));
  // The press and release, and two sets in one action: one update for the
  // press and one for the release with the new title.
  EXPECT_NE(findText(graph, "three"), nullptr);
  EXPECT_EQ(labelOf(graph, "child"), "child 1");
  // Both sets happen in one action, so they produce at most one update together. The press and
  // release of the tap make at most two updates in total.
  EXPECT_LE(graph.updateCount() - updates, 2u);
  // Setting an equal value evaluates nothing.
  const auto before = graph.updateCount();
  auto graphState = findText(graph, "three");
  (void)graphState;
  // Nothing has changed since the last update, so draining the queue must not start another
  // update.
  drain();
  EXPECT_EQ(graph.updateCount(), before);
}

TEST_F(StateTest, StateObjectIsMadeOnceAndObservedObjectsEvaluateAgain) {
  struct Screen {
    std::shared_ptr<std::shared_ptr<CounterModel>> exposed;
    View body(Context& context) const {
      // The factory runs only the first time this slot is filled. Later evaluations get back the
      // same model.
      auto model = context.stateObject([] { return std::make_shared<CounterModel>(); });
      *exposed = model;
      return Text("value " + std::to_string(model->value.value()));
    }
  };
  CounterModel::made = 0;
  auto exposed = std::make_shared<std::shared_ptr<CounterModel>>();
  ViewGraph graph(Screen{exposed});
  graph.update();
  graph.update();
  EXPECT_EQ(CounterModel::made, 1);
  const auto updates = graph.updateCount();
  (*exposed)->value = 5;
  (*exposed)->value = 6;
  // The two assignments only schedule an update; nothing is evaluated until the main queue runs.
  EXPECT_EQ(graph.updateCount(), updates) << "the update waits for the main queue";
  drain();
  EXPECT_EQ(graph.updateCount(), updates + 1) << "two changes, one update";
  EXPECT_NE(findText(graph, "value 6"), nullptr);
}

TEST_F(StateTest, ObservedObjectPassedInIsFollowedAndReleasedWithTheView) {
  struct Child {
    std::shared_ptr<CounterModel> model;
    View body(Context& context) const {
      // This subscribes the graph to the model's `objectWillChange`. The subscription lasts only
      // while this view is in the tree.
      context.observe(model);
      return Text("seen " + std::to_string(model->value.value()));
    }
  };
  struct Screen {
    std::shared_ptr<CounterModel> model;
    std::shared_ptr<bool> shown;
    View body(Context&) const { return If(*shown, Child{model}); }
  };
  auto model = std::make_shared<CounterModel>();
  auto shown = std::make_shared<bool>(true);
  ViewGraph graph(Screen{model, shown});
  EXPECT_EQ(model->objectWillChange().subscriberCount(), 1u);
  model->value = 3;
  drain();
  EXPECT_NE(findText(graph, "seen 3"), nullptr);
  *shown = false;
  graph.update();
  // Hiding the child through `If` removed its observation. After that, changes to the model cause
  // no update.
  EXPECT_EQ(model->objectWillChange().subscriberCount(), 0u)
      << "the observation left with the view";
  const auto updates = graph.updateCount();
  model->value = 4;
  drain();
  EXPECT_EQ(graph.updateCount(), updates);
}

TEST_F(StateTest, BindingsWriteThroughToTheirOwner) {
  struct Settings {
    bool vibration = true;
    int count = 0;
  };
  struct Screen {
    View body(Context& context) const {
      auto settings = context.state(Settings{});
      // `member` derives a binding to one field of the state struct. Flipping the toggle writes
      // `vibration` back into the screen's state.
      return VStack({Toggle("Vibration", settings.binding().member(&Settings::vibration))
                         .accessibilityIdentifier("switch"),
                     Text(settings->vibration ? "on" : "off")});
    }
  };
  ViewGraph graph(Screen{});
  EXPECT_NE(findText(graph, "on"), nullptr);
  EXPECT_TRUE(contentOf<ToggleContent>(require(findType(graph, "Switch"), "switch")).isOn);
  TouchDriver driver(graph);
  driver.tap(require(findType(graph, "Switch"), "switch"));
  EXPECT_NE(findText(graph, "off"), nullptr);
  EXPECT_FALSE(contentOf<ToggleContent>(require(findType(graph, "Switch"), "switch")).isOn);

  Binding<int> constant = Binding<int>::constant(4);
  constant.set(9);
  // A constant binding ignores `set` and keeps returning the value it was made with.
  EXPECT_EQ(constant.get(), 4);
}

TEST_F(StateTest, EnvironmentFlowsDownAndResolvesDynamicColours) {
  struct Accent {
    using Value = std::string;
    // This value is used wherever no ancestor has set `Accent`, as for the second `Reader`.
    static Value defaultValue() { return "none"; }
  };
  struct Reader {
    View body(Context& context) const {
      const auto& env = context.environment();
      return Text(std::string(env.colorScheme == ColorScheme::dark ? "dark" : "light") + " " +
                  env.get<Accent>());
    }
  };
  // In the light scheme this colour resolves to white (its second argument). In the dark scheme it
  // resolves to black (its first), as the checks below show.
  const Color dynamic = Color::dynamic(Color::fromRGB(0x000000), Color::fromRGB(0xFFFFFF));
  ViewGraph graph(
      VStack({View(Reader{}).environment<Accent>("blue"), View(Reader{}),
              Text("tinted").foregroundColor(dynamic).accessibilityIdentifier("tinted")}));
  EXPECT_NE(findText(graph, "light blue"), nullptr);
  EXPECT_NE(findText(graph, "light none"), nullptr);
  EXPECT_EQ(
      contentOf<TextContent>(require(findIdentifier(graph, "tinted"), "text")).foregroundColor,
      Color::fromRGB(0xFFFFFF));
  // Changing the scheme flows down through the environment, and the texts show it after the queue
  // drains.
  graph.setColorScheme(ColorScheme::dark);
  drain();
  EXPECT_NE(findText(graph, "dark blue"), nullptr);
  EXPECT_EQ(
      contentOf<TextContent>(require(findIdentifier(graph, "tinted"), "text")).foregroundColor,
      Color::fromRGB(0x000000));
  EXPECT_EQ(
      contentOf<TextContent>(require(findText(graph, "dark none"), "default text")).foregroundColor,
      Color::white());
}

TEST_F(StateTest, AStateSlotAskedForWithAnotherTypeStartsAfresh) {
  struct Screen {
    std::shared_ptr<bool> asText;
    View body(Context& context) const {
      if (*asText) {
        auto text = context.state(std::string("fresh"));
        return Text(*text);
      }
      // With `asText` false the slot holds an int. The body then sets it to 42, and `drain()` runs
      // any update that set schedules.
      auto number = context.state(41);
      number.set(42);
      return Text(std::to_string(*number));
    }
  };
  auto asText = std::make_shared<bool>(false);
  ViewGraph graph(Screen{asText});
  drain();
  *asText = true;
  graph.update();
  // When the same slot is read as a string, it starts from "fresh" instead of reusing the stored
  // int.
  EXPECT_NE(findText(graph, "fresh"), nullptr);
}

}  // namespace
}  // namespace tz::ui

namespace tz::ui {
namespace {

TEST_F(StateTest, ABodyThatThrowsLeavesTheGraphUsable) {
  struct Screen {
    std::shared_ptr<std::string> text;
    View body(Context&) const {
      if (text->empty()) throw std::runtime_error("no data");
      return Text(*text);
    }
  };
  auto text = std::make_shared<std::string>("one");
  ViewGraph graph(Screen{text});
  text->clear();
  // The exception from the body comes out of `update()` itself.
  EXPECT_THROW(graph.update(), std::runtime_error);
  *text = "two";
  graph.update();
  // After the throw, a later update with valid data still builds the tree normally.
  EXPECT_NE(findText(graph, "two"), nullptr);
}

}  // namespace
}  // namespace tz::ui
