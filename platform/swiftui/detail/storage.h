#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "combine/cancellable.h"

namespace tz::ui {
class Node;
}

namespace tz::ui::detail {

struct BuildRecord;

// What the graph keeps for one identity between updates: the component's
// state stateSlots, its observations, and the private memory of modifiers
// (scroll offsets, last values, subscriptions). Dropped when the identity
// leaves the tree.
struct NodeStorage {
  struct Slot {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  std::vector<Slot> stateSlots;
  // Subscriptions to observed objects, by object address; `used` marks the
  // ones the last evaluation asked for.
  struct Observation {
    AnyCancellable subscription;
    bool used = false;
  };
  std::unordered_map<const void*, Observation> observations;
  std::unordered_map<int, std::shared_ptr<void>> internal;
  // A component's last body, reused while nothing it depends on changed.
  std::shared_ptr<const void> lastBody;
  bool appeared = false;
  std::function<void()> onDisappear;
  std::uint64_t generation = 0;
  // The component this identity was built in (for a component: the one
  // around it); 0 at the top of a layer.
  std::uint64_t component = 0;
  // A component's last node and what building it recorded: reused while
  // nothing inside changed.
  std::shared_ptr<Node> lastNode;
  std::shared_ptr<BuildRecord> lastRecord;

  template <typename T, typename Make>
  T& value(int key, Make make) {
    auto found = internal.find(key);
    if (found == internal.end()) {
      found =
          internal.emplace(key, std::static_pointer_cast<void>(std::make_shared<T>(make()))).first;
    }
    return *std::static_pointer_cast<T>(found->second);
  }

  template <typename T, typename Make>
  std::shared_ptr<T> shared(int key, Make make) {
    auto found = internal.find(key);
    if (found == internal.end()) {
      found =
          internal.emplace(key, std::static_pointer_cast<void>(std::make_shared<T>(make()))).first;
    }
    return std::static_pointer_cast<T>(found->second);
  }
};

// Keys of NodeStorage::internal.
enum StorageKey : int {
  kButtonPressed = 1,
  kScrollOffset,
  kOnChangeValue,
  kPreferenceValue,
  kReceiveHandler,
  kReceiveSubscription,
  kAppearAction,
  kLongPress,
  kFocus,
  kPresented,
  kScrollState,
  kLazyHeights,
  kSheetState,
  kListState,
  kListRowOptions,
};

}  // namespace tz::ui::detail
