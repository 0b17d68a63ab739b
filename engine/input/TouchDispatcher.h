#pragma once
// Targeted touch dispatch: delegates ordered by priority (lower first), then by
// registration. `began` offers the touch to each delegate until one claims it (returns
// true); a claiming delegate that swallows stops the offer. moved / ended / cancelled
// go to every delegate that claimed the touch.
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {

class Touch {
public:
    int id = 0;
    Vec2 location;      // design points, origin bottom left
    Vec2 previous;
    Vec2 start;
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
};

class TouchDelegate {
public:
    virtual ~TouchDelegate();
    virtual bool onTouchBegan(Touch* t) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

enum class TouchPhase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

class TouchDispatcher {
public:
    static TouchDispatcher& instance();
    void addTargetedDelegate(TouchDelegate* d, int priority, bool swallows);
    void removeDelegate(TouchDelegate* d); // safe during dispatch
    void setPriority(TouchDelegate* d, int priority);
    bool hasDelegate(TouchDelegate* d) const;
    // A touch in design points.
    void dispatch(TouchPhase phase, int id, const Vec2& designPoint);
    void removeAll();
    std::size_t count() const;
private:
    struct Handler {
        TouchDelegate* d;
        int priority;
        bool swallows;
        unsigned long order;
        std::vector<int> claimed;
        bool removed;
    };
    std::vector<Handler> handlers_;
    std::vector<Handler> pending_; // added during a dispatch
    std::vector<Touch> touches_;
    bool dirty_ = false;
    void insertSorted(Handler h);
    void settle();
    unsigned long nextOrder_ = 0;
    int dispatching_ = 0;
};

} // namespace eng
