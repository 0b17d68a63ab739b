#pragma once
// Steps every running action once per frame, targets in the order their first action
// started. Actions added during a step start stepping in the next frame.
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class ActionManager {
public:
    static ActionManager& instance();
    void addAction(Action* a, Node* target, bool paused);
    void removeAction(Action* a);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    bool isRunning(const Action* a, Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Marks the start of a frame: actions added from now on first step in the next frame.
    // (Director::drawScene calls it; update() alone also counts as a new frame.)
    void beginFrame();
    void update(float dt);
    // Stops every action. Called during update() (an action clearing the manager), the
    // actions stop at once and are released after the walk, as removeAction does.
    void removeAll();
    std::size_t totalActions() const;
private:
    struct Entry {
        Node* target;           // retained while it has actions; null once retired
        std::vector<Action*> actions; // retained
        bool paused;
        unsigned long order;
    };
    std::vector<Entry> entries_;
    std::unordered_map<Node*, std::size_t> index_;
    std::vector<Action*> graveyard_; // removed while stepping; released after the step
    std::vector<Node*> freedScratch_;
    unsigned long nextOrder_ = 0;
    unsigned long frame_ = 0;
    bool frameBegun_ = false;
    bool updating_ = false;
    bool dirty_ = false;
    std::size_t retired_ = 0; // retired entries still in entries_ (skipped by the walk)
    Entry* find(Node* t);
    const Entry* find(Node* t) const;
    void detach(Action* a);
    void detachAll(Entry& e);
    void retire(Entry& e);
    void compact();
};

} // namespace eng
