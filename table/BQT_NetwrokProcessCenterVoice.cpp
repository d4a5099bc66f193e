/*
 * Derives the voice login identity from the user id and a kit setting, and turns voice
 * notifications into calls on the table.
 */
#include "table/BQT_NetwrokProcessCenterVoice.h"

#include "app/text/SundryText.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "platform/SettingsFile.h"
#include "table/BQT_NetwrokProcessCenter.h"

namespace BQT_TableVoice {

std::string identityFor(const std::string& userIdText) {
    // A setting shipped with the build (KitCfg.xml), never a value written in the code.
    const std::string suffix = platform::KitSettings::getInstance()->get(kSuffixSetting);
    if (suffix.empty()) ENG_LOGW("voice: no identity suffix in the kit settings");
    return Sundry::MD5Hex(userIdText + suffix);
}

void registerObservers(BQT_NetwrokProcessCenter* table) {
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    // The table is both the observer's key and the pointer captured by the callbacks, so these
    // observers must be removed before the table is destroyed.
    nc->addObserver(
        table, [table](eng::Ref*) { table->displayAudioBtn(true); }, kLoginSuccess);
    // A null object, another type or a missing key gives chair -1, and displayUserSpeaking is
    // still called with it.
    auto chairIn = [](eng::Ref* object) {
        auto* d = dynamic_cast<eng::Dictionary*>(object);
        return d && d->has(kChairKey) ? d->getInt(kChairKey) : -1;
    };
    nc->addObserver(
        table, [table, chairIn](eng::Ref* o) { table->displayUserSpeaking(chairIn(o), true); }, kBeginPlay);
    nc->addObserver(
        table, [table, chairIn](eng::Ref* o) { table->displayUserSpeaking(chairIn(o), false); }, kFinishPlay);
}

}  // namespace BQT_TableVoice
