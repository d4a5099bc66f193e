/*
 * Runs the start-up work a single time: init loads the record tables, preloads two music files and
 * then calls the stored factory, so the factory can already read the tables. A table that fails to
 * load is logged and start-up goes on without it. The done flag guards the whole sequence until
 * reset clears it together with the tables and the factory.
 */
#include "app/data/BQT_Game.h"

#include <vector>

#include "app/data/TableRecords.h"
#include "engine/AudioEngine.h"
#include "engine/Log.h"

namespace {

bool g_done = false;

std::function<void()>& notificationFactory() {
    static std::function<void()> f;
    return f;
}

template <class T>
BQT_Game::TableFile load(const char* path) {
    const int result = DataTable<T>::GetInstance().Load(path);
    if (result != dtbl::kLoaded) ENG_LOGW("data table %s not loaded (%d)", path, result);
    return {path, result};
}

}  // namespace

std::optional<std::string> getErrorCodeText(unsigned code) {
    const ErrorCode* r = DataTable<ErrorCode>::GetInstance().Get(code);
    // A code missing from the table gives nullopt, which callers can tell apart from a record
    // whose text is empty.
    if (!r) return std::nullopt;
    return r->text();
}

std::vector<BQT_Game::TableFile> BQT_Game::LoadingData() {
    // Braced initialisers are evaluated left to right, so the tables load in the order written.
    // Load does not clear a table first: running this again over filled tables returns -3 at the
    // first key already held.
    return {
        load<AiUser>("res/BQT/table/AiUser_c.tbl"),
        load<LebelMessage>("res/BQT/table/LebelMessage_c.tbl"),
        load<GameEndMessage>("res/BQT/table/GameEndInfo_c.tbl"),
        load<HelpMessage>("res/BQT/table/HelpMessage_c.tbl"),
        load<GameRoles>("res/BQT/table/GameRoles_c.tbl"),
        load<ErrorCode>("res/BQT/table/ErrorCode_c.tbl"),
        load<GameNotify>("res/BQT/table/NotifyMessage_c.tbl"),
    };
}

void BQT_Game::init() {
    if (g_done) return;
    // Set before the work, so a call to init from inside the factory returns at once.
    g_done = true;
    LoadingData();
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->preloadBackgroundMusic("res/BQT/SoundEffect_Common/backmusic2.mp3");
    audio->preloadBackgroundMusic("res/BQT/SoundEffect_Common/backmusic3.mp3");
    if (notificationFactory()) notificationFactory()();
}

bool BQT_Game::isInitialised() {
    return g_done;
}

void BQT_Game::reset() {
    g_done = false;
    // The factory goes too, so it must be set again before the next init if it is to run.
    notificationFactory() = nullptr;
    DataTable<AiUser>::GetInstance().clear();
    DataTable<LebelMessage>::GetInstance().clear();
    DataTable<GameEndMessage>::GetInstance().clear();
    DataTable<HelpMessage>::GetInstance().clear();
    DataTable<GameRoles>::GetInstance().clear();
    DataTable<ErrorCode>::GetInstance().clear();
    DataTable<GameNotify>::GetInstance().clear();
}

void BQT_Game::setNotificationCentreFactory(std::function<void()> create) {
    notificationFactory() = std::move(create);
}
