#pragma once
// Runs every node's actions once per frame. Targets are not retained: a node removes
// its actions when it is cleaned up or destroyed.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Entry {
        Action* action;
        bool fresh;    // added during this frame's update: first step next frame
        bool removed;  // released when the update ends
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Entry> actions;
        bool paused = false;
    };

    Element* find(const Node* target) const;
    void removeEntry(Element* e, size_t i);
    void dropIfEmpty(Element* e);
    void compact();

    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
