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
    for (Entry& e : entries_)
        if (!e.removed && e.target == target && e.key == key) return &e;
    for (Entry& e : pending_)
        if (!e.removed && e.target == target && e.key == key) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::findLive(Node* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->findLive(target, key);
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (interval < 0) interval = 0;
    if (delay < 0) delay = 0;
    if (Entry* e = findLive(target, key)) {
        e->interval = interval; // already scheduled: only the interval changes
        return;
    }
    Entry e{target, key, std::move(cb), interval, delay, 0.0, repeat, 0, paused, false, delay > 0, nextOrder_++};
    if (updating_) pending_.push_back(std::move(e));
    else entries_.push_back(std::move(e));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    Entry* e = findLive(target, key);
    if (!e) return;
    e->removed = true;
    dirty_ = true;
    if (!updating_) {
        // Drop it now; the callback is not running.
        auto rm = [&](std::vector<Entry>& v) {
            v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& x) { return x.removed; }), v.end());
        };
        rm(entries_);
        dirty_ = false;
    }
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    bool any = false;
    for (Entry& e : entries_)
        if (e.target == target && !e.removed) e.removed = any = true;
    for (Entry& e : pending_)
        if (e.target == target && !e.removed) e.removed = any = true;
    if (!any) return;
    dirty_ = true;
    if (!updating_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& x) { return x.removed; }),
                       entries_.end());
        dirty_ = false;
    }
}

bool Scheduler::isScheduled(Node* target, const std::string& key) const { return findLive(target, key) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.paused = true;
    for (Entry& e : pending_)
        if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.paused = false;
    for (Entry& e : pending_)
        if (e.target == target) e.paused = false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    const double step = dt;
    // Only entries present when the pass starts run; new ones wait in pending_. A
    // callback may unschedule anything: entries are only marked, and dropped after.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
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
        if (last) {
            e.removed = true; // before the call, so it may schedule the same key again
            dirty_ = true;
        }
        // entries_ does not grow during the pass, so `e` stays valid through the call.
        e.cb(passed);
    }
    updating_ = false;
    if (dirty_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& x) { return x.removed; }),
                       entries_.end());
        dirty_ = false;
    }
    if (!pending_.empty()) {
        for (Entry& p : pending_)
            if (!p.removed) entries_.push_back(std::move(p));
        pending_.clear();
    }
}

void Scheduler::removeAll() {
    if (updating_) {
        for (Entry& e : entries_) e.removed = true;
        for (Entry& e : pending_) e.removed = true;
        dirty_ = true;
        return;
    }
    entries_.clear();
    pending_.clear();
}

std::size_t Scheduler::count() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.removed) ++n;
    for (const Entry& e : pending_)
        if (!e.removed) ++n;
    return n;
}

} // namespace eng
