#pragma once
// The plaza client on the virtual clock: the configuration points at 127.0.0.1, every named
// notification the plaza posts is recorded with its object, and a raw loopback peer can play
// the plaza with the server-side codec.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/text/CodeConverter.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "net/BQT_BSDSocket.h"
#include "plaza/Dov_SocketDataWrapper.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/wire/PlazaRecords.h"
#include "tests/engine/EngineFixture.h"
#include "tests/net/ClientFixture.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/Singletons.h"

namespace plazatest {

using Bytes = std::vector<uint8_t>;
namespace w = plaza::wire;

inline const std::vector<std::string> kNotifications = {
    "EVENT_SERVER_SUCCESS", "EVENT_SERVER_ERROR",         "request_login_fail",
    "WECHAT_LOGIN_FAIL",    "LB_EVENT_GET_PHONE_NUM",     "LB_DISPLAY_ANTI_ADDICTION",
    "LB_EVENT_LIST_FINISH", "LB_EVENT_VERIFICATION_FAIL",
};

// One posted notification: its name and its object as text ("LB_User", "true", the text, or "").
struct Posted {
    std::string name;
    std::string object;
    bool operator==(const Posted&) const = default;
};
inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << p.name << "(" << p.object << ")";
}

inline std::string gbk(const std::string& utf8) {
    return CodeConverter::UTF8ToGBK(utf8);
}

class PlazaTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Server>127.0.0.1</Android_Server></GameCfg>");
        for (const std::string& name : kNotifications)
            eng::NotificationCenter::getInstance()->addObserver(
                this,
                [this, name](eng::Ref* object) {
                    posted.push_back(Posted{name, describe(object)});
                },
                name);
    }
    void TearDown() override {
        LB_PlazaClientRequest::destroyInstance();
        LB_PlazaClientRequest::setPlazaPort(0);
        clock().runUntil([] { return BQT_BSDSocket::liveThreads() == 0; }, 5.0);
        EXPECT_EQ(BQT_BSDSocket::liveThreads(), 0);
        mjtest::resetClient();
        EngineTest::TearDown();
    }

    static std::string describe(eng::Ref* object) {
        if (!object) return "";
        if (object == LB_User::getInstance()) return "LB_User";
        if (auto* v = dynamic_cast<eng::ValueRef*>(object))
            return v->value().getType() == eng::Value::Type::Bool ? (v->asBool() ? "true" : "false")
                                                                  : v->asString();
        return "?";
    }

    // A fresh plaza conversation with the given peer's port.
    LB_PlazaClientRequest* openPlaza(int port) {
        LB_PlazaClientRequest::destroyInstance();
        LB_PlazaClientRequest::setPlazaPort(port);
        return LB_PlazaClientRequest::getInstance();
    }
    Dov_SocketDataWrapper* wrapper() const {
        return LB_PlazaClientRequest::getInstance()->getSocketDataWrapper();
    }
    bool runUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds);
    }
    // Frames at zero virtual time: the network thread works, no timer fires.
    bool waitFrozen(const std::function<bool()>& pred, double realSeconds = 5.0) {
        return clock().runUntil(pred, realSeconds, false);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Posted& p : posted) out.push_back(p.name);
        return out;
    }

    std::vector<Posted> posted;
    mjtest::RecordingDialogs dialogs;
};

}  // namespace plazatest
