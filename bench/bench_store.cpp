// Settings store: a write plus flush (one transaction on a WAL database), and the per-frame
// reads the battle does.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace {

// The process id in the folder name keeps runs at the same time apart. The -wal and -shm files go
// with the database, since SQLite could otherwise apply an old log to the new file.
std::string scratchStore() {
    std::string dir = (std::filesystem::temp_directory_path() / ("skyfront-bench-store-" + std::to_string(::getpid())))
                          .string();
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "/profile.sqlite");
    std::filesystem::remove(dir + "/profile.sqlite-wal");
    std::filesystem::remove(dir + "/profile.sqlite-shm");
    return dir + "/profile.sqlite";
}

// A profile of realistic size: a few hundred keys.
void fillProfile(eng::SettingsStore& s) {
    for (int i = 0; i < 300; ++i) s.setInteger("key" + std::to_string(i), i);
    s.flush();
}

// The argument is the number of keys changed per flush, so 1 against 10 shows how the cost grows
// within one transaction.
void BM_StoreWriteFlush(benchmark::State& state) {
    eng::setLogQuiet(true);
    const int keys = static_cast<int>(state.range(0));
    eng::SettingsStore s;
    std::string path = scratchStore();
    s.open(path);
    fillProfile(s);
    int v = 0;
    for (auto _ : state) {
        // The value rises on each pass, so a pass never writes what the pass before it wrote.
        ++v;
        for (int k = 0; k < keys; ++k) s.setInteger("key" + std::to_string(k), v);
        if (!s.flush()) state.SkipWithError("flush failed");
    }
    s.close();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_StoreWriteFlush)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_StoreFourReads(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::SettingsStore s;
    std::string path = scratchStore();
    s.open(path);
    fillProfile(s);
    // The keys are built before the loop to keep string construction out of the timing. The first
    // three exist in the filled profile; the fourth does not, which measures a miss too.
    const std::string k[4] = {"key1", "key2", "key3", "missing"};
    for (auto _ : state) {
        int sum = s.getInteger(k[0]) + s.getInteger(k[1]) + s.getInteger(k[2]) + s.getInteger(k[3]);
        benchmark::DoNotOptimize(sum);
    }
    s.close();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_StoreFourReads);

} // namespace

BENCHMARK_MAIN();
