#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace tz {

// A developer switch, identified by collection, group and name.
struct BoolTweak {
  std::string collection;
  std::string group;
  std::string name;
  bool defaultValue = false;

  friend bool operator==(const BoolTweak&, const BoolTweak&) = default;
};

// A named set of tweaks. A disabled store answers every read with the tweak's
// default; an enabled one answers the value set for it, else the default.
// Values live in memory. All members may be called from any thread.
class TweakStore {
 public:
  TweakStore(std::string name, std::vector<BoolTweak> tweaks, bool enabled);

  const std::string& name() const { return name_; }
  // The tweaks in the order the store was given them.
  const std::vector<BoolTweak>& tweaks() const { return tweaks_; }

  bool isEnabled() const;
  void setEnabled(bool enabled);

  bool value(const BoolTweak& tweak) const;
  // Keeps `value` for `tweak`; it is read only while the store is enabled.
  void setValue(const BoolTweak& tweak, bool value);

 private:
  using Key = std::tuple<std::string, std::string, std::string>;
  static Key keyOf(const BoolTweak& tweak) { return {tweak.collection, tweak.group, tweak.name}; }

  const std::string name_;
  const std::vector<BoolTweak> tweaks_;
  mutable std::mutex mutex_;
  bool enabled_;
  std::map<Key, bool> values_;
};

}  // namespace tz
