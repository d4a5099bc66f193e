#pragma once
// One-time game start-up: the data tables, the preloaded table music and the game
// notification centre.

#include <functional>
#include <vector>

class BQT_Game {
  public:
    struct TableFile {
        const char* path;
        int result;
    };

    // Once per run (later calls do nothing); called when the first-login screen is built.
    static void init();
    // Loads the seven tables; the results in load order.
    static std::vector<TableFile> LoadingData();
    static bool isInitialised();
    // Forgets the loaded tables and the factory, as before the first init.
    static void reset();
    // What creates the game notification centre; set by the side that owns it.
    static void setNotificationCentreFactory(std::function<void()> create);
};
