#pragma once
// The named notification centre: observers register a callback for a name (and
// optionally a sender); posting calls them synchronously with the posted object.

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    // One registration per (target, name); a second one is ignored.
    void addObserver(void* target, Callback cb, const std::string& name, Ref* sender = nullptr);
    void removeObserver(void* target, const std::string& name);
    int removeAllObservers(void* target);
    bool hasObserver(void* target, const std::string& name) const;
    // Observers whose sender is null or equal to `object` run, in registration order.
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount() const;

private:
    struct Observer {
        void* target;
        Callback cb;
        std::string name;
        Ref* sender;
        bool removed;
    };
    void compact();
    std::vector<Observer*> observers_;
    int posting_ = 0;
};

}  // namespace eng
