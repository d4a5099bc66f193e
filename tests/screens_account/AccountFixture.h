#pragma once
// The account screens on a running scene: the shipped resources, a virtual clock, the desktop
// host with a chosen configuration (its calls recorded under the writable directory), and the
// account screens installed as the application installs them.

#include <memory>
#include <string>

#include "account/AccountKeys.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "engine/UserDefault.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/RecordFile.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/LB_AlertLayer.h"
#include "screens/account/LB_FirstLoginScene.h"
#include "tests/screens_room/DialogFixture.h"

class AccountTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        LB_FirstLoginScene::resetUpdateTries();
        AppNativeListener::install();
        AppNativeListener::setUpdateResultCode(0);
        installAccountScreens();
        // The development configuration: the plaza on this machine is the development one.
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Server>127.0.0.1</Android_Server><DevPlaza_Server>127.0.0.1</DevPlaza_Server>"
            "<Android_Url>http://127.0.0.1:9/MahjongService.asmx</Android_Url>"
            "<UpdateUrl>http://main</UpdateUrl><AndroidReserve_UpdateUrl>http://reserve</"
            "AndroidReserve_UpdateUrl>"
            "</GameCfg>");
    }
    void TearDown() override {
        LB_FirstLoginScene::resetUpdateTries();
        AppNativeListener::setUpdateResultCode(0);
        DialogTest::TearDown();
    }

    platform::DesktopHost* installHost(platform::DesktopHostConfig c) {
        auto h = std::make_unique<platform::DesktopHost>(std::move(c));
        platform::DesktopHost* p = h.get();
        platform::Kits::setHost(std::move(h));
        return p;
    }
    static platform::DesktopHostConfig host(bool weChatInstalled = true, int updateResult = 200) {
        platform::DesktopHostConfig c;
        c.weChatOpenId = "desk-1";
        c.weChatNickname = "桌面玩家";
        c.weChatInstalled = weChatInstalled;
        c.updateResult = updateResult;
        return c;
    }
    // How often the host was asked for a method.
    static int hostCalls(const std::string& method) {
        int n = 0;
        for (const auto& r : platform::readRecords(platform::DesktopHost::kCallsFile))
            if (r.at("method").asString() == method) ++n;
        return n;
    }
    static void storeWeChatSecret(int userId, const std::string& secret) {
        eng::UserDefault::getInstance()->setIntegerForKey(accountkeys::kWeChatLoginUserId, userId);
        eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, secret);
    }

    // The first-login screen alone on a new running scene, past its first second.
    LB_FirstLoginScene* openFirstLogin(double settle = 1.1) {
        eng::Scene* s = LB_FirstLoginScene::createScene();
        login_ = dynamic_cast<LB_FirstLoginScene*>(s->getChildByName(LB_FirstLoginScene::kName));
        EXPECT_NE(login_, nullptr);
        eng::Director::getInstance()->replaceScene(s);
        clock().step();
        clock().advance(settle);
        return login_;
    }
    eng::Node* node(const std::string& name) const { return login_->getLayoutRoot()->seekByName(name); }
    bool ticked() const { return node("SelectImage")->isVisible(); }
    void pressBack() {
        clock().step();
        eng::Director::getInstance()->getEventDispatcher()->keyReleased(eng::KeyCode::KEY_BACK);
    }

    LB_FirstLoginScene* login_ = nullptr;
};
