/*
 * Sorts incoming plaza packets by main and sub command and turns them into changes to LB_User, the
 * session and the dictionary of server lists, and into notifications for the screens. Logon
 * handlers fill LB_User before posting; list handlers gather records until the list end hands the
 * dictionary to LB_User. The end of a logon, of the list or of a verification closes the
 * connection through the request. Because a listener may destroy the request, and this object with
 * it, handlers that still need the object after posting hold a reference to it.
 */
#include "plaza/LB_PlazaClientResponse.h"

#include <vector>

#include "account/LB_User.h"
#include "app/startup/MWCallBack.h"
#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "plaza/Dov_SocketDataWrapper.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "plaza/PlazaText.h"
#include "plaza/records/GameServerInfo.h"
#include "plaza/records/GameServerKind.h"
#include "plaza/wire/PlazaRecords.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"

namespace w = plaza::wire;

namespace {

// The scene loader's mode for joining or rejoining a private room.
constexpr int kRejoinScene = 6;

void post(const char* name, eng::Ref* object = nullptr) {
    eng::NotificationCenter::getInstance()->postNotification(name, object);
}
void postValue(const char* name, eng::Value v) {
    post(name, eng::ValueRef::create(std::move(v)));
}

// The caller owns the returned object and must adopt it, as onServerList does. Text fields are
// read without their last byte, which caps the text one byte below the field size.
GameServerInfo* serverInfoOf(const w::GameServerRecord& r) {
    GameServerInfo* s = GameServerInfo::createWithNoAutoRelease();
    s->sortId = r.sortId;
    s->kindId = r.kindId;
    s->serverId = r.serverId;
    s->stationId = r.stationId;
    s->port = r.port;
    s->serverAddr = r.serverAddr;
    s->domain = room::wire::readTextField(r.domain.data(), r.domain.size() - 1);
    s->serverName = plazatext::gbkFieldToUtf8(r.name.data(), r.name.size() - 1);
    // wireValues has seven elements, so kServerValues must not exceed seven.
    for (size_t i = 0; i < w::kServerValues; ++i) s->wireValues[i] = r.values[i];
    s->setOnlineCount(r.onlineCount);
    return s;
}

GameServerKind* kindOf(const w::GameKindRecord& r) {
    GameServerKind* k = GameServerKind::createWithNoAutoRelease();
    k->value1 = r.sortId;
    k->value2 = r.typeId;
    k->kindId = r.kindId;
    k->value3 = r.onlineCount;
    k->value4 = r.serverCount;
    k->kindName = plazatext::gbkFieldToUtf8(r.name.data(), r.name.size() - 1);
    k->detail = plazatext::gbkFieldToUtf8(r.detail.data(), r.detail.size() - 1);
    k->byteValue = r.enabled;
    k->byteValue2 = r.enabled;
    k->shortValue = r.value82;
    return k;
}

void setPrivateRoomKind() {
    BQT_AppData::getInstance()->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
}

}  // namespace

LB_PlazaClientResponse* LB_PlazaClientResponse::createWithNoAutoRelease() {
    return new LB_PlazaClientResponse;
}

LB_PlazaClientResponse::LB_PlazaClientResponse() : dictionary_(eng::RefDictionary::create()) {
    dictionary_->retain();
    // The server array exists from the start because onServerList appends to it without a null
    // check; the kinds entry appears only with the first kinds message.
    dictionary_->set(kServerInfoKey, eng::RefArray::create());
}

LB_PlazaClientResponse::~LB_PlazaClientResponse() {
    dictionary_->release();
}

eng::RefArray* LB_PlazaClientResponse::getServerInfo() const {
    return static_cast<eng::RefArray*>(dictionary_->get(kServerInfoKey));
}

eng::RefArray* LB_PlazaClientResponse::getServerKinds() const {
    return static_cast<eng::RefArray*>(dictionary_->get(kServerKindKey));
}

