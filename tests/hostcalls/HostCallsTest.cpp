// Every host entry is safe from any thread: calls from other threads wait for the next
// frame and keep their order, calls on the frame thread between frames act at once, and
// frames, stops and starts from several threads never run into each other.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/host/HostBridge.h"
#include "shell/Globals.h"
#include "shell/HostCalls.h"

namespace hc = skyfront::hostcalls;
namespace fs = std::filesystem;

namespace {

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        dir_ = fs::temp_directory_path() / ("skyfront-hostcalls-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        eng::setFixedDate({2026, 12, 23});
        opts_.assetDir = assets();
        opts_.storePath = (dir_ / "profile.sqlite").string();
        opts_.offscreen = true;
        opts_.seed = 5;
    }
    void TearDown() override {
        hc::stop();
        eng::clearFixedDate();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string assets() {
        if (const char* a = std::getenv("SKYFRONT_ASSETS")) return a;
        return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) hc::frame();
    }
    // Runs `f` on a thread of its own and waits for it.
    template <class F>
    static void elsewhere(F f) {
        std::thread t(f);
        t.join();
    }
    fs::path dir_;
    skyfront::RuntimeOptions opts_;
};

TEST_F(HostCallsTest, OtherThreadsWaitForTheNextFrameTheFrameThreadActsAtOnce) {
    ASSERT_TRUE(hc::start(opts_));
    frames(130); // past the logo: the main menu, whose Back asks the host for its lobby
    ASSERT_EQ(hc::screenId(), 6);
    auto& bridge = eng::HostBridge::instance();
    const int before = bridge.callsAttempted();

    elsewhere([] { hc::key(HostKey::Back); });
    EXPECT_EQ(bridge.callsAttempted(), before); // waiting
    EXPECT_EQ(hc::queued(), 1u);
    hc::frame();
    EXPECT_EQ(bridge.callsAttempted(), before + 1);
    EXPECT_EQ(hc::queued(), 0u);

    hc::key(HostKey::Back); // the frame thread, between frames
    EXPECT_EQ(bridge.callsAttempted(), before + 2);

    // A waiting call goes before a later one made on the frame thread.
    elsewhere([] { hc::key(HostKey::Back); });
    hc::key(HostKey::Back);
    EXPECT_EQ(bridge.callsAttempted(), before + 4);

    // Queued while in the background, applied at the next frame even though no frame
    // then runs: the resume is not lost.
    elsewhere([] {
        hc::pause();
        hc::resume();
    });
    hc::frame();
    EXPECT_EQ(hc::queued(), 0u);
    EXPECT_EQ(hc::dropped(), 0u);
}

// The same keys give the same game whether they come from the frame thread between
// frames or from another thread before the same frame.
TEST_F(HostCallsTest, KeysFromAnotherThreadGiveTheSameGame) {
    const std::vector<std::pair<int, HostKey>> script = {
        {140, HostKey::Enter}, {180, HostKey::Enter}, {260, HostKey::Enter}, {320, HostKey::Enter},
        {330, HostKey::Right1}, {331, HostKey::Right2}, {360, HostKey::Enter}, {420, HostKey::Up1},
        {440, HostKey::Up2}, {500, HostKey::ShouB}};
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        for (const char* s : {"", "-wal", "-shm"}) fs::remove(opts_.storePath + s);
        ASSERT_TRUE(hc::start(opts_));
        std::size_t next = 0;
        for (int f = 0; f < 700; ++f) {
            while (next < script.size() && script[next].first == f) {
                HostKey k = script[next++].second;
                if (run == 0) hc::key(k);
                else elsewhere([k] { hc::key(k); });
            }
            hc::frame();
        }
        hashes[run] = hc::stateHash();
        hc::stop();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

long envCount(const char* name, long fallback) {
    const char* v = std::getenv(name);
    long n = v ? std::strtol(v, nullptr, 10) : 0;
    return n > 0 ? n : fallback;
}

// Keys and touches at random moments on one thread, frames on two, stops and restarts
// on a fourth, screenshots now and then. SKYFRONT_HOSTCALL_EVENTS sets the number of
// key and touch events (default 100,000).
TEST_F(HostCallsTest, ManyThreadsAtOnce) {
    const long events = envCount("SKYFRONT_HOSTCALL_EVENTS", 100000);
    opts_.offscreen = true;
    ASSERT_TRUE(hc::start(opts_));
    hc::setRendering(false);
    std::atomic<bool> done{false};
    std::atomic<long> frameCount{0}, restarts{0}, shots{0}, keys{0}, touches{0};

    std::thread input([&] {
        std::mt19937 rng(1);
        for (long i = 0; i < events; ++i) {
            const unsigned r = rng();
            if (r % 5 == 0) {
                hc::touch(static_cast<int>(r % 4), static_cast<float>(rng() % 1480) - 100,
                          static_cast<float>(rng() % 920) - 100);
                ++touches;
            } else {
                hc::key(static_cast<HostKey>(rng() % 14));
                ++keys;
            }
            if (r % 997 == 0) {
                hc::pause();
                hc::resume();
            }
            if (r % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60));
        }
        done = true;
    });
    auto framer = [&](unsigned seed) {
        std::mt19937 rng(seed);
        while (!done) {
            hc::frame();
            const long n = ++frameCount;
            if (n % 700 == 0) {
                hc::setRendering(true);
                hc::frame();
                if (hc::screenshot((dir_ / ("shot" + std::to_string(seed) + ".png")).string())) ++shots;
                hc::setRendering(false);
            }
            if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
        }
    };
    std::thread frames1(framer, 2), frames2(framer, 3);
    std::thread stopper([&] {
        std::mt19937 rng(4);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40 + rng() % 120));
            hc::stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 5));
            if (hc::start(opts_)) ++restarts;
            hc::setRendering(false);
        }
    });
    input.join();
    frames1.join();
    frames2.join();
    stopper.join();
    hc::frame();
    std::printf("%ld keys and %ld touches from one thread; %ld frames on two threads; %ld stops and restarts; "
                "%ld screenshots; %zu calls dropped\n",
                keys.load(), touches.load(), frameCount.load(), restarts.load(), shots.load(), hc::dropped());
    EXPECT_EQ(keys + touches, events);
    EXPECT_GT(frameCount.load(), 100);
    EXPECT_GT(restarts.load(), 0);
    EXPECT_EQ(hc::dropped(), 0u);
}

} // namespace
