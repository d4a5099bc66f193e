/*
 * Formats numbers and text for display and manages the waiting overlay. The overlay is tracked
 * twice: as a named child of the running scene, which decides whether one is added or removed, and
 * as a stored flag that these methods write but do not read.
 */
#include "app/ui/CommonMethod.h"

#include "app/config/LB_GameCfg.h"
#include "app/text/SundryText.h"
#include "app/ui/WaitingLayer.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

std::string CommonMethod::int2str(long long n) {
    if (n >= 0) return std::to_string(n);
    // The magnitude of the most negative value does not fit its own type.
    const unsigned long long magnitude = 0ULL - static_cast<unsigned long long>(n);
    // The sign carries a space on both sides, so -5 becomes " - 5".
    return " - " + std::to_string(magnitude);
}

std::string CommonMethod::subTextStringForLenUTF8(const std::string& s, size_t n) {
    const auto chars = Sundry::parseTextStringUTF8(s);
    // The limit counts characters, not bytes, and excludes the dots: with n = 2, "abc" becomes
    // "ab...", while "ab" is returned unchanged.
    if (chars.size() <= n) return s;
    std::string out;
    for (size_t i = 0; i < n; ++i) out += chars[i];
    return out + "...";
}

std::string CommonMethod::GetActivityUrl() {
    return LB_GameCfg::getInstance()->getUrl() + "/Mobile/newslist.html";
}

void CommonMethod::addWaitingLayer(int style) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildByName(WaitingLayer::kName)) return;
    WaitingLayer* layer = WaitingLayer::create(style);
    if (!layer) return;
    scene->addChild(layer, WaitingLayer::kZOrder);
    // Reached after the layer is on the scene, so an early return leaves the flag as it was.
    eng::UserDefault::getInstance()->setBoolForKey(kWaitingKey, true);
}

void CommonMethod::removeWaitingLayer() {
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        if (eng::Node* layer = scene->getChildByName(WaitingLayer::kName)) scene->removeChild(layer, true);
    eng::UserDefault::getInstance()->setBoolForKey(kWaitingKey, false);
}