void LB_PlazaClientResponse::disconnect() {
    // Does nothing once the request has cleared the pointer in its destructor, so handlers may
    // call this after listeners have run.
    if (request_) request_->getSocketDataWrapper()->disConnection();
}

bool LB_PlazaClientResponse::OnEventTCPSocketReadWithCommand(_CMD_Command command, void* data,
                                                             uint16_t length) {
    const auto* body = static_cast<const uint8_t*>(data);
    switch (command.wMainCmdID) {
        case w::MDM_GP_LOGON:
            onLogon(command.wSubCmdID, body, length);
            return true;
        case w::MDM_GP_SERVER_LIST:
            onServerList(command.wSubCmdID, body, length);
            return true;
        case w::MDM_GP_SYSTEM:
            // Taken but ignored; answering false would make the connection drop.
            return true;
        case w::MDM_GP_USER:
            onUserInfo(command.wSubCmdID, body, length);
            return true;
        default:
            return false;
    }
}

// --- Main 1: logon ---

void LB_PlazaClientResponse::onLogon(uint16_t sub, const uint8_t* body, uint16_t length) {
    if (sub < w::SUB_GP_LOGON_FIRST || sub > w::SUB_GP_LOGON_LAST) return;
    switch (sub) {
        case w::SUB_GP_LOGON_SUCCESS:
            logonSuccess(body, length);
            break;
        case w::SUB_GP_LOGON_FAILURE:
            logonFailure(body, length);
            break;
        case w::SUB_GP_LOGON_FINISH:
            CommonMethod::removeWaitingLayer();
            disconnect();
            break;
        case w::SUB_GP_PAY_SWITCH:
            // Receiving the packet is the whole message: the body is not read, and nothing here
            // sets the key back to false.
            eng::UserDefault::getInstance()->setBoolForKey(kPayKey, true);
            break;
        case w::SUB_GP_PHONE_BOUND: {
            w::PhoneBound p;
            w::decode(body, length, p);
            LB_User::getInstance()->setIsPhoneVerification(true);
            postValue("LB_EVENT_GET_PHONE_NUM", p.phone);
            break;
        }
        case w::SUB_GP_ANTI_ADDICTION:
            post("LB_DISPLAY_ANTI_ADDICTION");
            break;
        case w::SUB_GP_WECHAT_SUCCESS:
            wechatLogonSuccess(body, length);
            break;
        case w::SUB_GP_WECHAT_REJECTED:
            post("WECHAT_LOGIN_FAIL");
            break;
        case w::SUB_GP_RETURN_TO_ROOM:
            returnToRoom();
            break;
        case w::SUB_GP_FEATURE_SWITCH:
            WeChatBQT_GameControl::getInstance()->secondServerSwitch = true;
            break;
        case w::SUB_GP_VOICE_ENABLED:
            WeChatBQT_GameControl::getInstance()->voicePermission = true;
            break;
        default:
            break;
    }
}

void LB_PlazaClientResponse::logonSuccess(const uint8_t* body, uint16_t length) {
    w::LogonSuccess s;
    // Decoded before LB_User is touched, so a body that fails to decode leaves the user and the
    // waiting layer as they were.
    if (!w::decode(body, length, s)) {
        ENG_LOGW("plaza logon success: body of %u bytes ignored", length);
        return;
    }
    CommonMethod::removeWaitingLayer();
    LB_User* u = LB_User::getInstance();
    u->setUserID(s.userId);
    u->setGameId(s.gameId);
    u->setFaceId(s.faceId);
    u->setMemeberLv(s.memberLevel);
    u->setGameGold(s.gold);
    u->setInsureGold(s.insureGold);
    u->setGameShell(s.shell);
    u->setPassword(room::wire::readTextField(s.password.data(), s.password.size() - 1));
    u->setAccountName(s.nickname.data(), s.nickname.size());
    u->setSiteID(s.siteId);
    u->setVisitor(1);
    u->setChairId(0xFFFF);
    u->setTableId(0xFFFF);
    post("EVENT_SERVER_SUCCESS", u);
    // Runs after the listeners, so this room kind replaces one they may have set. It uses no
    // member; code added here that does would need a RefPtr to this object, as in logonFailure.
    setPrivateRoomKind();
}

