// Rows made from values: after the screen around them is evaluated again, an
// equal value keeps its row's body and nodes.
#include "swiftui/equatable_view.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "combine/published.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using Evaluations = std::shared_ptr<std::map<std::string, int>>;

// Each field lets a case change one input of the screen. items gives the rows their values,
// revision only makes the screen run again, and tinted changes a colour that every row inherits.
class Feed : public ObservableObject {
 public:
  Published<std::vector<std::string>> items{this, {"a", "b", "c", "d", "e", "f"}};
  Published<int> revision{this, 0};  // read by the screen, shown nowhere
  Published<bool> tinted{this, false};
};

// Observed by one row only.
class Pokes : public ObservableObject {
 public:
  Published<int> count{this, 0};
};

struct Item {
  std::string text;
  // A counter of body runs shared by all rows and keyed by row text. The test compares its values
  // before and after a change to see which rows ran again.
  Evaluations evaluations;
  std::shared_ptr<Pokes> pokes;  // set for the row that follows them
  View body(Context& context) const {
    ++(*evaluations)[text];
    // Only the "b" row observes Pokes, so a change to count can re-run that row alone even while
    // its value stays equal.
    if (pokes) context.observe(pokes);
    const int poked = pokes ? pokes->count.value() : 0;
    // The identifier is the row's text, so findIdentifier can locate each row's node before and
    // after a change.
    return Text(text + " " + std::to_string(poked)).padding(8).accessibilityIdentifier(text);
  }
};

struct FeedScreen {
  std::shared_ptr<Feed> feed;
  std::shared_ptr<Pokes> pokes;
  Evaluations evaluations;
  View body(Context& context) const {
    context.observe(feed);
    (void)feed->revision.value();
    auto evals = evaluations;
    auto poked = pokes;
    View rows = ForEach(
        feed->items.value(), [](const std::string& item) { return item; },
        [evals, poked](const std::string& item) {
          // The string item is the value EquatableView compares. When the screen runs again with
          // an equal string, the row's Item body is expected not to run.
          return EquatableView(item, [evals, poked](const std::string& text) {
            // Only the "b" row is given the shared Pokes. The other rows get null and observe
            // nothing extra.
            return Item{text, evals, text == "b" ? poked : nullptr};
          });
        });
    // The colour depends on tinted and is inherited by every row. When it changes, all six bodies
    // run even though their values are equal.
    return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows}))
        .foregroundColor(feed->tinted.value() ? Color::fromRGB(0xFF3B30) : Color::black());
  }
};

class EquatableViewTest : public testing::UiTest {
 protected:
  std::shared_ptr<Feed> feed_ = std::make_shared<Feed>();
  std::shared_ptr<Pokes> pokes_ = std::make_shared<Pokes>();
  Evaluations evaluations_ = std::make_shared<std::map<std::string, int>>();
};

TEST_F(EquatableViewTest, EqualValuesKeepTheirRowsWhenTheScreenIsEvaluatedAgain) {
  struct Case {
    const char* name;
    std::function<void(Feed&, Pokes&)> change;
    std::vector<std::string> evaluated;  // rows whose body runs again
  };
  // Each case lists the rows whose body must run exactly once more. For example, replacing "d"
  // with "x" runs only "x", because "x" is a new value with no earlier body.
  const std::vector<Case> cases = {
      {"the screen alone", [](Feed& f, Pokes&) { f.revision = 1; }, {}},
      {"one row's value", [](Feed& f, Pokes&) { f.items = {"a", "b", "c", "x", "e", "f"}; }, {"x"}},
      {"the screen and a row's own observed object",
       [](Feed& f, Pokes& p) {
         f.revision = 1;
         p.count = 1;
       },
       {"b"}},
      {"an inherited colour",
       [](Feed& f, Pokes&) { f.tinted = true; },
       {"a", "b", "c", "d", "e", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Feed per case resets items, revision and tinted to their defaults. pokes_ is shared
    // instead and is reset at the end of each case.
    feed_ = std::make_shared<Feed>();
    evaluations_->clear();
    ViewGraph graph(FeedScreen{feed_, pokes_, evaluations_});
    drain();
    // Keeping the old layers alive holds their nodes. An equal pointer later therefore means the
    // same node, not a new one placed at a freed address.
    const std::vector<NodePtr> kept = graph.layers();  // no address is reused
    std::map<std::string, const Node*> nodes;
    for (const std::string& row : feed_->items.value()) nodes[row] = findIdentifier(graph, row);
    const auto before = *evaluations_;

    c.change(*feed_, *pokes_);
    drain();
    const std::unordered_set<std::string> expected(c.evaluated.begin(), c.evaluated.end());
    for (const std::string& row : feed_->items.value()) {
      // The run count is the difference in the counter. A row absent before counts from zero, so
      // "x" going from 0 to 1 gives one run.
      const int runs = (*evaluations_)[row] - (before.count(row) ? before.at(row) : 0);
      EXPECT_EQ(runs, expected.count(row) ? 1 : 0) << row;
      const Node* node = findIdentifier(graph, row);
      ASSERT_NE(node, nullptr) << row;
      // Node identity is checked only for rows that did not run again. Re-evaluated rows may get
      // new nodes.
      if (!expected.count(row)) {
        EXPECT_EQ(node, nodes[row]) << row << " keeps its node";
      }
    }
    // Resets the shared Pokes and lets the graph settle, so the next case starts with count 0.
    pokes_->count = 0;
    drain();
  }
}

}  // namespace
}  // namespace tz::ui
