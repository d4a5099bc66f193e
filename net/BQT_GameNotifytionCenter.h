#pragma once
// Posts named custom events through the engine's event dispatcher. Listeners run before
// postNotify returns; main thread only.

#include <string>

#include "engine/Node.h"

class BQT_GameNotifytionCenter : public eng::Node {
  public:
    static BQT_GameNotifytionCenter* getInstance();
    // Drops the singleton (tests, shutdown); the next getInstance makes a new one.
    static void destroyInstance();

    void postNotify(const std::string& name, void* userData = nullptr);

  private:
    ENG_CREATE_FUNC(BQT_GameNotifytionCenter)
};