// Same order as logonSuccess, but with fewer fields: gold, shell, face, chair and table are not
// written and keep what LB_User held.
void LB_PlazaClientResponse::wechatLogonSuccess(const uint8_t* body, uint16_t length) {
    w::WeChatLogonSuccess s;
    if (!w::decode(body, length, s)) {
        ENG_LOGW("plaza WeChat logon success: body of %u bytes ignored", length);
        return;
    }
    CommonMethod::removeWaitingLayer();
    LB_User* u = LB_User::getInstance();
    u->setUserID(s.userId);
    u->setGameId(s.gameId);
    u->setGender(s.gender);
    u->setRoomCardCount(s.roomCards);
    u->setAccountName(s.nickname.data(), s.nickname.size());
    u->setIsWeChatLogin(true);
    u->setisWeiLogin(false);
    // The password is the stored secret that wechatLogin sends, not a value from the packet.
    u->setPassword(eng::SecureStore::getInstance()->getString(LB_PlazaClientRequest::kWeChatSecretKey));
    post("EVENT_SERVER_SUCCESS", u);
    setPrivateRoomKind();
}

void LB_PlazaClientResponse::logonFailure(const uint8_t* body, uint16_t length) {
    w::LogonFailure f;
    if (!w::decode(body, length, f)) return;  // shorter than 4 bytes
    // The request may be destroyed by a listener: keep this object until the end.
    eng::RefPtr<LB_PlazaClientResponse> keep(this);
    // Closed before the posts: disConnection also stops the supervision, which could otherwise
    // report the drop as a second EVENT_SERVER_ERROR.
    disconnect();
    // A bare code closes without a word.
    if (length <= w::LogonFailure::kMinSize) return;
    postValue("EVENT_SERVER_ERROR", plazatext::gbkToUtf8(f.text));
    // A single code selects "wechat"; other values give "auto", the same text the connection's
    // supervision posts for a lost link.
    postValue("request_login_fail", f.code == w::kWeChatFailureCode ? "wechat" : "auto");
}

void LB_PlazaClientResponse::returnToRoom() {
    // A room number from a link wins: the player goes where the link sends him.
    if (MWCallBack::getInstance()->getRoomNumber() != 0) return;
    BQT_AppData* app = BQT_AppData::getInstance();
    app->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    app->privateRoom = 1;
    app->reconnect = 1;  // log on to the room directly: the server puts him back in his seat
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // On the first sign-in of a run the control knows no server yet; the list of this
    // conversation (sent before the return) is where his room server is.
    if (gc->getServerList().empty()) {
        // Picks the private-room servers out of the dictionary: with five servers received, two of
        // that kind, the control gets those two, in arrival order. A list the control already has
        // is not refreshed.
        std::vector<GameServerInfo*> servers;
        if (eng::RefArray* info = getServerInfo())
            for (eng::Ref* r : info->items())
                if (auto* s = static_cast<GameServerInfo*>(r);
                    s->kindId == WeChatBQT_GameControl::kPrivateRoomKind)
                    servers.push_back(s);
        gc->setServerList(servers);
    }
    // Checked again because this conversation may have brought no private-room server; then there
    // is nowhere to rejoin.
    if (gc->getServerList().empty())
        session::showAlert(kRoomNotOpenText);
    else
        gc->rejoinRoom(kRejoinScene);
}

// --- Main 2: the game list ---

