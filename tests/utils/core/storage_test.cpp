/*
 * Tests publishedWithStorage, which binds a value to a key in UserDefaults backed by a JSON file.
 * At construction it reads the stored value if that value has the right kind; otherwise it writes
 * the default at once. Each later assignment writes through, and assigning nullopt removes the
 * key. Raw-representable enums are kept as their raw text, while other structured values are kept
 * as JSON data. Bindings are tracked in a process-wide table keyed by the key name, which is why
 * every test draws unique keys. The last tests cover the untyped UserDefaultsStorage and
 * InMemoryStorage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foundation/file_manager.h"
#include "utils/core/key_value_storage.h"
#include "utils/core/published_storage.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

enum class Shade { automatic, light, dark };
// Raw text for each case. The final return is reached only for a value outside the three
// enumerators.
std::string_view rawValue(Shade shade) {
  switch (shade) {
    case Shade::automatic:
      return "auto";
    case Shade::light:
      return "light";
    case Shade::dark:
      return "dark";
  }
  return "";
}
// Scans every case for one whose raw text matches; text naming no case gives nullopt.
std::optional<Shade> shadeFromRawValue(std::string_view raw) {
  for (Shade s : {Shade::automatic, Shade::light, Shade::dark}) {
    if (rawValue(s) == raw) return s;
  }
  return std::nullopt;
}

}  // namespace

// With this specialisation, publishedWithStorage can read and write Shade as raw text when given
// only the defaults, as the raw-text test further down relies on. It sits in tz, outside the
// anonymous namespace, because it specialises the library template.
template <>
struct RawValueReader<Shade> {
  static std::optional<Shade> fromRawValue(std::string_view raw) { return shadeFromRawValue(raw); }
};

namespace {

// Sample JSON type. Setting failsToEncode makes to_json throw, which the failed-encoding test
// uses. The flag is never written out, so a decoded Meta always has it false.
struct Meta {
  std::string id;
  double modified = 0;
  bool failsToEncode = false;
  friend bool operator==(const Meta&, const Meta&) = default;
};
void to_json(Json& json, const Meta& meta) {
  if (meta.failsToEncode) throw Error::described("test", 1, "cannot encode");
  json = {{"id", meta.id}, {"modified", meta.modified}};
}
void from_json(const Json& json, Meta& meta) {
  json.at("id").get_to(meta.id);
  json.at("modified").get_to(meta.modified);
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        FileManager::temporaryDirectory() / ("utils-core-defaults-" + UUID::random().uuidString());
    file = folder / "defaults.json";
    // The defaults file does not exist yet when this instance is made.
    defaults = std::make_shared<UserDefaults>(file);
  }
  void TearDown() override {
    defaults->synchronize();  // its writer is done before the folder goes
    fs::remove_all(folder);
  }
  // A new instance over the same file, as after a restart of the process.
  std::shared_ptr<UserDefaults> restarted() const { return std::make_shared<UserDefaults>(file); }
  // A key no other test uses, since the binding table is process-wide.
  static std::string uniqueKey(const std::string& name) {
    return name + "-" + UUID::random().uuidString();
  }

  fs::path folder;
  fs::path file;
  std::shared_ptr<UserDefaults> defaults;
};

TEST_F(StorageTest, PublishedValueIsStoredAtOnceAndSurvivesRestart) {
  const auto key = uniqueKey("vibration-on");
  {
    auto vibration = publishedWithStorage(true, key, defaults);
    EXPECT_TRUE(vibration.value());
    // Written at construction, before any assignment.
    EXPECT_EQ(restarted()->boolean(key), true);
    vibration = false;
    EXPECT_EQ(defaults->boolean(key), false);
  }
  auto after = restarted();
  auto again = publishedWithStorage(true, key, after);
  // The stored false beats the default of true once the process restarts.
  EXPECT_FALSE(again.value());
}

TEST_F(StorageTest, UnreadableStoredValueIsReplacedByDefault) {
  struct Case {
    const char* name;
    PropertyListValue stored;
  };
  // Each stored value has the wrong kind for a bool, the integer 1 included. Each is ignored, and
  // the default false is written over it.
  const Case cases[] = {
      {"text-for-bool", PropertyListValue("yes")},
      {"number-for-bool", PropertyListValue(std::int64_t{1})},
      {"data-for-bool", PropertyListValue(Data{1})},
  };
  for (const auto& c : cases) {
    const auto key = uniqueKey(c.name);
    defaults->set(key, c.stored);
    auto flag = publishedWithStorage(false, key, defaults);
    EXPECT_FALSE(flag.value()) << c.name;
    EXPECT_EQ(restarted()->boolean(key), false) << c.name;
  }

  const auto themeKey = uniqueKey("theme");
  defaults->set(themeKey, "sepia");  // a case that no longer exists
  auto theme = publishedWithStorage(Shade::dark, themeKey,
                                    rawUserDefaultsStorage<Shade>(defaults, shadeFromRawValue));
  EXPECT_EQ(theme.value(), Shade::dark);
  // The unknown raw text is replaced by the default, written as its raw text "dark".
  EXPECT_EQ(restarted()->string(themeKey), "dark");

  const auto metaKey = uniqueKey("meta");
  // Data that is not valid JSON is treated like a missing value: the default Meta is encoded and
  // stored.
  defaults->set(metaKey, Data{'{', 'x'});
  auto meta = publishedWithStorage(Meta{"home", 1}, metaKey, defaults);
  EXPECT_EQ(meta.value(), (Meta{"home", 1}));
  EXPECT_EQ(decodeJSONOrNil<Meta>(*restarted()->data(metaKey)), (Meta{"home", 1}));
}

TEST_F(StorageTest, StoredValuesAreReadBackByKind) {
  const auto name = uniqueKey("name");
  const auto count = uniqueKey("count");
  const auto ratio = uniqueKey("ratio");
  const auto shade = uniqueKey("shade");
  const auto metas = uniqueKey("metas");
  defaults->set(name, "stored");
  defaults->set(count, 7);
  defaults->set(ratio, 0.25);
  defaults->set(shade, "light");
  // An array of structured values is kept as JSON data and decoded back element by element.
  defaults->set(metas, jsonData(Json::parse(R"([{"id":"a","modified":2}])")));

  EXPECT_EQ(publishedWithStorage(std::string("default"), name, defaults).value(), "stored");
  EXPECT_EQ(publishedWithStorage(0, count, defaults).value(), 7);
  // The same stored 7 is read as an int8 property too, and the stored double 0.25 is read as a
  // float.
  EXPECT_EQ(publishedWithStorage(std::int8_t{0}, count, defaults).value(), 7);
  EXPECT_FLOAT_EQ(publishedWithStorage(1.0f, ratio, defaults).value(), 0.25f);
  EXPECT_EQ(publishedWithStorage(Shade::automatic, shade,
                                 rawUserDefaultsStorage<Shade>(defaults, shadeFromRawValue))
                .value(),
            Shade::light);
  EXPECT_EQ(publishedWithStorage(std::vector<Meta>{}, metas, defaults).value(),
            (std::vector<Meta>{{"a", 2}}));

  // An integer outside the property's range reads as absent.
  const auto big = uniqueKey("big");
  defaults->set(big, std::int64_t{1000});
  // 1000 does not fit in int8, so the stored value counts as absent, and the default 3 is written
  // over it.
  EXPECT_EQ(publishedWithStorage(std::int8_t{3}, big, defaults).value(), 3);
  EXPECT_EQ(defaults->integer(big), 3);
}

// Given only the defaults, a raw-representable value is kept as its raw text,
// as the raw-value storage keeps it, and never as JSON data.
TEST_F(StorageTest, RawRepresentableValuesAreStoredAsTheirRawText) {
  const auto fresh = uniqueKey("fresh-shade");
  // With only the defaults given, Shade is written as the text "dark" and not as JSON data.
  auto shade = publishedWithStorage(Shade::dark, fresh, defaults);
  EXPECT_EQ(restarted()->string(fresh), "dark");
  shade = Shade::automatic;
  EXPECT_EQ(restarted()->string(fresh), "auto");

  // Text stored by the raw-value storage reads back the same way; a text
  // that names no case reads as absent and is replaced.
  const auto stored = uniqueKey("stored-shade");
  auto written = publishedWithStorage(Shade::light, stored,
                                      rawUserDefaultsStorage<Shade>(defaults, shadeFromRawValue));
  written = Shade::dark;
  // A plain binding over a new instance reads the text written by the raw-value storage as
  // Shade::dark.
  EXPECT_EQ(publishedWithStorage(Shade::light, stored, restarted()).value(), Shade::dark);
  const auto unknown = uniqueKey("unknown-shade");
  defaults->set(unknown, "sepia");
  EXPECT_EQ(publishedWithStorage(Shade::light, unknown, defaults).value(), Shade::light);
  EXPECT_EQ(defaults->string(unknown), "light");

  const auto optional = uniqueKey("optional-shade");
  auto maybe = publishedWithStorage(std::optional<Shade>(Shade::light), optional, defaults);
  EXPECT_EQ(defaults->string(optional), "light");
  maybe = std::nullopt;
  // An optional binding removes the key when assigned nullopt, instead of storing some empty
  // value.
  EXPECT_FALSE(defaults->object(optional).has_value());
}

TEST_F(StorageTest, AssigningNothingRemovesTheKey) {
  const auto idKey = uniqueKey("home-chat-id");
  auto homeChatId = publishedWithStorage(std::optional<std::string>("abc"), idKey, defaults);
  EXPECT_EQ(defaults->string(idKey), "abc");
  homeChatId = std::nullopt;
  EXPECT_FALSE(restarted()->object(idKey).has_value());

  const auto metaKey = uniqueKey("optional-meta");
  auto meta = publishedWithStorage(std::optional<Meta>(Meta{"m", 1}), metaKey, defaults);
  EXPECT_TRUE(defaults->data(metaKey).has_value());
  meta = std::nullopt;
  EXPECT_FALSE(defaults->object(metaKey).has_value());

  const auto shadeKey = uniqueKey("optional-shade");
  auto shade = publishedWithStorage(
      std::optional<Shade>(Shade::light), shadeKey,
      rawUserDefaultsStorage<std::optional<Shade>>(defaults, shadeFromRawValue));
  EXPECT_EQ(defaults->string(shadeKey), "light");
  shade = std::nullopt;
  EXPECT_FALSE(defaults->object(shadeKey).has_value());

  // Nothing stored and a default of nothing: the key stays absent.
  const auto emptyKey = uniqueKey("empty");
  // No stored value and a default of nothing leave the key absent. The first real assignment then
  // writes it.
  auto empty = publishedWithStorage(std::optional<std::int64_t>(), emptyKey, defaults);
  EXPECT_FALSE(defaults->object(emptyKey).has_value());
  empty = std::int64_t{5};
  EXPECT_EQ(defaults->integer(emptyKey), 5);
}

TEST_F(StorageTest, OnlyTheLatestBindingOfAKeyWritesBack) {
  const auto key = uniqueKey("shared-key");
  auto first = publishedWithStorage(std::string("a"), key, defaults);
  auto second = publishedWithStorage(std::string("b"), key, defaults);
  // The second binding reads what the first one stored, not its own default "b".
  EXPECT_EQ(second.value(), "a");  // read what the first stored
  // The first binding's value changes in memory, but its write is dropped because the second
  // binding now owns the key.
  first = std::string("from first");
  EXPECT_EQ(first.value(), "from first");
  EXPECT_EQ(defaults->string(key), "a");
  second = std::string("from second");
  EXPECT_EQ(defaults->string(key), "from second");
  EXPECT_TRUE(PublishedStorageCancellables::shared().contains(key));
}

TEST_F(StorageTest, FailedEncodingKeepsEarlierData) {
  const auto key = uniqueKey("meta");
  auto meta = publishedWithStorage(Meta{"kept", 3}, key, defaults);
  const auto before = defaults->data(key);
  ASSERT_TRUE(before);
  // to_json throws for this value. The property still holds the new value, while the stored data
  // stays as before.
  meta = Meta{"lost", 4, true};
  EXPECT_EQ(meta.value().id, "lost");
  EXPECT_EQ(defaults->data(key), before);
}

TEST_F(StorageTest, OwnerHearsOfChangeBeforeTheValueIsStored) {
  ObservableObject owner;
  const auto key = uniqueKey("observed");
  auto value = publishedWithStorage(1, key, defaults, &owner);
  std::vector<std::int64_t> storedWhenAnnounced;
  auto subscription = owner.objectWillChange().publisher().sink(
      [&] { storedWhenAnnounced.push_back(*defaults->integer(key)); });
  value = 2;
  // The change is announced while the stored value is still 1, and the new value 2 is written only
  // after that.
  EXPECT_EQ(storedWhenAnnounced, std::vector<std::int64_t>{1});
  EXPECT_EQ(defaults->integer(key), 2);
}

TEST_F(StorageTest, BindingsFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<std::string> keys;
  for (int t = 0; t < 8; ++t) keys.push_back(uniqueKey("thread"));
  for (int t = 0; t < 8; ++t) {
    // Each thread binds its own key 20 times, and each binding replaces the previous one for that
    // key in the shared table.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        auto value = publishedWithStorage(i, keys[t], defaults);
        value = i + 100;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The last iteration assigns 19 + 100 = 119, and that is the value found through a new instance
  // over the same file.
  for (const auto& key : keys) EXPECT_EQ(restarted()->integer(key), 119);
}

TEST_F(StorageTest, UntypedStorageOverUserDefaults) {
  UserDefaultsStorage storage(defaults);
  // Values arrive type-erased in std::any and are stored by their kind: text, bool, integer,
  // double or data.
  storage.setValue(std::any(std::string("text")), "s");
  storage.setValue(std::any(true), "b");
  storage.setValue(std::any(42), "i");
  storage.setValue(std::any(2.5), "d");
  storage.setValue(std::any(Data{1, 2}), "data");
  EXPECT_EQ(storage.string("s"), "text");
  EXPECT_EQ(storage.boolean("b"), true);
  EXPECT_EQ(storage.integer("i"), 42);
  EXPECT_EQ(storage.doubleValue("d"), 2.5);
  EXPECT_EQ(storage.data("data"), (Data{1, 2}));
  // Strict by kind.
  EXPECT_EQ(storage.boolean("i"), std::nullopt);
  EXPECT_EQ(storage.integer("s"), std::nullopt);
  EXPECT_EQ(storage.string("b"), std::nullopt);

  storage.setValue(std::nullopt, "s");
  EXPECT_EQ(storage.value("s"), std::nullopt);

  ScopedRecordingTracker tracker;
  // A type with no stored form is reported and not written, so the key keeps its earlier 42.
  storage.setValue(std::any(Meta{"x", 1}), "i");
  EXPECT_EQ(tracker.domains(), std::vector<std::string>{"[Assertion]: Unsupported Storage Value"});
  EXPECT_EQ(storage.integer("i"), 42);

  // A value too deep for the file to be read back is refused the same way,
  // and the file stays readable.
  PropertyListValue deep = 1;
  // Each pass wraps the value in a one-element array, giving 200 levels of nesting.
  for (int i = 0; i < 200; ++i) deep = PropertyListArray{deep};
  // The too-deep value is refused with its own report before anything is written, so the file
  // still reads back after synchronize.
  storage.setValue(std::any(deep), "i");
  EXPECT_EQ(tracker.domains(), (std::vector<std::string>{"[Assertion]: Unsupported Storage Value",
                                                         "[Assertion]: Storage Value Nested Too "
                                                         "Deeply"}));
  EXPECT_EQ(storage.integer("i"), 42);
  defaults->synchronize();
  EXPECT_EQ(restarted()->integer("i"), 42);
  EXPECT_EQ(restarted()->data("data"), (Data{1, 2}));
}

TEST(InMemoryStorage, TypedReadersAndUUIDs) {
  InMemoryStorage storage;
  // Setting nothing on a key that does not exist simply does nothing.
  storage.setValue(std::nullopt, "missing");  // nothing happens
  EXPECT_EQ(storage.value("missing"), std::nullopt);

  storage.setValue(std::any(7u), "u");
  storage.setValue(std::any(-3), "i");
  storage.setValue(std::any(std::string("not a uuid")), "bad");
  EXPECT_EQ(storage.unsignedInteger("u"), 7u);
  // Unsigned and signed integers are distinct kinds: 7u does not read as an integer, and −3 does
  // not read as unsigned.
  EXPECT_EQ(storage.integer("u"), std::nullopt);
  EXPECT_EQ(storage.integer("i"), -3);
  EXPECT_EQ(storage.unsignedInteger("i"), std::nullopt);
  // A uuid is read only from text that parses as one. Other text and other kinds give nullopt.
  EXPECT_EQ(storage.uuid("bad"), std::nullopt);
  EXPECT_EQ(storage.uuid("i"), std::nullopt);

  const UUID id = UUID::random();
  storage.setUUID(id, "id");
  EXPECT_EQ(storage.uuid("id"), id);
  // setUUID stores the UUID as its text form, so the string reader returns uuidString().
  EXPECT_EQ(storage.string("id"), id.uuidString());
}

}  // namespace
}  // namespace tz
