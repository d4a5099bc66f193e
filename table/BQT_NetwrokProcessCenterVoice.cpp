#include "table/BQT_NetwrokProcessCenterVoice.h"

#include "app/text/SundryText.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "table/BQT_NetwrokProcessCenter.h"

namespace BQT_TableVoice {
namespace {
// Used until the build supplies its own suffix.
constexpr const char* kDefaultSuffix = "bqtvoice01";
}  // namespace

std::string identityFor(const std::string& userIdText) {
    const std::string suffix = eng::UserDefault::getInstance()->getStringForKey(kSuffixKey, kDefaultSuffix);
    return Sundry::MD5Hex(userIdText + suffix);
}

void registerObservers(BQT_NetwrokProcessCenter* table) {
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        table, [table](eng::Ref*) { table->displayAudioBtn(true); }, kLoginSuccess);
    // Playback bubbles are the chat display's; the table only keeps the observers registered.
    nc->addObserver(
        table, [](eng::Ref*) {}, kBeginPlay);
    nc->addObserver(
        table, [](eng::Ref*) {}, kFinishPlay);
}

}  // namespace BQT_TableVoice
