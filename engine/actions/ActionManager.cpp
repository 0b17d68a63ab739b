#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

ActionManager& ActionManager::instance() {
    static ActionManager* m = new ActionManager;
    return *m;
}

ActionManager::Entry* ActionManager::find(Node* t) {
    auto it = index_.find(t);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const ActionManager::Entry* ActionManager::find(Node* t) const {
    auto it = index_.find(t);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void ActionManager::beginFrame() {
    ++frame_;
    frameBegun_ = true;
}

void ActionManager::addAction(Action* a, Node* target, bool paused) {
    if (!a || !target) return;
    Entry* e = find(target);
    if (!e) {
        target->retain();
        entries_.push_back(Entry{target, {}, paused, nextOrder_++});
        index_[target] = entries_.size() - 1;
        e = &entries_.back();
    }
    for (Action* x : e->actions)
        if (x == a) return; // already running on this target
    a->retain();
    a->setCancelled(false);
    a->addedFrame_ = frame_;
    e->actions.push_back(a);
    a->startWithTarget(target);
}

// Takes one action out of the manager. While stepping, the slot is emptied and the
// release waits until the step is over, so an action may stop itself safely.
void ActionManager::detach(Action* a) {
    if (updating_) {
        a->setCancelled(true);
        graveyard_.push_back(a);
        dirty_ = true;
    } else {
        a->release();
    }
}

void ActionManager::removeAction(Action* a) {
    if (!a) return;
    // Look in the target's entry first; a stopped action no longer knows its target.
    std::size_t first = 0, last = entries_.size();
    if (a->getTarget()) {
        auto it = index_.find(a->getTarget());
        if (it != index_.end()) {
            auto& acts = entries_[it->second].actions;
            if (std::find(acts.begin(), acts.end(), a) != acts.end()) {
                first = it->second;
                last = first + 1;
            }
        }
    }
    for (std::size_t i = first; i < last; ++i) {
        auto& acts = entries_[i].actions;
        for (std::size_t j = 0; j < acts.size(); ++j) {
            if (acts[j] != a) continue;
            if (updating_) {
                acts[j] = nullptr;
                detach(a);
            } else {
                acts.erase(acts.begin() + static_cast<long>(j));
                detach(a);
                if (acts.empty()) retire(entries_[i]);
            }
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) {
            removeAction(a);
            return;
        }
}

// While stepping: empties every slot of the entry; the entry itself goes (and its
// target is released) in the compact after the walk.
void ActionManager::detachAll(Entry& e) {
    for (Action*& a : e.actions)
        if (a) {
            Action* x = a;
            a = nullptr;
            detach(x);
        }
    dirty_ = true;
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    if (updating_) {
        detachAll(*e);
        return;
    }
    std::vector<Action*> acts;
    acts.swap(e->actions);
    retire(*e); // drops the entry and its reference to the target
    for (Action* a : acts) a->release();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    const Entry* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    const Entry* e = find(target);
    if (!e) return 0;
    unsigned n = 0;
    for (Action* a : e->actions)
        if (a) ++n;
    return n;
}

bool ActionManager::isRunning(const Action* a, Node* target) const {
    const Entry* e = find(target);
    if (!e) return false;
    for (Action* x : e->actions)
        if (x == a) return true;
    return false;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    if (!frameBegun_) ++frame_; // called on its own (tests): still a new frame
    frameBegun_ = false;
    updating_ = true;
    // Entries added during the walk are appended; they only hold actions of this frame,
    // which wait for the next one anyway.
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].paused || !entries_[i].target) continue;
        for (std::size_t j = 0; j < entries_[i].actions.size(); ++j) {
            Action* a = entries_[i].actions[j];
            if (!a || a->addedFrame_ == frame_) continue; // started this frame: first step next frame
            a->step(dt);
            // The step may have removed it, or paused the target (it left the scene).
            if (entries_[i].actions[j] != a) continue;
            if (a->isDone()) {
                a->stop();
                if (entries_[i].actions[j] == a) {
                    entries_[i].actions[j] = nullptr;
                    detach(a);
                }
            }
            if (entries_[i].paused) break;
        }
    }
    updating_ = false;
    compact(); // only when something was removed during the walk
    // Release what was removed during the walk; a release may free a target, whose
    // destructor calls back into the manager (nothing is left for it to find). The
    // buffers go back afterwards so a steady frame does not allocate.
    if (!graveyard_.empty()) {
        std::vector<Action*> dead;
        dead.swap(graveyard_);
        for (Action* a : dead) a->release();
        dead.clear();
        if (graveyard_.empty()) graveyard_.swap(dead);
    }
}

// Outside a walk an entry that runs out of actions is left in place, empty and without a
// target, so that no other entry moves (and no index changes) until the next compact:
// removing one node's actions costs that node, not a pass over every entry.
void ActionManager::retire(Entry& e) {
    Node* t = e.target;
    index_.erase(t);
    e.target = nullptr;
    e.actions.clear();
    dirty_ = true;
    ++retired_;
    t->release(); // may free the target; its destructor finds nothing left here
    // Frames compact after their walk; without frames (a paused director) this bounds them.
    if (!updating_ && retired_ > 64 && retired_ * 2 > entries_.size()) compact();
}

// Entries whose actions all ended are retired in place (as retire() does outside a walk);
// the vector only closes up once retired entries are more than half of it, so a frame in
// which a few nodes finish does not move every later entry and rewrite its index.
void ActionManager::compact() {
    if (updating_ || !dirty_) return;
    dirty_ = false;
    std::vector<Node*> freed;
    freed.swap(freedScratch_); // reuse its capacity; a nested call gets an empty one
    for (Entry& e : entries_) {
        if (!e.target) continue; // retired: its target is released already
        auto& acts = e.actions;
        acts.erase(std::remove(acts.begin(), acts.end(), nullptr), acts.end());
        if (!acts.empty()) continue;
        freed.push_back(e.target);
        index_.erase(e.target);
        e.target = nullptr;
        ++retired_;
    }
    if (retired_ > 64 && retired_ * 2 > entries_.size()) {
        retired_ = 0;
        std::size_t w = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.target) continue;
            if (w != i) {
                entries_[w] = std::move(e);
                index_[entries_[w].target] = w; // existing key: no allocation
            }
            ++w;
        }
        entries_.resize(w);
    }
    // Releasing may free a target; its destructor finds nothing left here.
    for (Node* t : freed) t->release();
    freed.clear();
    if (freedScratch_.capacity() < freed.capacity()) freedScratch_.swap(freed);
}

void ActionManager::removeAll() {
    if (updating_) {
        // The walk still indexes the entries and their slots: empty the slots now and
        // leave the entries to the compact after the walk.
        for (Entry& e : entries_) detachAll(e);
        return;
    }
    std::vector<Entry> old;
    old.swap(entries_);
    index_.clear();
    retired_ = 0;
    for (Entry& e : old) {
        for (Action* a : e.actions)
            if (a) a->release();
    }
    for (Entry& e : old)
        if (e.target) e.target->release();
    std::vector<Action*> dead;
    dead.swap(graveyard_);
    for (Action* a : dead) a->release();
}

std::size_t ActionManager::totalActions() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        for (Action* a : e.actions)
            if (a) ++n;
    return n;
}

} // namespace eng
