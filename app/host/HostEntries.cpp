/*
 * Turns the host's native calls into application actions. Payments change the user's room card
 * count, update checks choose the update URL, app reports are stored in LB_AndroidManager for the
 * share functions to read, and deep links go to MWCallBack. Phone information, alerts and the
 * WeChat code leave through hostHooks, so the owning parts must fill their hooks before such a
 * call arrives or it has no effect. Payment details are not passed as arguments but read from
 * UserDefault.
 */
#include "app/host/HostEntries.h"

#include <algorithm>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/LB_AndroidManager.h"
#include "app/startup/MWCallBack.h"
#include "engine/UserDefault.h"
#include "platform/HostCalls.h"
#include "platform/Kits.h"

std::atomic<int> AppNativeListener::updateResult_{0};

namespace {

// Room cards of a payment; an unknown count (-1) counts as none.
void addBoughtCards() {
    LB_User* user = LB_User::getInstance();
    const int bought = eng::UserDefault::getInstance()->getIntegerForKey("RECHARGE_GOLD_CALL_BACK");
    // The clamp keeps -1 out of the sum: unknown plus 10 bought gives 10, not 9, while 5 plus 10
    // gives 15.
    user->setRoomCardCount(std::max(user->getRoomCardCount(), 0) + bought);
}

}  // namespace

LB_HostHooks& hostHooks() {
    static LB_HostHooks hooks;
    return hooks;
}

// The listener is a function static, so the pointer given to the platform stays valid until exit,
// and repeated calls install the same object.
AppNativeListener* AppNativeListener::install() {
    static AppNativeListener listener;
    platform::setNativeListener(&listener);
    return &listener;
}

void AppNativeListener::onPhoneInfo(const std::string&, const std::string& s2, const std::string& s3,
                                    const std::string&, const std::string& s5) {
    // The hook takes phone, version, machine, so s3 goes before s2; s1 and s4 are dropped.
    if (hostHooks().sendPhoneInfo) hostHooks().sendPhoneInfo(s3, s2, s5);
}

void AppNativeListener::onInstallWechat() {
    if (hostHooks().showAlert) hostHooks().showAlert(kInstallWeChatText);
}

void AppNativeListener::onAddGold() {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    const int cards = ud->getIntegerForKey("RECHARGE_GOLD_CALL_BACK");
    addBoughtCards();
    if (LB_GameCfg::getInstance()->isAnalyticsOn()) {
        platform::Analytics* a = platform::Kits::analytics();
        a->event("buysuc");
        a->pay(ud->getIntegerForKey("RECHARGE_RMB"), ud->getIntegerForKey("RECHARGE_TYPE"), cards);
    }
}

// Unlike onAddGold this sends no analytics; it raises the recharge flag once the cards are added.
void AppNativeListener::onAddWechatGold() {
    addBoughtCards();
    LB_User::getInstance()->setisRechargeSuc(true);
}

void AppNativeListener::onWXLoginSuc() {
    const std::string code = platform::hostcalls::getWeChatCode();
    if (hostHooks().weChatCode) hostHooks().weChatCode(code);
}

void AppNativeListener::onCheckUpdateResult(int code) {
    // The URL is switched before the code is stored, so whoever reads a failure code already gets
    // the reserve URL. A result of 200 does not switch back to the main one.
    if (code != kUpdateOk) LB_GameCfg::getInstance()->changeUrlServer(true);
    setUpdateResultCode(code);
}

std::string AppNativeListener::getAndroidUrl() {
    return LB_GameCfg::getInstance()->getAndroidUpdateUrl();
}

void AppNativeListener::onDeepLink(const std::string& text) {
    MWCallBack::getInstance()->SetCallBack(text.c_str());
}

void AppNativeListener::onWeChatInstalled(bool on) {
    LB_AndroidManager::getInstance()->setWeChatInstalled(on);
}
void AppNativeListener::onDingTalkInstalled(bool on) {
    LB_AndroidManager::getInstance()->setDingTalkInstalled(on);
}
void AppNativeListener::onDingTalkSupported(bool on) {
    LB_AndroidManager::getInstance()->setDingTalkSupported(on);
}
void AppNativeListener::onAlipayInstalled(bool on) {
    LB_AndroidManager::getInstance()->setAlipayInstalled(on);
}
void AppNativeListener::onAlipaySupported(bool on) {
    LB_AndroidManager::getInstance()->setAlipaySupported(on);
}
