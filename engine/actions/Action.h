#pragma once
// Actions change a node over time. Interval actions finish in the frame in which their
// elapsed time reaches the duration (with a small tolerance); an action started during
// frame k takes its first step in frame k + 1, and that step already counts one dt (a
// 0.3 s move started in frame k ends in frame k + 18). In a sequence the next action
// starts in the frame its predecessor finishes and receives the time left over past the
// predecessor's end (zero when durations are whole frames): an instant action or a zero
// delay therefore runs in that same frame, an interval action applies its start state
// there and first advances in the next frame. Repeats carry the leftover across loops,
// so periods stay exact; a loop that takes no time runs once per frame.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace eng {

class Node;
class Animation;
class SpriteFrame;
class Sprite;

inline constexpr float kTimeEpsilon = 1e-4f;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const = 0;
    // Advance by dt seconds.
    virtual void step(float dt) = 0;
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // Time (seconds) the last step went past this action's end; the next action of a
    // sequence or the next loop of a repeat receives it.
    virtual float overshoot() const { return 0; }
    // Set by the action manager when the action is removed while it is being stepped,
    // so composite actions stop walking their children at once.
    virtual void setCancelled(bool c) { cancelled_ = c; }
    bool isCancelled() const { return cancelled_; }
protected:
    friend class ActionManager;
    Node* target_ = nullptr; // not owned
    int tag_ = -1;
    bool cancelled_ = false;
    unsigned long addedFrame_ = 0; // action-manager frame in which it was added
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Apply progress t in [0, 1].
    virtual void update(float t) = 0;
    virtual FiniteTimeAction* reverse() const { return nullptr; }
    FiniteTimeAction* clone() const override = 0;
protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    float overshoot() const override;
protected:
    // Progress for the elapsed time: 1 once it reaches the duration (within kTimeEpsilon).
    float progress() const;
    double elapsed_ = 0; // double: long actions must not drift
    bool firstTick_ = true;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    float overshoot() const override { return leftover_; }
protected:
    bool done_ = false;
    float leftover_ = 0;
};

// ---------------- interval actions ----------------
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& to);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    MoveTo* clone() const override;
protected:
    Vec2 to_, from_, delta_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
protected:
    Vec2 delta_, start_, previous_;
};

struct BezierConfig {
    Vec2 endPosition, controlPoint_1, controlPoint_2;
};
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    BezierBy* clone() const override;
protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    ScaleTo* clone() const override;
protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* t) override;
    ScaleBy* clone() const override;
protected:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float angle); // shortest way, degrees
    void startWithTarget(Node* t) override;
    void update(float t) override;
    RotateTo* clone() const override;
protected:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float angle);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    RotateBy* clone() const override;
protected:
    float angle_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    FadeTo* clone() const override;
protected:
    uint8_t to_ = 255, from_ = 255;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    TintTo* clone() const override;
protected:
    Color3B to_, from_;
};

class Blink : public ActionInterval {
public:
    static Blink* create(float d, unsigned blinks);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;
protected:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

// A turn about the vertical axis, drawn in 2D as a card turn: the apparent width follows
// cos(angle) and the picture shows mirrored past 90 degrees. Angles in degrees; only the
// Z (turn) angles matter for this 2D engine, the X angles are kept for completeness.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    OrbitCamera* clone() const override;
    float currentAngle() const { return current_; }
protected:
    float radius_ = 1, deltaRadius_ = 0, angleZ_ = 0, deltaAngleZ_ = 0, angleX_ = 0, deltaAngleX_ = 0;
    float current_ = 0;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    void update(float) override {}
    DelayTime* clone() const override;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* a);
    ~Animate() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    Animation* getAnimation() const { return animation_; }
protected:
    Animation* animation_ = nullptr; // retained
    SpriteFrame* original_ = nullptr; // retained while running
    Sprite* sprite_ = nullptr;        // the target as a sprite (null if it is none)
    int lastIndex_ = -1;
};

// Storage for the short actions a battle starts by the hundred every second: an object
// that goes back is kept on a free list of its size and handed to the next create.
class PooledAction {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

// A wait of d seconds, then a call on the target: steps exactly like
// Sequence(DelayTime(d), CallFuncN(f)) (a d shorter than a frame calls in the first
// step), in one pooled object.
class DelayedCall : public ActionInterval, public PooledAction {
public:
    using PooledAction::operator new;
    using PooledAction::operator delete;
    static DelayedCall* create(float d, std::function<void(Node*)> f);
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void update(float) override {}
    DelayedCall* clone() const override;
private:
    std::function<void(Node*)> fn_;
    bool done_ = false;
};

// A frame animation, then a call on the target: steps exactly like
// Sequence(Animate(a), CallFuncN(f)), in one pooled object.
class AnimateThenCall : public Animate, public PooledAction {
public:
    using PooledAction::operator new;
    using PooledAction::operator delete;
    static AnimateThenCall* create(Animation* a, std::function<void(Node*)> f);
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void stop() override;
    AnimateThenCall* clone() const override;
private:
    std::function<void(Node*)> fn_;
    bool begun_ = false; // the animation starts with the first step, as in a sequence
    bool done_ = false;
};

// ---------------- composition ----------------
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(A*... a) { return create(std::vector<FiniteTimeAction*>{a...}); }
    ~Sequence() override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;
protected:
    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<float> ends_;               // cumulative end time of each child
    std::size_t current_ = 0;
    bool started_ = false;  // current child started
    bool finished_ = false;
public:
    void setCancelled(bool c) override;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A*... a) { return create(std::vector<FiniteTimeAction*>{a...}); }
    ~Spawn() override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;
    void setCancelled(bool c) override;
protected:
    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<char> done_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* a, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override; // progress-driven (inside an ease)
    void stop() override;
    Repeat* clone() const override;
protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, done_ = 0;
    bool innerStarted_ = false;
public:
    void setCancelled(bool c) override;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* a);
    ~RepeatForever() override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    void setCancelled(bool c) override;
    FiniteTimeAction* getInnerAction() const { return inner_; }
protected:
    FiniteTimeAction* inner_ = nullptr; // retained
    bool innerStarted_ = false;
};

// Ease-out with a rate: progress t maps to t^(1/rate).
class EaseOut : public ActionInterval {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    ~EaseOut() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    EaseOut* clone() const override;
    void setCancelled(bool c) override;
protected:
    ActionInterval* inner_ = nullptr; // retained
    float rate_ = 1;
};

// ---------------- instant actions ----------------
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> f);
    void update(float) override;
    CallFunc* clone() const override;
protected:
    std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> f);
    void update(float) override;
    CallFuncN* clone() const override;
protected:
    std::function<void(Node*)> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float) override;
    RemoveSelf* clone() const override;
protected:
    bool cleanup_ = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float) override;
    Show* clone() const override;
};
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float) override;
    Hide* clone() const override;
};
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    void update(float) override;
    Place* clone() const override;
protected:
    Vec2 p_;
};

} // namespace eng
