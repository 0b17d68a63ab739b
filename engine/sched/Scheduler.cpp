#include "engine/sched/Scheduler.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace eng {

Scheduler& Scheduler::instance() {
    static Scheduler* s = new Scheduler;
    return *s;
}

Scheduler::Entry* Scheduler::findLive(Node* target, const std::string& key) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (Entry* e : it->second)
        if (e->key == key) return e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::findLive(Node* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->findLive(target, key);
}

// Takes a live entry out of the index; it stays in its vector, marked, until compact().
void Scheduler::markRemoved(Entry* e) {
    if (e->removed) return;
    e->removed = true;
    --live_;
    ++removedSinceCompact_;
    if (updating_) dying_.push_back(e);
    auto it = byTarget_.find(e->target);
    if (it == byTarget_.end()) return;
    std::vector<Entry*>& v = it->second;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == e) {
            v[i] = v.back();
            v.pop_back();
            break;
        }
    if (v.empty()) byTarget_.erase(it);
}

// Drops the removed entries from entries_, keeping the order of the others. Their
// callbacks are destroyed only once the vector is consistent again: a callback's
// captures may release a node whose destructor unschedules more.
void Scheduler::compact() {
    removedSinceCompact_ = 0;
    std::vector<std::unique_ptr<Entry>> dead;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->removed) dead.push_back(std::move(entries_[i]));
        else {
            if (out != i) entries_[out] = std::move(entries_[i]);
            ++out;
        }
    }
    entries_.resize(out);
    dead.clear();
}

// Removed entries are left in place (the pass skips them) until they are a quarter of
// all: closing the vector up after every frame that removed one would walk it each frame.
bool Scheduler::manyRemoved() const {
    return removedSinceCompact_ > 64 && removedSinceCompact_ * 4 > entries_.size();
}

// Destroys the callbacks of the entries removed during the pass that just ended, in the
// order they ran in. They are moved out first: a callback's captures may release a node
// whose destructor unschedules more, and may even compact.
void Scheduler::releaseDying() {
    if (dying_.empty()) return;
    std::sort(dying_.begin(), dying_.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<Callback> gone;
    gone.reserve(dying_.size());
    for (Entry* e : dying_) {
        gone.push_back(std::move(e->cb));
        e->cb = nullptr;
    }
    dying_.clear();
    gone.clear();
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (interval < 0) interval = 0;
    if (delay < 0) delay = 0;
    if (Entry* e = findLive(target, key)) {
        e->interval = interval; // already scheduled: only the interval changes
        return;
    }
    auto e = std::make_unique<Entry>(
        Entry{target, key, std::move(cb), interval, delay, 0.0, repeat, 0, paused, false, delay > 0, nextOrder_++});
    byTarget_[target].push_back(e.get());
    ++live_;
    if (updating_) pending_.push_back(std::move(e));
    else entries_.push_back(std::move(e));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    Entry* e = findLive(target, key);
    if (!e) return;
    markRemoved(e);
    if (!updating_) {
        // Not running: its callback goes now (after this call's bookkeeping is done).
        Callback gone = std::move(e->cb);
        e->cb = nullptr;
        if (removedSinceCompact_ > 64 && removedSinceCompact_ > entries_.size() / 2) compact();
    }
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<Entry*> mine = std::move(it->second);
    byTarget_.erase(it);
    for (Entry* e : mine) {
        e->removed = true;
        --live_;
        ++removedSinceCompact_;
        if (updating_) dying_.push_back(e);
    }
    if (!updating_) {
        std::vector<Callback> gone;
        gone.reserve(mine.size());
        for (Entry* e : mine) {
            gone.push_back(std::move(e->cb));
            e->cb = nullptr;
        }
        if (removedSinceCompact_ > 64 && removedSinceCompact_ > entries_.size() / 2) compact();
    }
}

bool Scheduler::isScheduled(Node* target, const std::string& key) const { return findLive(target, key) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (Entry* e : it->second) e->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (Entry* e : it->second) e->paused = false;
}

void Scheduler::update(float dt) {
    if (manyRemoved()) compact();
    ++passes_;
    updating_ = true;
    const double step = dt;
    // Only entries present when the pass starts run; new ones wait in pending_. A
    // callback may unschedule anything: entries are only marked, and dropped after.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.removed || e.paused) continue;
        e.elapsed += step;
        float passed;
        if (e.useDelay) {
            if (e.elapsed + kTimeEpsilon < e.delay) continue;
            passed = e.delay;
            e.elapsed -= e.delay;
            e.useDelay = false;
        } else if (e.interval <= dt + kTimeEpsilon) {
            // Per frame (or an interval no longer than a frame): every frame.
            passed = e.interval > dt ? e.interval : dt;
            e.elapsed = 0;
        } else {
            if (e.elapsed + kTimeEpsilon < e.interval) continue;
            passed = e.interval;
            e.elapsed -= e.interval; // keep the remainder so the period stays exact
            if (e.elapsed < 0) e.elapsed = 0;
        }
        bool last = e.repeat != kRepeatForever && e.runs >= e.repeat;
        ++e.runs;
        if (last) markRemoved(&e); // before the call, so it may schedule the same key again
        // entries_ does not change during the pass and entries live on the heap, so `e`
        // stays valid through the call.
        e.cb(passed);
    }
    updating_ = false;
    releaseDying();
    if (manyRemoved()) compact();
    if (!pending_.empty()) {
        std::vector<std::unique_ptr<Entry>> dead;
        for (auto& p : pending_) {
            if (p->removed) dead.push_back(std::move(p));
            else entries_.push_back(std::move(p));
        }
        pending_.clear();
        dead.clear();
    }
}

void Scheduler::removeAll() {
    byTarget_.clear();
    live_ = 0;
    if (updating_) {
        for (auto* v : {&entries_, &pending_})
            for (auto& e : *v)
                if (!e->removed) {
                    e->removed = true;
                    dying_.push_back(e.get());
                    ++removedSinceCompact_;
                }
        return;
    }
    std::vector<std::unique_ptr<Entry>> dead = std::move(entries_);
    std::vector<std::unique_ptr<Entry>> deadPending = std::move(pending_);
    entries_.clear();
    pending_.clear();
    removedSinceCompact_ = 0;
    dead.clear();
    deadPending.clear();
}

std::size_t Scheduler::count() const { return live_; }

} // namespace eng
