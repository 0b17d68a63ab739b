/*
 * Routes each finger's touches to registered delegates and keeps that list consistent while the
 * delegates' own callbacks change it. A dispatch first updates the finger's stored record, then
 * walks the sorted handlers, whose claim lists decide who hears about the finger after its start.
 * While a walk runs, additions queue up and removals or priority changes only alter fields of
 * existing entries. The outermost dispatch applies them at its end through settle; outside a
 * dispatch they take effect at once.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace eng {

TouchDelegate::~TouchDelegate() {
    // A delegate that forgot to unregister must not be called after it is gone.
    TouchDispatcher& d = TouchDispatcher::instance();
    if (d.hasDelegate(this)) d.removeDelegate(this);
}

TouchDispatcher& TouchDispatcher::instance() {
    // Allocated once and not deleted, so a delegate destroyed during static destruction can still
    // reach it.
    static TouchDispatcher* t = new TouchDispatcher;
    return *t;
}

void TouchDispatcher::insertSorted(Handler h) {
    // Lower priority first; equal priorities keep the order of registration.
    auto it = std::upper_bound(handlers_.begin(), handlers_.end(), h, [](const Handler& a, const Handler& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    // Inserting can move the elements, so callers get here only when no walk is running. With
    // priorities 0, 5, 5 in place, a new 5 goes last because its order number is higher.
    handlers_.insert(it, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallows) {
    if (!d || hasDelegate(d)) return;
    // The order number is taken even when the handler has to wait, so queued handlers keep their
    // registration order among equals.
    Handler h{d, priority, swallows, nextOrder_++, {}, false};
    if (dispatching_ > 0) pending_.push_back(std::move(h));
    else insertSorted(std::move(h));
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
    for (Handler& h : handlers_)
        if (h.d == d && !h.removed) {
            h.removed = true;
            dirty_ = true;
        }
    // No dirty_ needed here: settle skips marked entries when it empties the queue.
    for (Handler& h : pending_)
        if (h.d == d) h.removed = true;
    if (dispatching_ == 0) settle();
}

void TouchDispatcher::setPriority(TouchDelegate* d, int priority) {
    for (Handler& h : handlers_)
        if (h.d == d && !h.removed) {
            // The order number stays, so a delegate moved from 1 to 2 and back to 1 regains its
            // old place among equals.
            h.priority = priority;
            dirty_ = true;
        }
    for (Handler& h : pending_)
        if (h.d == d) h.priority = priority;
    if (dispatching_ == 0) settle();
}

bool TouchDispatcher::hasDelegate(TouchDelegate* d) const {
    for (const Handler& h : handlers_)
        if (h.d == d && !h.removed) return true;
    for (const Handler& h : pending_)
        if (h.d == d && !h.removed) return true;
    return false;
}

// Runs only with no walk in progress. The sort comes before the merge because insertSorted's
// binary search needs an ordered list.
void TouchDispatcher::settle() {
    if (dirty_) {
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.removed; }),
                        handlers_.end());
        std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler& a, const Handler& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        dirty_ = false;
    }
    if (!pending_.empty()) {
        std::vector<Handler> add;
        add.swap(pending_);
        for (Handler& h : add)
            if (!h.removed) insertSorted(std::move(h));
    }
}

void TouchDispatcher::dispatch(TouchPhase phase, int id, const Vec2& p) {
    // The touch record: began starts it, the others move it.
    Touch touch;
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (phase == TouchPhase::Began) {
        touch.id = id;
        touch.location = touch.previous = touch.start = p;
        if (it != touches_.end()) {
            // The same finger began again without ending: the old claims lapse.
            *it = touch;
            // Otherwise a delegate claiming again would hold the id twice, and the end of the
            // touch would erase just one. No cancelled call is sent.
            for (Handler& h : handlers_) h.claimed.erase(std::remove(h.claimed.begin(), h.claimed.end(), id), h.claimed.end());
        } else {
            touches_.push_back(touch);
        }
    } else {
        if (it == touches_.end()) return; // never began (or already ended): nothing claimed it
        it->previous = it->location;
        it->location = p;
        // Delegates get this copy, since a callback may change touches_. Began at (10,10) and
        // moved to (14,10) gives previous (10,10), location (14,10).
        touch = *it;
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(it);
    }

    // A counter rather than a flag, because a callback may dispatch again and only the outermost
    // walk may settle.
    ++dispatching_;
    // Handlers added meanwhile wait in pending_, removed ones are only marked, so the
    // vector stays put during the walk.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].removed) continue;
        TouchDelegate* d = handlers_[i].d;
        if (phase == TouchPhase::Began) {
            if (d->onTouchBegan(&touch)) {
                // A delegate that unregistered inside its callback neither claims nor swallows, so
                // the offer goes on.
                if (handlers_[i].removed) continue;
                handlers_[i].claimed.push_back(id);
                if (handlers_[i].swallows) break;
            }
            continue;
        }
        auto& cl = handlers_[i].claimed;
        auto c = std::find(cl.begin(), cl.end(), id);
        if (c == cl.end()) continue;
        // The claim goes before the callback, so a nested dispatch for this finger cannot end it
        // twice here.
        if (phase != TouchPhase::Moved) cl.erase(c);
        switch (phase) {
        case TouchPhase::Moved: d->onTouchMoved(&touch); break;
        case TouchPhase::Ended: d->onTouchEnded(&touch); break;
        case TouchPhase::Cancelled: d->onTouchCancelled(&touch); break;
        default: break;
        }
    }
    if (--dispatching_ == 0) settle();
    if (phase == TouchPhase::Moved) {
        // Looked up afresh because a callback may have ended the touch or cleared the list,
        // leaving the earlier iterator invalid.
        auto again = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
        if (again != touches_.end()) {
            again->location = touch.location;
            again->previous = touch.previous;
        }
    }
}

void TouchDispatcher::removeAll() {
    if (dispatching_ > 0) {
        for (Handler& h : handlers_) h.removed = true;
        for (Handler& h : pending_) h.removed = true;
        dirty_ = true;
    } else {
        handlers_.clear();
        pending_.clear();
        dirty_ = false;
    }
    // Later moves of fingers still down find no record and are ignored until they begin again.
    touches_.clear();
}

// Already reflects changes made during a walk: three handlers, one removed and one added, still
// count as three.
std::size_t TouchDispatcher::count() const {
    std::size_t n = 0;
    for (const Handler& h : handlers_)
        if (!h.removed) ++n;
    for (const Handler& h : pending_)
        if (!h.removed) ++n;
    return n;
}

} // namespace eng
