#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tz {

// Text is its own cache key.
inline const std::string& cacheKey(const std::string& key) { return key; }

// A key that names its cache entry through cacheKey(); equal keys meet the
// same entry.
template <typename K>
concept Cacheable = requires(const K& key) {
  { cacheKey(key) } -> std::convertible_to<std::string>;
};

// A boxed value, so values of any type live in the cache.
template <typename V>
class ValueWrapper {
 public:
  explicit ValueWrapper(V value) : value_(std::move(value)) {}
  const V& value() const { return value_; }

 private:
  V value_;
};

// A thread-safe store of boxed values by key text, without count or cost
// limits: entries stay until removed or replaced.
template <typename V>
class MemoryCache {
 public:
  std::shared_ptr<const ValueWrapper<V>> object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
  }
  void setObject(std::shared_ptr<const ValueWrapper<V>> object, const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_[key] = std::move(object);
  }
  void removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
  }
  void removeAllObjects() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ValueWrapper<V>>> entries_;
};

// A memory cache that makes missing values with its generator. Every
// operation holds the cacher's own recursive lock; value() holds it across
// lookup, generation and store, so the generator never runs twice at once for
// one cacher (and must not wait for another thread that uses it).
template <Cacheable K, typename V>
class Cacher {
 public:
  using Generator = std::function<std::optional<V>(const K&)>;

  explicit Cacher(Generator generator)
      : cache_(std::make_shared<MemoryCache<V>>()), generator_(std::move(generator)) {}
  virtual ~Cacher() = default;

  // The cached value (unless ignoringCache), else a newly generated one,
  // which is stored; nothing when the generator gives nothing (an older entry
  // then stays).
  virtual std::optional<V> value(const K& key, bool ignoringCache = false) {
    std::lock_guard lock(mutex_);
    return loadValue(key, ignoringCache);
  }

  // The cached value or nothing; never calls the generator.
  virtual std::optional<V> cachedValue(const K& key) const {
    std::lock_guard lock(mutex_);
    if (auto boxed = cache_->object(std::string(cacheKey(key)))) return boxed->value();
    return std::nullopt;
  }

  virtual void setValue(V value, const K& key) {
    std::lock_guard lock(mutex_);
    cache_->setObject(std::make_shared<const ValueWrapper<V>>(std::move(value)),
                      std::string(cacheKey(key)));
  }

  virtual void removeValue(const K& key) {
    std::lock_guard lock(mutex_);
    cache_->removeObject(std::string(cacheKey(key)));
  }

  std::shared_ptr<MemoryCache<V>> cache() const {
    std::lock_guard lock(mutex_);
    return cache_;
  }
  void setCache(std::shared_ptr<MemoryCache<V>> cache) {
    std::lock_guard lock(mutex_);
    cache_ = std::move(cache);
  }

 protected:
  // The body of value(), run under the lock.
  virtual std::optional<V> loadValue(const K& key, bool ignoringCache) {
    if (!ignoringCache) {
      if (auto cached = cachedValue(key)) return cached;
    }
    auto made = generator_(key);
    if (!made) return std::nullopt;
    setValue(*made, key);
    return made;
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::shared_ptr<MemoryCache<V>> cache_;
  Generator generator_;
};

}  // namespace tz
