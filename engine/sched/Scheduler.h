#pragma once
// Callbacks per frame, at an interval, or once after a delay; run in the order they
// were scheduled. A callback may unschedule itself or others, or schedule new ones
// (which first run in the next frame), while the scheduler runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static Scheduler& instance();
    // Re-scheduling an existing (target, key) pair only changes its interval.
    // repeat: extra runs after the first; 0xfffffffe = forever. dt passed to the callback
    // is the time since its last run (the interval, or one frame for per-frame ones).
    void schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(Node* target, const std::string& key) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAll();
    std::size_t count() const;
    // Passes begun so far. Objects that a game steps from a loop of its own instead of a
    // callback each note passes() + 1 when made: a pass with a smaller number must not
    // step them yet, as a callback scheduled at that moment would not have run either.
    std::uint64_t passes() const { return passes_; }
private:
    struct Entry {
        Node* target;
        std::string key;
        Callback cb;
        float interval, delay;
        double elapsed;
        unsigned repeat, runs;
        bool paused, removed, useDelay;
        unsigned long order;
    };
    // Entries live on the heap so that the per-target index can point at them. Run order
    // is the order of entries_ (then pending_, which joins after the pass). Removed
    // entries are only marked and leave the vectors at the next compaction, so removing a
    // target's entries costs its own entries, not all of them.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> pending_; // scheduled while running; they join after this pass
    std::unordered_map<Node*, std::vector<Entry*>> byTarget_; // live (not removed) entries
    // Entries removed while the scheduler runs: their callbacks are destroyed when the
    // pass ends, in run order; the entries themselves stay (skipped) until a compaction.
    std::vector<Entry*> dying_;
    std::size_t live_ = 0;
    std::size_t removedSinceCompact_ = 0;
    unsigned long nextOrder_ = 0;
    std::uint64_t passes_ = 0;
    bool updating_ = false;
    Entry* findLive(Node* target, const std::string& key);
    const Entry* findLive(Node* target, const std::string& key) const;
    void markRemoved(Entry* e);
    void compact();
    bool manyRemoved() const;
    void releaseDying();
};

} // namespace eng
