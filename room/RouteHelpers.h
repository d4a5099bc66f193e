#pragma once
// Delivery helpers shared by the dispatcher's sources.

#include "engine/Event.h"
#include "engine/Ref.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "room/BQT_TableMessageRoutes.h"

namespace room::routes {

// Posts a named event whose user data is the record (as eng::Ref*); the record is released after
// the post, so a listener that keeps it must retain it.
inline void postRecord(const char* name, eng::Ref* record) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, record);
    if (record) record->release();
}

inline void post(const char* name, void* userData = nullptr) {
    BQT_GameNotifytionCenter::getInstance()->postNotify(name, userData);
}

// Calls an event route with a stack event named `name` carrying `record` (the receiver's reference).
template <class Target>
void callWithEvent(Target* target, void (Target::*route)(eng::EventCustom*), const char* name,
                   eng::Ref* record) {
    eng::EventCustom event(name);
    event.setUserData(record);
    (target->*route)(&event);
}

}  // namespace room::routes
