#pragma once
// The private-room lobby on a running scene with a signed-in user, a recorder in place of the
// scene loader, and its entrance played.

#include <string>
#include <utility>
#include <vector>

#include "account/LB_User.h"
#include "engine/EventDispatcher.h"
#include "engine/UserDefault.h"
#include "plaza/records/GameServerInfo.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "session/WeChatBQT_GameControl.h"
#include "tests/screens_room/DialogFixture.h"

class LobbyTest : public DialogTest {
  protected:
    struct Opened {
        uint16_t serverId;
        int mode;
    };

    void SetUp() override {
        DialogTest::SetUp();
        LB_User* u = LB_User::getInstance();
        u->setUserID(1001);
        u->setGameId(500001);
        u->setRoomCardCount(7);
        u->setUserName("玩家一");
        // What the plaza logon leaves.
        BQT_AppData::getInstance()->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    }

    // A lobby alone in a new running scene; the plaza listed `servers` kind-106 servers (ids 1,
    // 2, ...) and one of another kind.
    WeChatBQT_LobbyScene* openLobby(int servers = 1, bool playEntrance = true) {
        eng::RefArray* list = eng::RefArray::create();
        for (int i = 1; i <= servers; ++i) list->push_back(server(static_cast<uint16_t>(i)));
        GameServerInfo* other = server(99);
        other->kindId = 107;
        list->push_back(other);
        eng::RefDictionary* dict = eng::RefDictionary::create();
        dict->set("GAME_SERVER_INFO", list);
        LB_User::getInstance()->setRoomListDic(dict);
        eng::Scene* s = eng::Scene::create();
        lobby_ = WeChatBQT_LobbyScene::create();
        EXPECT_NE(lobby_, nullptr);
        if (!lobby_) return nullptr;
        s->addChild(lobby_);
        eng::Director::getInstance()->replaceScene(s);
        recordOpenings();
        clock().step();
        if (playEntrance) clock().advance(1.0);
        return lobby_;
    }
    static GameServerInfo* server(uint16_t id) {
        GameServerInfo* s = GameServerInfo::create();
        s->serverId = id;
        s->kindId = WeChatBQT_GameControl::kPrivateRoomKind;
        s->domain = "127.0.0.1";
        s->port = 1;
        return s;
    }
    // The scene loader's place: what would have been opened, and with which mode.
    void recordOpenings() {
        WeChatBQT_GameControl::getInstance()->setSceneLoaderOpener([this](GameServerInfo* s, int mode) {
            opened_.push_back({s->serverId, mode});
        });
    }
    eng::Node* node(const std::string& name) const { return lobby_->getLayoutRoot()->seekByName(name); }
    void tapButton(const std::string& name) { touch(node(name)); }
    void pressKey(eng::KeyCode k) {
        clock().step();
        eng::Director::getInstance()->getEventDispatcher()->keyReleased(k);
    }

    WeChatBQT_LobbyScene* lobby_ = nullptr;
    std::vector<Opened> opened_;
};
