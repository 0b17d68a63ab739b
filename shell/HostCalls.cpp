/*
 * Serialises calls from host threads into the game. Calls that change the game go through post(),
 * which runs them at once on the frame thread or queues them for the next drain; start, frame,
 * stop and the queries take the game lock themselves. A per-thread flag shows when the caller is
 * already inside game code, because the lock is not recursive and must not be taken twice.
 */
#include "shell/HostCalls.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostThread.h"
#include "engine/render/Renderer.h"
#include "shell/Globals.h"
#include "shell/StateHash.h"
#include "shell/TestAssist.h"

namespace skyfront::hostcalls {

namespace {

std::mutex g_game;                      // held while any game code runs
thread_local bool t_inGame = false;     // this thread holds g_game
// Atomic because post() reads it without the game lock. Until the first start or frame it matches
// no thread, so every posted call is queued.
std::atomic<std::thread::id> g_frameThread{};

// Separate from g_game, so a UI thread can queue a key without waiting for a running frame.
std::mutex g_queueMu;
std::deque<std::function<void()>> g_queue;
std::size_t g_dropped = 0;

// Holds the game lock for a scope and marks this thread as inside game code.
class InGame {
public:
    // The lock is taken before the flag is set, and the destructor clears the flag before the
    // member releases the lock. Check t_inGame before creating one.
    InGame() : lock_(g_game) {
        t_inGame = true;
        eng::noteHostThread();
    }
    ~InGame() { t_inGame = false; }
    InGame(const InGame&) = delete;
    InGame& operator=(const InGame&) = delete;
private:
    std::lock_guard<std::mutex> lock_;
};

void enqueue(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(g_queueMu);
    if (g_queue.size() >= kQueueLimit) {
        // The count is never reset, so the warning appears once per process.
        if (g_dropped++ == 0)
            ENG_WARN("host calls: more than %zu calls wait for the next frame; later ones are dropped", kQueueLimit);
        return;
    }
    g_queue.push_back(std::move(call));
}

// Applies every waiting call in arrival order (with the game lock held).
void drainQueue() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(g_queueMu);
            // Swapping the batch out lets the calls run without the queue lock, so they may queue
            // more; those run in the next pass of this loop.
            batch.swap(g_queue);
        }
        if (batch.empty()) return;
        for (auto& call : batch) call();
    }
}

void discardQueue() {
    std::lock_guard<std::mutex> lock(g_queueMu);
    g_queue.clear();
}

// A call that changes the game: at once on the frame thread between frames, queued
// otherwise.
void post(std::function<void()> call) {
    if (t_inGame || std::this_thread::get_id() != g_frameThread.load()) {
        enqueue(std::move(call));
        return;
    }
    InGame in;
    // Earlier calls from other threads go first, which keeps arrival order.
    drainQueue();
    call();
}

} // namespace

void key(HostKey k) {
    post([k] { sendHostKey(k); });
}

void touch(int phase, float x, float y) {
    post([phase, x, y] { sendTouch(phase, x, y); });
}

void pause() { post([] { enterBackground(); }); }
void resume() { post([] { enterForeground(); }); }

void setTestAssist(bool autopilot, bool invincible) {
    // The qualifier matters: the bare name would find this wrapper, which would queue itself again
    // instead of reaching the runtime.
    post([autopilot, invincible] { skyfront::setTestAssist(autopilot, invincible); });
}

void setRendering(bool on) {
    post([on] { skyfront::setRendering(on); });
}

void setReducedFlashing(bool on) {
    post([on] { skyfront::setReducedFlashing(on); });
}

bool start(const RuntimeOptions& opts) {
    if (t_inGame) {
        ENG_WARN("host calls: a start from inside the game is ignored");
        return false;
    }
    InGame in;
    discardQueue(); // calls meant for a game that is gone
    g_frameThread = std::this_thread::get_id();
    return startGame(opts);
}

void frame() {
    if (t_inGame) return; // a frame inside a frame
    InGame in;
    g_frameThread = std::this_thread::get_id();
    // Drained before the animation check, so a waiting resume() is applied even while no frames
    // are drawn.
    drainQueue();
    if (eng::Director::instance().isAnimating()) runFrames(1);
}

void stop() {
    if (t_inGame) {
        // Tearing down here would destroy objects the calling game code still uses, so the stop
        // waits for the next drain.
        enqueue([] { stopGame(); });
        return;
    }
    InGame in;
    stopGame();
    discardQueue();
}

bool screenshot(const std::string& path) {
    if (t_inGame) return false;
    InGame in;
    eng::OffscreenRenderer* r = offscreenRenderer();
    return r && r->savePNG(path);
}

std::string stateHash() {
    if (t_inGame) return battleStateHashHex();
    InGame in;
    return battleStateHashHex();
}

int screenId() {
    if (t_inGame) return jiemianID;
    InGame in;
    return jiemianID;
}

std::size_t queued() {
    std::lock_guard<std::mutex> lock(g_queueMu);
    // Calls already swapped out by a running drain are not counted.
    return g_queue.size();
}

std::size_t dropped() {
    std::lock_guard<std::mutex> lock(g_queueMu);
    return g_dropped;
}

} // namespace skyfront::hostcalls
