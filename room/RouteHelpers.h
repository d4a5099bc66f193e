#pragma once
// Delivery helpers shared by the dispatcher's sources.

#include "engine/Event.h"
#include "engine/Ref.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "room/BQT_TableMessageRoutes.h"

namespace room::routes {

// One convention for every record the dispatcher delivers: a RefPtr holds it while the delivery
// runs, the event's user data points at it (as eng::Ref*), and a receiver that keeps it takes its
// own reference (eng::makeRef). Nothing is handed over through a raw pointer.

// Posts a named event carrying the record.
template <class R>
void postRecord(const char* name, const eng::RefPtr<R>& record) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, static_cast<eng::Ref*>(record.get()));
}

inline void post(const char* name, void* userData = nullptr) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, userData);
}

// Calls an event route with a stack event named `name` carrying `record`.
template <class Target, class R>
void callWithEvent(Target* target, void (Target::*route)(eng::EventCustom*), const char* name,
                   const eng::RefPtr<R>& record) {
    eng::EventCustom event(name);
    event.setUserData(static_cast<eng::Ref*>(record.get()));
    (target->*route)(&event);
}

}  // namespace room::routes
