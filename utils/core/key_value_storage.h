#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/data.h"
#include "foundation/user_defaults.h"
#include "foundation/uuid.h"

namespace tz {

// An untyped key-value store. Storing nothing removes the key.
class Storage {
 public:
  virtual ~Storage() = default;

  virtual std::optional<std::any> value(const std::string& key) const = 0;
  virtual void setValue(std::optional<std::any> value, const std::string& key) = 0;

  // Typed readers: the value when it holds that kind, else nothing.
  std::optional<Data> data(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  // Any signed integer type.
  std::optional<std::int64_t> integer(const std::string& key) const;
  // Any unsigned integer type (not a Boolean).
  std::optional<std::uint64_t> unsignedInteger(const std::string& key) const;
  std::optional<double> doubleValue(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  // Text parsed as a UUID; nothing when absent, not text or not a UUID.
  std::optional<UUID> uuid(const std::string& key) const;
  // Stores the UUID's upper-case text.
  void setUUID(const UUID& uuid, const std::string& key);
};

// A Storage in memory. Not locked: one thread at a time.
class InMemoryStorage : public Storage {
 public:
  std::optional<std::any> value(const std::string& key) const override;
  void setValue(std::optional<std::any> value, const std::string& key) override;

 private:
  std::map<std::string, std::any> hash_;
};

// A Storage over user defaults. Values are held as the user defaults' kinds:
// text (also from const char*), Boolean, integers (signed, and unsigned up to
// the signed 64-bit limit), floating numbers (as double), data, dates, and
// property-list values, arrays and dictionaries. Any other value cannot be
// kept there: it is reported as the soft assertion "unsupported storage
// value" and the key stays as it was.
class UserDefaultsStorage : public Storage {
 public:
  explicit UserDefaultsStorage(std::shared_ptr<UserDefaults> defaults);

  std::optional<std::any> value(const std::string& key) const override;
  void setValue(std::optional<std::any> value, const std::string& key) override;

  const std::shared_ptr<UserDefaults>& defaults() const { return defaults_; }

 private:
  std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace tz
