/*
 * Keeps a list of actions for each target and steps them once per frame. elements_ gives the order
 * of the walk and byTarget_ the lookup; both point to the same Element, so they must change
 * together. Actions may add or remove actions while update() is walking, so during that time
 * removal only marks an entry, and compact() releases and erases afterwards. Outside an update,
 * removal takes effect at once.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

ActionManager::~ActionManager() {
    for (Element* e : elements_) {
        for (Entry& en : e->actions)
            if (!en.removed) en.action->release();
        delete e;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// paused counts only when the target has no element yet; otherwise the target keeps its current
// state. The action is started even on a paused target, so it reads its start values now.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        elements_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->actions.push_back({action, updating_, false});
    if (updating_) needsCompact_ = true;  // clears the fresh mark
    action->startWithTarget(target);
}

// e may be deleted on return. During an update it is left for compact(), because update() still
// holds the pointer.
void ActionManager::dropIfEmpty(Element* e) {
    // Outside an update an empty element goes at once (swap with the last: O(1)).
    if (updating_ || !e->actions.empty()) return;
    byTarget_.erase(e->target);
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i] == e) {
            elements_[i] = elements_.back();
            elements_.pop_back();
            break;
        }
    }
    delete e;
}

// Outside an update the entry is erased and later indices shift down. During one it stays in
// place, so the walk's indices hold and the action outlives its own step(). removed is set before
// stop(), so a second removal does nothing.
void ActionManager::removeEntry(Element* e, size_t i) {
    Entry& en = e->actions[i];
    if (en.removed) return;
    en.removed = true;
    needsCompact_ = true;
    Action* a = en.action;
    a->stop();
    if (!updating_) {
        e->actions.erase(e->actions.begin() + static_cast<long>(i));
        a->release();
    }
}

// Looks up by the original target, since getTarget() is null once an action has stopped.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* t = action->getOriginalTarget();
    Element* e = find(t);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].action == action && !e->actions[i].removed) {
            removeEntry(e, i);
            break;
        }
    }
    dropIfEmpty(e);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Walk backwards so immediate erasure keeps the remaining indices valid.
    for (size_t i = e->actions.size(); i-- > 0;) removeEntry(e, i);
    dropIfEmpty(e);
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) {
            removeEntry(e, i);
            break;
        }
    }
    dropIfEmpty(e);
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = e->actions.size(); i-- > 0;)
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) removeEntry(e, i);
    dropIfEmpty(e);
}

void ActionManager::removeAllActions() {
    for (Element* e : elements_)
        for (size_t i = e->actions.size(); i-- > 0;) removeEntry(e, i);
    // Erasing the actions leaves empty elements behind; this pass drops them from the list and the
    // map.
    if (!updating_) compact();
}

// Returns the earliest added match without retaining it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (const Entry& en : e->actions)
        if (!en.removed && en.action->getTag() == tag) return en.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (const Entry& en : e->actions) n += en.removed ? 0 : 1;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element* e : elements_)
        for (const Entry& en : e->actions) n += en.removed ? 0 : 1;
    return n;
}

// Does nothing for a target without actions, so the pause is not remembered for actions added
// later.
void ActionManager::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

// Closes gaps by copying kept entries down: A, removed B, C becomes A, C with w at 2. This is also
// where fresh is cleared, so those actions step from the next frame.
void ActionManager::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    for (Element* e : elements_) {
        auto& v = e->actions;
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r) {
            if (v[r].removed) {
                v[r].action->release();
            } else {
                v[r].fresh = false;
                v[w++] = v[r];
            }
        }
        v.resize(w);
    }
    // The predicate also deletes the element and its map entry, which works because remove_if
    // applies it exactly once to each element.
    auto empty = [this](Element* e) {
        if (!e->actions.empty()) return false;
        byTarget_.erase(e->target);
        delete e;
        return true;
    };
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), empty), elements_.end());
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Index loops: actions may add elements and actions while they run.
    for (size_t ei = 0; ei < elements_.size(); ++ei) {
        Element* e = elements_[ei];
        if (e->paused) continue;
        for (size_t ai = 0; ai < e->actions.size(); ++ai) {
            // Checked again for each action, because an earlier one may have paused this target.
            if (e->paused) break;
            Entry en = e->actions[ai];
            if (en.removed || en.fresh) continue;
            en.action->step(dt);
            Entry& now = e->actions[ai];  // the vector may have grown
            // An action that removed itself during step() is already marked and must not be
            // stopped again.
            if (!now.removed && now.action->isDone()) removeEntry(e, ai);
        }
    }
    updating_ = false;
    compact();
}

}  // namespace eng
