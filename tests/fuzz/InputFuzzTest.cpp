// Random remote keys and touches through every screen. CI runs a short seeded run; long
// runs take the event count and seed from the environment:
//   SKYFRONT_FUZZ_EVENTS=1000000 SKYFRONT_FUZZ_SEED=5 fuzz_tests --gtest_filter='InputFuzz.*'
// (build with -DSKYFRONT_SANITIZE=ON so every memory or undefined-behaviour fault and
// every leak ends the process with a report).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/Ref.h"
#include "tests/fuzz/InputFuzz.h"

namespace {

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : fallback;
}

TEST(InputFuzz, RandomKeysAndTouchesThroughEveryScreen) {
    namespace fs = std::filesystem;
    const long seed = envLong("SKYFRONT_FUZZ_SEED", 1);
    fuzz::FuzzConfig cfg;
    cfg.seed = static_cast<std::uint64_t>(seed);
    cfg.events = envLong("SKYFRONT_FUZZ_EVENTS", 20000);
    cfg.assetDir = std::string(SKYFRONT_SOURCE_DIR) + "/assets";
    const fs::path dir = fs::temp_directory_path() / ("skyfront-fuzz-" + std::to_string(seed) + "-" +
                                                      std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(dir);
    cfg.workDir = dir.string();
    if (cfg.events < 50000) {
        // Short runs: shorter episodes so the logo and the first screens come up often.
        cfg.episodeMin = 800;
        cfg.episodeMax = 4000;
    }

    const long objectsBefore = eng::Ref::liveObjects();
    fuzz::FuzzStats st;
    std::string failure;
    const bool ok = fuzz::runInputFuzz(cfg, st, failure);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(ok) << failure;

    std::string screens;
    for (int id : st.screensSeen) screens += std::to_string(id) + " ";
    std::printf("fuzz seed %ld: %ld events (%ld keys, %ld touches), %ld frames, %ld episodes, "
                "%ld events during a scene swap, %ld paused frames; screens seen: %s\n",
                seed, st.events, st.keys, st.touches, st.frames, st.episodes, st.transitionEvents, st.pausedFrames,
                screens.c_str());
    for (const auto& [kind, n] : st.sceneKinds) std::printf("  %-28s %ld\n", kind.c_str(), n);

    EXPECT_EQ(st.events, cfg.events);
    // Everything the games built is gone once the last one stopped.
    EXPECT_EQ(eng::Ref::liveObjects(), objectsBefore);
    // The random walk reaches the screens that matter: menu, stage select, plane select,
    // upgrades, battle and its pause.
    for (int id : {1, 2, 3, 4, 6, 7}) EXPECT_TRUE(st.screensSeen.count(id)) << "screen " << id << " never reached";
    EXPECT_GT(st.transitionEvents, 0);
    EXPECT_GT(st.pausedFrames, 0);
}

} // namespace
