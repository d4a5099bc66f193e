/*
 * Hands out the installed settings object or, without one, a built-in one that reads the store at
 * each query. install keeps just the pointer, so the object must stay alive until it is replaced.
 */
#include "app/sound/SoundSettings.h"

#include "engine/UserDefault.h"

namespace {
BQT_SoundSettings* g_installed = nullptr;
}

BQT_SoundSettings* BQT_SoundSettings::get() {
    static StoredSoundSettings stored;
    return g_installed ? g_installed : &stored;
}

void BQT_SoundSettings::install(BQT_SoundSettings* s) {
    g_installed = s;
}

int StoredSoundSettings::getSiteID() const {
    return eng::UserDefault::getInstance()->getIntegerForKey("SiteID", 1);
}

bool StoredSoundSettings::isCloseEffect() const {
    return eng::UserDefault::getInstance()->getBoolForKey("CloseEffect", false);
}
