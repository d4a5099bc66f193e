/*
 * Delivers named notifications synchronously to registered callbacks, in order of registration.
 * Removal only marks an entry, and compact deletes marked entries once no post is running, so
 * callbacks may add or remove observers during delivery. There is no locking, so calls must not
 * overlap between threads.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter;
    return g_center;
}

void NotificationCenter::destroyInstance() {
    if (!g_center) return;
    for (Observer* o : g_center->observers_) delete o;
    delete g_center;
    g_center = nullptr;
}

void NotificationCenter::addObserver(void* target, Callback cb, const std::string& name, Ref* sender) {
    // The sender is not compared: a second registration with the same target and name is ignored
    // even if its callback or sender differs. Entries marked as removed do not count.
    if (hasObserver(target, name)) return;
    observers_.push_back(new Observer{target, std::move(cb), name, sender, false});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer* o : observers_)
        if (o->target == target && o->name == name) o->removed = true;
    if (!posting_) compact();
}

int NotificationCenter::removeAllObservers(void* target) {
    int n = 0;
    for (Observer* o : observers_)
        if (o->target == target && !o->removed) {
            o->removed = true;
            ++n;
        }
    if (!posting_) compact();
    return n;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    for (const Observer* o : observers_)
        if (!o->removed && o->target == target && o->name == name) return true;
    return false;
}

size_t NotificationCenter::observerCount() const {
    size_t n = 0;
    for (const Observer* o : observers_) n += o->removed ? 0 : 1;
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Keep the object alive for every observer even if one of them releases it.
    RefPtr<Ref> keep(object);
    // A depth count, since a callback may post again; only the outermost post compacts.
    ++posting_;
    const size_t n = observers_.size();  // observers added while posting wait for the next post
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index each time, because an observer added by a callback can reallocate the
        // vector.
        Observer* o = observers_[i];
        if (o->removed || o->name != name) continue;
        // An observer without a sender accepts any object.
        if (o->sender && o->sender != object) continue;
        auto cb = o->cb;
        if (cb) cb(object);
    }
    if (--posting_ == 0) compact();
}

void NotificationCenter::compact() {
    auto dead = [](Observer* o) {
        if (!o->removed) return false;
        // Deleting inside the predicate works because remove_if tests each element exactly once.
        delete o;
        return true;
    };
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), dead), observers_.end());
}

}  // namespace eng