void LB_PlazaClientResponse::onServerList(uint16_t sub, const uint8_t* body, uint16_t length) {
    ENG_LOG("收到列表消息 :%d", sub);
    switch (sub) {
        case w::SUB_GP_LIST_KIND: {
            w::GameKindList list;
            if (!w::decode(body, length, list)) return;
            // A new array for each message, so kinds missing from it disappear. Within it a
            // repeated id overwrites in place: ids 3, 7, 3 give two entries, the later record for
            // 3 first, then 7. A body that fails to decode leaves the earlier array in use.
            eng::RefArray* kinds = eng::RefArray::create();
            for (const w::GameKindRecord& r : list.kinds) {
                auto kind = eng::RefPtr<GameServerKind>::adopt(kindOf(r));
                bool merged = false;
                for (size_t i = 0; i < kinds->size() && !merged; ++i)
                    if (static_cast<GameServerKind*>(kinds->at(i))->kindId == kind->kindId) {
                        kinds->set(i, kind.get());
                        merged = true;
                    }
                if (!merged) kinds->push_back(kind.get());
            }
            dictionary_->set(kServerKindKey, kinds);
            break;
        }
        case w::SUB_GP_LIST_SERVER: {
            w::GameServerList list;
            if (!w::decode(body, length, list)) return;
            // Servers add up over several messages, unlike kinds. If one message brings ids 10 and
            // 11 and the next 11 and 12, the array ends as 10, the newer 11, 12; the replaced
            // entry keeps its place.
            eng::RefArray* servers = getServerInfo();
            for (const w::GameServerRecord& r : list.servers) {
                auto server = eng::RefPtr<GameServerInfo>::adopt(serverInfoOf(r));
                ENG_LOG(" URL : %s", server->domain.c_str());
                bool merged = false;
                for (size_t i = 0; i < servers->size() && !merged; ++i)
                    if (static_cast<GameServerInfo*>(servers->at(i))->serverId == server->serverId) {
                        servers->set(i, server.get());
                        merged = true;
                    }
                if (!merged) servers->push_back(server.get());
            }
            break;
        }
        case w::SUB_GP_LIST_FINISH: {
            // The post may release this object through destroyInstance, yet disconnect still reads
            // request_ afterwards.
            eng::RefPtr<LB_PlazaClientResponse> keep(this);
            // Handed over before the post, so listeners can read the lists from LB_User.
            LB_User::getInstance()->setRoomListDic(dictionary_);
            post("LB_EVENT_LIST_FINISH");
            disconnect();
            break;
        }
        default:
            break;
    }
}

// --- Main 4: user information ---

void LB_PlazaClientResponse::onUserInfo(uint16_t sub, const uint8_t* body, uint16_t length) {
    ENG_LOG("收到列表消息 :%d", sub);
    switch (sub) {
        case w::SUB_GP_USER_ANTI_ADDICTION:
            post("LB_DISPLAY_ANTI_ADDICTION");
            break;
        case w::SUB_GP_VERIFY_FAILED: {
            w::VerificationText t;
            if (!w::decode(body, length, t)) return;
            eng::RefPtr<LB_PlazaClientResponse> keep(this);
            const std::string text = plazatext::gbkToUtf8(t.text);
            ENG_LOG("message = %s", text.c_str());
            postValue("LB_EVENT_VERIFICATION_FAIL", text);
            disconnect();
            break;
        }
        case w::SUB_GP_VERIFY_PASSED: {
            ENG_LOG("%d,%d", length, static_cast<int>(w::VerificationText::kBlock));
            // Only the length is checked, not the content: an empty body or two whole blocks pass,
            // while one block plus a byte is dropped without a notification and the connection
            // stays open.
            if (length % w::VerificationText::kBlock != 0) return;
            eng::RefPtr<LB_PlazaClientResponse> keep(this);
            LB_User::getInstance()->setIsPhoneVerification(false);
            // Shares its name with the list end, which posts no object; the value true is how a
            // listener can tell the two apart.
            postValue("LB_EVENT_LIST_FINISH", true);
            disconnect();
            break;
        }
        default:
            break;
    }
}
