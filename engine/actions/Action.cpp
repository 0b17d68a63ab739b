/*
 * Implements the timed and instant actions that animate nodes, and the containers that combine
 * them. An action is bound to a node by startWithTarget(), advanced by step() and ended by stop();
 * step() adds up time and passes a progress from 0 to 1 to update(), which changes the node.
 * Containers drive their children through the same calls and hand unused time from one child to
 * the next. Eased actions are driven through update() alone, so containers support both ways. A
 * step may cancel its own action by cleaning up the node, so containers test for that before going
 * on.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Animation.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/StableMath.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace eng {

namespace {
// The factories return objects the caller does not own; whoever keeps one past the pool's next
// drain must retain it, as the containers do with their children.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
float lerp(float a, float b, float t) { return a + (b - a) * t; }
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    // The sum is done in float so that falling values do not wrap, then rounded: from 255 to 0 at
    // a quarter of the way is 191.25, stored as 191.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
} // namespace

// ---------------- base classes ----------------
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// At least one step is required, so an action of zero duration still gets its update(1) before it
// counts as done.
bool ActionInterval::isDone() const {
    return !firstTick_ && elapsed_ + kTimeEpsilon >= static_cast<double>(duration_);
}

float ActionInterval::progress() const {
    // A zero duration counts as complete, which also keeps the division below from having a zero
    // divisor.
    if (duration_ <= kTimeEpsilon) return 1.0f;
    if (elapsed_ + kTimeEpsilon >= static_cast<double>(duration_)) return 1.0f;
    return std::clamp(static_cast<float>(elapsed_ / static_cast<double>(duration_)), 0.0f, 1.0f);
}

void ActionInterval::step(float dt) {
    // The first step consumes dt like every other: an action of d seconds that starts
    // in frame k is done in frame k + d / dt.
    firstTick_ = false;
    elapsed_ += static_cast<double>(dt);
    update(progress());
}

float ActionInterval::overshoot() const {
    double o = elapsed_ - static_cast<double>(duration_);
    return o > kTimeEpsilon ? static_cast<float>(o) : 0.0f;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
    leftover_ = 0;
}

void ActionInstant::step(float dt) {
    leftover_ = dt; // takes no time: whatever was left goes to the next action
    done_ = true;
    update(1);
}

// ---------------- MoveTo / MoveBy ----------------
MoveTo* MoveTo::create(float d, const Vec2& to) {
    auto* a = new MoveTo();
    a->duration_ = d;
    a->to_ = to;
    return autoreleased(a);
}
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The start is read when the action begins, not when it is created, so inside a sequence the
    // move sets out from wherever the earlier children left the node.
    from_ = t->getPosition();
    delta_ = to_ - from_;
}
void MoveTo::update(float t) {
    if (!target_) return;
    // The last update writes the target itself, so float rounding cannot leave the node slightly
    // off. Unlike MoveBy, moves made by others on the way are overwritten.
    if (t >= 1) target_->setPosition(to_);
    else target_->setPosition(from_ + delta_ * t);
}
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, to_); }

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->duration_ = d;
    a->delta_ = delta;
    return autoreleased(a);
}
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile (another action, the game) are kept.
    Vec2 cur = target_->getPosition();
    // Any difference from the last written position shifts the start. With a delta of 100 from 0,
    // halfway writes 50; if the game then moves the node to 60, the start becomes 10 and progress
    // 0.6 writes 70.
    start_ += cur - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

// ---------------- BezierBy ----------------
BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->duration_ = d;
    a->config_ = c;
    return autoreleased(a);
}
void BezierBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}
namespace {
// Cubic Bezier for one coordinate: t = 0 gives a and t = 1 gives d, while b and c only pull the
// curve towards them.
float bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace
void BezierBy::update(float t) {
    if (!target_) return;
    Vec2 e = config_.endPosition, c1 = config_.controlPoint_1, c2 = config_.controlPoint_2;
    // The curve begins at 0, so both control points and the end are offsets from the node's start,
    // not positions on the layer.
    Vec2 off{bezier(0, c1.x, c2.x, e.x, t), bezier(0, c1.y, c2.y, e.y, t)};
    Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 p = start_ + off;
    target_->setPosition(p);
    previous_ = p;
}
BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, config_); }

// ---------------- ScaleTo / ScaleBy ----------------
ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->duration_ = d;
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1) target_->setScale(endX_, endY_);
    else target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}
ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->duration_ = d;
    a->byX_ = sx;
    a->byY_ = sy;
    return autoreleased(a);
}
void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    // The end is the start scale times the factor, worked out at each start: a node at 0.5 with
    // factor 2 goes to 1, and a repeated run multiplies again. ScaleTo's update then does the
    // rest, which is why this must follow its start.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

// ---------------- RotateTo / RotateBy ----------------
RotateTo* RotateTo::create(float d, float angle) {
    auto* a = new RotateTo();
    a->duration_ = d;
    a->dst_ = angle;
    return autoreleased(a);
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The start is folded into one turn; the difference then goes the short way.
    start_ = std::fmod(t->getRotation(), 360.0f);
    // From 350 to 10 the difference of -340 becomes 20, so the node turns on to 370 instead of
    // almost all the way back.
    diff_ = dst_ - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}
RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, dst_); }

RotateBy* RotateBy::create(float d, float angle) {
    auto* a = new RotateBy();
    a->duration_ = d;
    a->angle_ = angle;
    return autoreleased(a);
}
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The rotation is not folded here, so an angle of 720 really makes two full turns.
    start_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}
RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, angle_); }

// ---------------- FadeTo / FadeIn / FadeOut / TintTo ----------------
FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->duration_ = d;
    a->to_ = opacity;
    return autoreleased(a);
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    // The exact target is written at the end; the start opacity was read when the action began, so
    // a fade taking over from another one does not jump.
    if (target_) target_->setOpacity(t >= 1 ? to_ : lerpByte(from_, to_, t));
}
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->duration_ = d;
    a->to_ = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->duration_ = d;
    a->to_ = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->duration_ = d;
    a->to_ = {r, g, b};
    return autoreleased(a);
}
void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1) target_->setColor(to_);
    else target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}
TintTo* TintTo::clone() const { return TintTo::create(duration_, to_.r, to_.g, to_.b); }

// ---------------- Blink ----------------
Blink* Blink::create(float d, unsigned blinks) {
    auto* a = new Blink();
    a->duration_ = d;
    // Zero would make update() divide by zero, so it counts as one blink.
    a->times_ = blinks ? blinks : 1;
    return autoreleased(a);
}
void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    // Each blink is one slice: hidden for its first half, shown for the second.
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    // With two blinks a slice is 0.5: progress 0.6 leaves 0.1 and hides the node, 0.8 leaves 0.3
    // and shows it.
    target_->setVisible(m > slice / 2);
}
// The remainder can be zero at the end and leave the node hidden, so the visibility found at the
// start is put back. This comes before the base stop, while the target is still at hand.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}
Blink* Blink::clone() const { return Blink::create(duration_, times_); }

// ---------------- OrbitCamera ----------------
OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->duration_ = d;
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return autoreleased(a);
}
void OrbitCamera::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = angleZ_;
}
void OrbitCamera::update(float t) {
    if (!target_) return;
    current_ = angleZ_ + deltaAngleZ_ * t;
    // Seen from the front, a card turned by `angle` about its vertical axis is cos(angle)
    // as wide; past 90 degrees its back (the mirrored picture) faces the viewer.
    float s = stable::cos(degreesToRadians(current_));
    // Near 90 degrees rounding leaves a tiny width of either sign; it is made exactly zero. For
    // comparison, 60 degrees gives half the width and 180 degrees gives -1, the full mirrored
    // picture.
    if (std::fabs(s) < 1e-6f) s = 0;
    target_->setTurnScaleX(s);
}
OrbitCamera* OrbitCamera::clone() const {
    return OrbitCamera::create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

// ---------------- DelayTime ----------------
DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->duration_ = d;
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// ---------------- Animate ----------------
Animate* Animate::create(Animation* anim) {
    if (!anim) {
        ENG_WARN("Animate: null animation");
        return nullptr;
    }
    auto* a = new Animate();
    anim->retain();
    a->animation_ = anim;
    // A loop count of 0 is taken as 1, here and in update(), so both agree on the length. An
    // animation of 1 second with three loops lasts 3 seconds.
    a->duration_ = anim->getDuration() * static_cast<float>(std::max(1u, anim->getLoops()));
    return autoreleased(a);
}
Animate::~Animate() {
    // A frame is still held here if the action dies without stop(), so its reference is dropped
    // too.
    if (original_) original_->release();
    if (animation_) animation_->release();
}
void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The cast is done once per start; on a node that is not a sprite it gives null and update()
    // does nothing.
    sprite_ = dynamic_cast<Sprite*>(t);
    // A restart without a stop() in between would otherwise leak the frame kept from the earlier
    // run.
    if (original_) {
        original_->release();
        original_ = nullptr;
    }
    if (animation_->getRestoreOriginalFrame()) {
        if (auto* s = dynamic_cast<Sprite*>(t)) {
            original_ = s->displayFrame();
            if (original_) original_->retain();
        }
    }
    // No real index is -1, so the first update sets its frame even when that is frame 0.
    lastIndex_ = -1;
}
void Animate::update(float t) {
    Sprite* s = target_ ? sprite_ : nullptr;
    const auto& frames = animation_->frames();
    if (!s || frames.empty()) return;
    int n = static_cast<int>(frames.size());
    unsigned loops = std::max(1u, animation_->getLoops());
    int idx;
    if (t >= 1) {
        // At the very end the remainder below would wrap round to frame 0, so the last frame is
        // chosen directly.
        idx = n - 1;
    } else {
        // Frame i shows from i * delay; the small bias keeps float error from showing a
        // frame one step late.
        double pos = static_cast<double>(t) * n * loops + 1e-3;
        // Four frames in two loops at progress 0.625 give position 5, which is frame 1 of the
        // second loop.
        idx = static_cast<int>(std::floor(pos)) % n;
    }
    if (idx != lastIndex_) {
        s->setDisplayFrame(frames[static_cast<std::size_t>(idx)]);
        lastIndex_ = idx;
    }
}
// Puts the remembered frame back, if there is one, and clears the pointer so that a second stop()
// neither restores nor releases it again.
void Animate::stop() {
    if (original_) {
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setDisplayFrame(original_);
        original_->release();
        original_ = nullptr;
    }
    ActionInterval::stop();
}
Animate* Animate::clone() const { return Animate::create(animation_); }

// ---------------- pooled actions ----------------
namespace {
// Free lists by size in steps of 16 bytes; a list keeps at most kPoolKeep objects.
constexpr std::size_t kPoolStep = 16, kPoolClasses = 16, kPoolKeep = 4096;
std::vector<void*>& poolFor(std::size_t size) {
    // Never destroyed: objects may still be freed while the program exits.
    static auto* lists = new std::vector<void*>[kPoolClasses];
    // Sizes are rounded up to the next step: 40 bytes goes to list 3, which takes 33 to 48.
    return lists[(size + kPoolStep - 1) / kPoolStep];
}
// The index must stay below 16, so 240 bytes is the largest pooled size; 241 would need list 16
// and goes to the heap.
bool pooledSize(std::size_t size) { return (size + kPoolStep - 1) / kPoolStep < kPoolClasses; }
} // namespace

// Takes the most recently freed block of the list, or new heap memory when the list is empty. The
// lists have no lock, so pooled actions must not be created or destroyed on two threads at once.
void* PooledAction::operator new(std::size_t size) {
    if (pooledSize(size)) {
        std::vector<void*>& free = poolFor(size);
        if (!free.empty()) {
            void* p = free.back();
            free.pop_back();
            return p;
        }
    }
    return ::operator new(size);
}

// The size picks the list, so it must be the one the block was requested with. Blocks beyond the
// 4096 a list keeps, and sizes outside the pool, go back to the heap.
void PooledAction::operator delete(void* p, std::size_t size) {
    if (!p) return;
    if (pooledSize(size)) {
        std::vector<void*>& free = poolFor(size);
        if (free.size() < kPoolKeep) {
            free.push_back(p);
            return;
        }
    }
    ::operator delete(p);
}

DelayedCall* DelayedCall::create(float d, std::function<void(Node*)> f) {
    auto* a = new DelayedCall();
    a->duration_ = d;
    a->fn_ = std::move(f);
    return autoreleased(a);
}
void DelayedCall::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    done_ = false;
}
void DelayedCall::step(float dt) {
    // The same sums as a sequence's DelayTime, then its call in the same step.
    firstTick_ = false;
    elapsed_ += static_cast<double>(dt);
    // Until the time is up nothing else happens; there is no progress to pass on, so update() is
    // not used.
    if (elapsed_ + kTimeEpsilon < static_cast<double>(duration_)) return;
    // Marked done before the call because the callback may remove the node; nothing in the action
    // is touched after it.
    done_ = true;
    if (fn_) fn_(target_);
}
DelayedCall* DelayedCall::clone() const { return DelayedCall::create(duration_, fn_); }

AnimateThenCall* AnimateThenCall::create(Animation* anim, std::function<void(Node*)> f) {
    if (!anim) {
        ENG_WARN("AnimateThenCall: null animation");
        return nullptr;
    }
    auto* a = new AnimateThenCall();
    anim->retain();
    a->animation_ = anim;
    a->duration_ = anim->getDuration() * static_cast<float>(std::max(1u, anim->getLoops()));
    a->fn_ = std::move(f);
    return autoreleased(a);
}
void AnimateThenCall::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Only the bookkeeping is reset here. The animation itself starts in the first step, so the
    // frame it remembers is the one the sprite shows at that moment.
    begun_ = false;
    done_ = false;
}
void AnimateThenCall::step(float dt) {
    if (!begun_) {
        Animate::startWithTarget(target_);
        begun_ = true;
    }
    Animate::step(dt);
    // A cancelled action must not call back, even if its last frame has been shown.
    if (cancelled_ || !Animate::isDone()) return;
    // The node is kept in a local because stop() ends the tie to the target; target_ is then set
    // again so the action is still bound while the callback runs.
    Node* t = target_;
    Animate::stop(); // puts back the original frame where the animation asks for it
    target_ = t;
    done_ = true;
    if (fn_) fn_(t);
}
void AnimateThenCall::stop() {
    // After a normal end the animation has already been stopped in step(); it is stopped here only
    // when interrupted midway.
    if (begun_ && !done_) Animate::stop();
    else ActionInterval::stop();
}
AnimateThenCall* AnimateThenCall::clone() const { return AnimateThenCall::create(animation_, fn_); }

// ---------------- Sequence ----------------
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped, so a factory that returned null, such as Animate::create
        // without an animation, just drops out of the sequence.
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        total += a->getDuration();
        // Running end times, one per kept child: durations 1, 2 and 0.5 give 1, 3 and 3.5.
        // update() relies on the matching indexes.
        s->ends_.push_back(total);
    }
    s->duration_ = total;
    return autoreleased(s);
}
Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}
void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = 0;
    started_ = false;
    // Without children the loops would index an empty list, so an empty sequence is finished from
    // the start.
    finished_ = actions_.empty();
}
void Sequence::step(float dt) {
    firstTick_ = false;
    elapsed_ += static_cast<double>(dt);
    // Time left over by one child goes to the next within the same frame. A 1 second delay stepped
    // by 0.3 ends on the fourth step with 0.2 over, and the following move begins with that 0.2.
    float carry = dt;
    while (!finished_) {
        FiniteTimeAction* a = actions_[current_];
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
        }
        a->step(carry);
        if (cancelled_) return; // the target was cleaned up by the step
        if (!a->isDone()) return;
        carry = a->overshoot();
        // The child is stopped before the next one starts, so whatever it restores is in place
        // when the next one reads the node.
        a->stop();
        started_ = false;
        if (++current_ >= actions_.size()) finished_ = true;
    }
}
bool Sequence::isDone() const { return finished_; }
void Sequence::update(float t) {
    // Used when the sequence is driven by progress (inside an ease): run every child
    // whose span ends by the time t stands for, and the current one partly.
    double time = static_cast<double>(t) * duration_;
    while (!finished_) {
        FiniteTimeAction* a = actions_[current_];
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
        }
        double begin = current_ == 0 ? 0.0 : ends_[current_ - 1];
        double end = ends_[current_];
        // At full progress every remaining child is completed, whatever rounding did to the time.
        if (t >= 1 || time + kTimeEpsilon >= end) {
            a->update(1);
            if (cancelled_) return;
            a->stop();
            started_ = false;
            if (++current_ >= actions_.size()) finished_ = true;
        } else {
            double d = end - begin;
            // With ends 1 and 3, progress 0.5 stands for 1.5 seconds: the first child is completed
            // and the second gets (1.5 - 1) / 2 = 0.25.
            a->update(d > 0 ? static_cast<float>((time - begin) / d) : 1.0f);
            return;
        }
    }
}
void Sequence::stop() {
    // Only the child now running needs a stop; earlier ones had theirs and later ones never
    // started.
    if (started_ && current_ < actions_.size()) actions_[current_]->stop();
    started_ = false;
    ActionInterval::stop();
}
void Sequence::setCancelled(bool c) {
    Action::setCancelled(c);
    // Children that are containers test their own flag in their loops, so the mark must reach
    // every level.
    for (FiniteTimeAction* a : actions_) a->setCancelled(c);
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> v;
    v.reserve(actions_.size());
    // Each child is cloned as well, since children hold progress and a target and cannot serve two
    // sequences.
    for (FiniteTimeAction* a : actions_) v.push_back(a->clone());
    return Sequence::create(v);
}

// ---------------- Spawn ----------------
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float d = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        // A spawn lasts as long as its longest child.
        d = std::max(d, a->getDuration());
    }
    s->duration_ = d;
    s->done_.assign(s->actions_.size(), 0);
    return autoreleased(s);
}
Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}
void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->startWithTarget(t);
        done_[i] = 0;
    }
}
void Spawn::step(float dt) {
    firstTick_ = false;
    elapsed_ += static_cast<double>(dt);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (done_[i]) continue;
        // Every unfinished child gets the whole dt, in list order. One that finishes is stopped at
        // once and marked, so it is not stepped again while longer ones run on.
        actions_[i]->step(dt);
        if (cancelled_) return;
        if (actions_[i]->isDone()) {
            actions_[i]->stop();
            done_[i] = 1;
        }
    }
}
bool Spawn::isDone() const {
    // Without this an empty spawn, having no child left to wait for, would be done before its
    // first step.
    if (firstTick_) return false;
    for (char d : done_)
        if (!d) return false;
    return true;
}
void Spawn::update(float t) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (done_[i]) continue;
        float d = actions_[i]->getDuration();
        // Turns the spawn's progress into the child's: in a 4 second spawn a 1 second child is
        // complete at 0.25, and the minimum holds it at 1.
        float lt = d > 0 ? std::min(1.0f, t * duration_ / d) : 1.0f;
        actions_[i]->update(lt);
        if (cancelled_) return;
        if (lt >= 1) {
            actions_[i]->stop();
            done_[i] = 1;
        }
    }
}
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!done_[i]) {
            actions_[i]->stop();
            done_[i] = 1;
        }
    ActionInterval::stop();
}
void Spawn::setCancelled(bool c) {
    Action::setCancelled(c);
    for (FiniteTimeAction* a : actions_) a->setCancelled(c);
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : actions_) v.push_back(a->clone());
    return Spawn::create(v);
}

// ---------------- Repeat / RepeatForever ----------------
namespace {
// Runs loops of `inner` with dt, carrying the time left at the end of one loop into the
// next so the period stays exact. Returns true when `limit` loops are complete.
bool stepLoops(Action* self, FiniteTimeAction* inner, Node* target, bool& started, unsigned& doneLoops,
               unsigned limit, float dt) {
    float carry = dt;
    // Limits one call to 1001 loops, so a very short loop and a long frame cannot hold up the
    // game.
    int guard = 0;
    while (doneLoops < limit) {
        if (!started) {
            inner->startWithTarget(target);
            started = true;
        }
        inner->step(carry);
        if (self->isCancelled()) return false;
        // An unfinished loop stays started, and the next call goes on with it instead of starting
        // over.
        if (!inner->isDone()) return false;
        carry = inner->overshoot();
        inner->stop();
        started = false;
        ++doneLoops;
        // A loop that takes no time runs once per frame, never endlessly.
        if (inner->getDuration() <= kTimeEpsilon || ++guard > 1000) break;
    }
    return doneLoops >= limit;
}
} // namespace

Repeat* Repeat::create(FiniteTimeAction* a, unsigned times) {
    if (!a) return nullptr;
    auto* r = new Repeat();
    a->retain();
    r->inner_ = a;
    r->times_ = times;
    r->duration_ = a->getDuration() * static_cast<float>(times);
    return autoreleased(r);
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    done_ = 0;
    innerStarted_ = false;
}
void Repeat::step(float dt) {
    firstTick_ = false;
    elapsed_ += static_cast<double>(dt);
    stepLoops(this, inner_, target_, innerStarted_, done_, times_, dt);
}
// Zero repeats would satisfy the count at once; the first-step test makes the action wait for one
// step like the others.
bool Repeat::isDone() const { return !firstTick_ && done_ >= times_; }
void Repeat::update(float t) {
    // Progress counted in loops: four repeats at 0.6 give 2.4, so two loops are completed and the
    // third is set to 0.4.
    float loops = t * static_cast<float>(times_);
    while (done_ < times_ && (t >= 1 || loops + kTimeEpsilon >= static_cast<float>(done_ + 1))) {
        if (!innerStarted_) inner_->startWithTarget(target_);
        inner_->update(1);
        if (cancelled_) return;
        inner_->stop();
        innerStarted_ = false;
        ++done_;
    }
    if (done_ < times_) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        inner_->update(std::clamp(loops - static_cast<float>(done_), 0.0f, 1.0f));
    }
}
void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}
void Repeat::setCancelled(bool c) {
    Action::setCancelled(c);
    inner_->setCancelled(c);
}
Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

RepeatForever* RepeatForever::create(FiniteTimeAction* a) {
    if (!a) return nullptr;
    auto* r = new RepeatForever();
    a->retain();
    r->inner_ = a;
    return autoreleased(r);
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    innerStarted_ = false;
}
void RepeatForever::step(float dt) {
    // The count starts afresh each step and its result is ignored, so the repeat never finishes by
    // itself. What carries over between frames is innerStarted_ and the inner action's own
    // progress.
    unsigned loops = 0;
    stepLoops(this, inner_, target_, innerStarted_, loops, kRepeatForever + 1u, dt);
}
void RepeatForever::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    Action::stop();
}
void RepeatForever::setCancelled(bool c) {
    Action::setCancelled(c);
    // stepLoops() tests this action's flag, but a sequence inside tests its own, so both are set.
    inner_->setCancelled(c);
}
RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

// ---------------- EaseOut ----------------
EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    if (!inner) return nullptr;
    auto* e = new EaseOut();
    inner->retain();
    e->inner_ = inner;
    e->rate_ = rate;
    e->duration_ = inner->getDuration();
    return autoreleased(e);
}
EaseOut::~EaseOut() {
    if (inner_) inner_->release();
}
void EaseOut::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action is started but never stepped; all its movement comes from update(), which
    // is why containers can also be driven by progress.
    inner_->startWithTarget(t);
}
void EaseOut::update(float t) {
    // Fast at first, then slowing for rates above 1: with rate 2, a quarter of the time gives
    // progress 0.5. Both ends are fixed so the inner action gets exactly 0 and 1.
    float e = (t <= 0) ? 0.0f : (t >= 1 ? 1.0f : stable::pow(t, 1.0f / rate_));
    inner_->update(e);
}
void EaseOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}
void EaseOut::setCancelled(bool c) {
    Action::setCancelled(c);
    inner_->setCancelled(c);
}
// The cast holds because create() takes only an ActionInterval and a clone has the type of its
// original.
EaseOut* EaseOut::clone() const { return EaseOut::create(static_cast<ActionInterval*>(inner_->clone()), rate_); }

// ---------------- instant actions ----------------
CallFunc* CallFunc::create(std::function<void()> f) {
    auto* a = new CallFunc();
    a->fn_ = std::move(f);
    return autoreleased(a);
}
void CallFunc::update(float) {
    if (fn_) fn_();
}
CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> f) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(f);
    return autoreleased(a);
}
void CallFuncN::update(float) {
    // The node is passed in at call time, so one callback can serve different targets.
    if (fn_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn_); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(float) {
    // With cleanup this can cancel the sequence that is running it, the case for which the
    // containers test cancelled_ right after a child's step.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return Show::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return Hide::create(); }

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->p_ = p;
    return autoreleased(a);
}
void Place::update(float) {
    // Takes no time, so a move that follows in a sequence reads this position as its start in the
    // same frame.
    if (target_) target_->setPosition(p_);
}
Place* Place::clone() const { return Place::create(p_); }

} // namespace eng
