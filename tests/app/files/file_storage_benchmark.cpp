// FileStorage write+read of a 1 MB JSON value against writing and reading the
// same bytes directly. The "Overhead" benchmark prints the ratios as counters.
// How the baselines are timed: the three take turns within each of its 20
// iterations, on the same bytes and the same files, so each is warm and sees
// the same page cache and machine.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/files/file_storage.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// About 1 MB of chat-like JSON: an array of messages.
Json sampleValue() {
  Json messages = Json::array();
  std::size_t size = 0;
  for (int i = 0; size < 1024 * 1024; ++i) {
    Json message = {{"id", UUID::random()},
                    {"role", i % 2 ? "model" : "user"},
                    {"text", std::string(180, static_cast<char>('a' + i % 26))},
                    {"date", Date::fromReferenceDate(725760000.0 + i)}};
    size += message.dump().size() + 1;
    messages.push_back(std::move(message));
  }
  return messages;
}

struct Fixture {
  Fixture() { setDataRootOverride(folder.path()); }
  ~Fixture() { setDataRootOverride(std::nullopt); }
  testing::TemporaryFolder folder;
  Json value = sampleValue();
  Data bytes = jsonData(value);
  FilePath key{"bench/value.json", Directory::documents};
  std::filesystem::path plainFile = folder / "plain.json";
};

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void BM_PlainWriteRead(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    FileManager::write(f.plainFile, f.bytes);
    benchmark::DoNotOptimize(FileManager::readData(f.plainFile));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size() * 2));
}
BENCHMARK(BM_PlainWriteRead)->Unit(benchmark::kMillisecond);

void BM_AtomicWriteRead(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    FileManager::writeAtomically(f.plainFile, f.bytes);
    benchmark::DoNotOptimize(FileManager::readData(f.plainFile));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size() * 2));
}
BENCHMARK(BM_AtomicWriteRead)->Unit(benchmark::kMillisecond);

void BM_FileStorageWriteRead(benchmark::State& state) {
  Fixture f;
  FileStorage<FilePath, Json> storage;
  for (auto _ : state) {
    storage.writeNow(f.value, f.key);
    benchmark::DoNotOptimize(storage.readNow(f.key));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size() * 2));
}
BENCHMARK(BM_FileStorageWriteRead)->Unit(benchmark::kMillisecond);

// Runs all three in each iteration and reports the storage's time over the
// plain and over the atomic time of the same bytes.
void BM_Overhead(benchmark::State& state) {
  Fixture f;
  FileStorage<FilePath, Json> storage;
  double plain = 0, atomic = 0, stored = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FileManager::write(f.plainFile, f.bytes);
    benchmark::DoNotOptimize(FileManager::readData(f.plainFile));
    auto afterPlain = std::chrono::steady_clock::now();
    FileManager::writeAtomically(f.plainFile, f.bytes);
    benchmark::DoNotOptimize(FileManager::readData(f.plainFile));
    auto afterAtomic = std::chrono::steady_clock::now();
    storage.writeNow(f.value, f.key);
    benchmark::DoNotOptimize(storage.readNow(f.key));
    auto end = std::chrono::steady_clock::now();
    plain += seconds(afterPlain - start);
    atomic += seconds(afterAtomic - afterPlain);
    stored += seconds(end - afterAtomic);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["value_kB"] = static_cast<double>(f.bytes.size()) / 1024.0;
  state.counters["plain_ms"] = plain / n * 1000.0;
  state.counters["atomic_ms"] = atomic / n * 1000.0;
  state.counters["storage_ms"] = stored / n * 1000.0;
  state.counters["overhead_ratio"] = stored / plain;
  state.counters["overhead_vs_atomic"] = stored / atomic;
}
BENCHMARK(BM_Overhead)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tz
