// Laying out 1,000 views tied by 4,000 constraints, from scratch and after
// one constant changes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "uikit/view.h"

namespace tz {
namespace {

constexpr int kViews = 1000;
constexpr int kColumns = 25;

struct Grid {
  std::shared_ptr<UIView> root;
  std::vector<std::shared_ptr<UIView>> views;
  std::shared_ptr<NSLayoutConstraint> firstWidth;
  std::shared_ptr<NSLayoutConstraint> lastTop;
};

// Each view: leading after its left neighbour, top below the view above,
// width of the first view, height of the previous one: four constraints.
Grid buildGrid() {
  Grid grid;
  grid.root = std::make_shared<UIView>(Rect{0, 0, 400, 800});
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  constraints.reserve(kViews * 4);
  for (int i = 0; i < kViews; ++i) {
    auto view = std::make_shared<UIView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    grid.root->addSubview(view);
    grid.views.push_back(view);
    auto& root = grid.root;
    constraints.push_back(
        i % kColumns == 0
            ? view->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 2)
            : view->leadingAnchor().constraintEqualTo(grid.views[i - 1]->trailingAnchor(), 2));
    auto top = i < kColumns ? view->topAnchor().constraintEqualTo(root->topAnchor(), 2)
                            : view->topAnchor().constraintEqualTo(
                                  grid.views[i - kColumns]->bottomAnchor(), 2);
    constraints.push_back(top);
    if (i == kViews - 1) grid.lastTop = top;
    if (i == 0) {
      grid.firstWidth = view->widthAnchor().constraintEqualToConstant(10);
      constraints.push_back(grid.firstWidth);
      constraints.push_back(view->heightAnchor().constraintEqualToConstant(12));
    } else {
      constraints.push_back(view->widthAnchor().constraintEqualTo(grid.views[0]->widthAnchor()));
      constraints.push_back(
          view->heightAnchor().constraintEqualTo(grid.views[i - 1]->heightAnchor()));
    }
  }
  NSLayoutConstraint::activate(constraints);
  return grid;
}

void FullLayout(benchmark::State& state) {
  for (auto _ : state) {
    Grid grid = buildGrid();
    grid.root->layoutIfNeeded();
    benchmark::DoNotOptimize(grid.views.back()->frame());
    state.PauseTiming();
    grid = Grid{};  // tearing down is not part of the layout
    state.ResumeTiming();
  }
}
BENCHMARK(FullLayout)->Unit(benchmark::kMillisecond);

// One constant that every frame depends on.
void IncrementalChangeEverywhere(benchmark::State& state) {
  Grid grid = buildGrid();
  grid.root->layoutIfNeeded();
  double width = 10;
  for (auto _ : state) {
    width = width == 10 ? 11 : 10;
    grid.firstWidth->setConstant(width);
    grid.root->layoutIfNeeded();
    benchmark::DoNotOptimize(grid.views.back()->frame());
  }
}
BENCHMARK(IncrementalChangeEverywhere)->Unit(benchmark::kMillisecond);

// One constant that moves a single view.
void IncrementalChangeLocal(benchmark::State& state) {
  Grid grid = buildGrid();
  grid.root->layoutIfNeeded();
  double gap = 2;
  for (auto _ : state) {
    gap = gap == 2 ? 3 : 2;
    grid.lastTop->setConstant(gap);
    grid.root->layoutIfNeeded();
    benchmark::DoNotOptimize(grid.views.back()->frame());
  }
}
BENCHMARK(IncrementalChangeLocal)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tz
