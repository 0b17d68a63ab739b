#pragma once
// Steps every running action once per frame, targets in the order their first action
// started. Actions added during a step start stepping in the next frame.
#include <map>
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
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAll();
    std::size_t totalActions() const;
private:
    struct Entry {
        Node* target;           // retained while it has actions
        std::vector<Action*> actions; // retained
        bool paused;
        unsigned long order;
    };
    std::vector<Entry> entries_;
    unsigned long nextOrder_ = 0;
    bool updating_ = false;
    Entry* find(Node* t);
    const Entry* find(Node* t) const;
};

} // namespace eng
