// The request bodies of the room protocol, built through the wire records.

#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/text/SundryText.h"
#include "engine/Log.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/wire/RoomRequests.h"
#include "session/BQT_AppData.h"

namespace w = room::wire;

namespace {

// The own voice language of the chat bodies: 1 Mandarin, 0 dialect.
uint8_t ownVoiceLanguage() {
    // The site id is read again on each call, so a change of site shows in the next chat message.
    // Only site 1 gives Mandarin; every other id gives dialect.
    return BQT_AppData::getInstance()->getSiteID() == 1 ? w::VOICE_MANDARIN : w::VOICE_DIALECT;
}

}  // namespace

// The dispatcher also calls this when a room logon success names the server already in use. The
// user id and passwords are therefore read afresh on each call instead of being kept from an
// earlier logon.
void BQT_RoomClientRequest::SendLogonPacket() {
    LB_User* user = LB_User::getInstance();
    const std::string& roomPassword = user->getPassword();
    // The room password when there is one, otherwise the digest of the sign-in password.
    const std::string secret =
        roomPassword.empty() ? Sundry::MD5Hex(LB_Token::getInstance()->getPassword()) : roomPassword;
    const w::LogonRequest logon = w::makeLogon(user->getUserID(), secret);
    // Both values are taken from the finished record, and the secret stays out of the log.
    ENG_LOG("logon user id=%u type=%u", logon.userId, logon.logonType);
    // SendData takes a raw pointer and a length, so the encoded bytes need a named vector that
    // lives until the call returns. The other requests with a body follow the same pattern.
    const std::vector<uint8_t> body = w::encode(logon);
    // False means that there is no connection or that it refused the body. Only the log line
    // depends on the result; nothing is queued or tried again here.
    if (SendData(w::MDM_GR_LOGON, w::SUB_GR_LOGON_USERID, body.data(), body.size()))
        ENG_LOG("Send logon package!!!");
}

void BQT_RoomClientRequest::WeChatSendGetRoomMessage(uint32_t roomId) {
    // The record is filled by position, user id first and room id second, so this order must
    // follow the record's fields.
    const std::vector<uint8_t> body =
        w::encode(w::GetRoomRequest{LB_User::getInstance()->getUserID(), roomId});
    SendData(w::MDM_GR_LOGON, w::SUB_GR_WECHAT_GET_ROOM, body.data(), body.size());
}

void BQT_RoomClientRequest::SendSitDownPacketTable(uint16_t tableId, uint16_t chairId,
                                                   const std::string& password) {
    w::SitDownRequest sit;
    sit.tableId = tableId;
    sit.chairId = chairId;
    sit.password = password;
    const std::vector<uint8_t> body = w::encode(sit);
    SendData(w::MDM_GR_USER, w::SUB_GR_USER_SIT_REQ, body.data(), body.size());
}

void BQT_RoomClientRequest::sendStandupPacket() {
    // With no body given, SendData uses its defaults, a null pointer and length 0. The other
    // requests without a body rely on the same defaults.
    SendData(w::MDM_GR_USER, w::SUB_GR_USER_STANDUP_REQ);
}

void BQT_RoomClientRequest::OnOutCard(uint8_t tile) {
    ENG_LOG("Send::OutCard: Value:%x", tile);
    const std::vector<uint8_t> body = w::encode(w::OutCardRequest{tile});
    SendData(w::MDM_GF_GAME, w::SUB_C_OUT_CARD, body.data(), body.size());
}

void BQT_RoomClientRequest::OnCardOperate(uint8_t tile, uint16_t code, bool fromWin) {
    // The log prints the code before the tile, the reverse of the parameter order, and both in
    // hex: a gang (16) shows as Code:10 and a win (64) as Code:40.
    ENG_LOG("Send::PengGangHu: Code:%x, Value:%x", code, tile);
    w::OperateCardRequest op;
    op.operateCode = code;
    op.card = tile;
    op.fromWin = fromWin ? 1 : 0;
    const std::vector<uint8_t> body = w::encode(op);
    SendData(w::MDM_GF_GAME, w::SUB_C_OPERATE_CARD, body.data(), body.size());
}

void BQT_RoomClientRequest::OnSendVoiceChat(const std::string& address) {
    // The body carries the address string, not the recorded sound.
    const std::vector<uint8_t> body = w::encode(w::makeVoiceChat(address));
    SendData(w::MDM_GF_GAME, w::SUB_C_VOICE_CHAT, body.data(), body.size());
}

void BQT_RoomClientRequest::sendChatMessage(uint8_t phraseId) {
    ENG_LOG("发送趣语ID:%x", phraseId);
    // Phrases and typed text share one sub command, so the two builders must fill the record in a
    // way that tells them apart.
    const std::vector<uint8_t> body = w::encode(w::makePhraseChat(ownVoiceLanguage(), phraseId));
    SendData(w::MDM_GF_GAME, w::SUB_C_CHAT, body.data(), body.size());
}

void BQT_RoomClientRequest::sendChat(const std::string& text) {
    // Free text travels as typed (UTF-8); the field keeps at most 254 bytes and its terminator.
    const w::ChatRequest chat = w::makeTextChat(ownVoiceLanguage(), text);
    // The text is read back from the record rather than from the argument, so the log shows what
    // is really sent: of 300 typed bytes, at most 254 appear.
    ENG_LOG("发送趣语:%s", w::getText(chat.text).c_str());
    const std::vector<uint8_t> body = w::encode(chat);
    SendData(w::MDM_GF_GAME, w::SUB_C_CHAT, body.data(), body.size());
}

void BQT_RoomClientRequest::WeChatDissolveTable() {
    SendData(w::MDM_GF_GAME, w::SUB_C_DISSOLVE_TABLE);
}

void BQT_RoomClientRequest::WeChatUserLeaveGame() {
    SendData(w::MDM_GF_GAME, w::SUB_C_LEAVE_GAME);
}

void BQT_RoomClientRequest::WeChatReqDismissGame() {
    SendData(w::MDM_GF_GAME, w::SUB_C_REQ_DISMISS);
}

void BQT_RoomClientRequest::WeChatUserDismissComfirm(bool agree) {
    // The conditional yields an int, which brace initialisation will not narrow to a byte, hence
    // the cast. Agreement travels as 1 and refusal as 0.
    const std::vector<uint8_t> body =
        w::encode(w::DismissConfirmRequest{static_cast<uint8_t>(agree ? 1 : 0)});
    SendData(w::MDM_GF_GAME, w::SUB_C_DISMISS_CONFIRM, body.data(), body.size());
}

void BQT_RoomClientRequest::WeChatSingleBureauReady() {
    SendData(w::MDM_GF_GAME, w::SUB_C_SINGLE_BUREAU_READY);
}

void BQT_RoomClientRequest::SendEnterTableOk() {
    ENG_LOG("SendEnterTableOK!");
    // This request sends a record with its default values, whereas SendUserReady, under the same
    // main command, sends no body at all.
    const std::vector<uint8_t> body = w::encode(w::EnterTableOkRequest{});
    SendData(w::MDM_GF_FRAME, w::SUB_GF_ENTER_TABLE_OK, body.data(), body.size());
}

void BQT_RoomClientRequest::SendUserReady() {
    SendData(w::MDM_GF_FRAME, w::SUB_GF_USER_READY);
}

void BQT_RoomClientRequest::WeChatCreateRoom(uint16_t ciRule, uint16_t handsPerMatch, uint16_t honourRule,
                                             uint16_t gangBase, uint16_t ciBase,
                                             uint16_t selfDrawMultiplier) {
    w::CreateRoomRequest create;
    // Only the first two values change places against the parameter list: a call with (1, 8, 0, 5,
    // 10, 2) fills the rule as {8, 1, 0, 5, 10, 2}. All six are 16-bit numbers, so the compiler
    // would not notice a wrong order.
    create.rule = w::RoomRule{handsPerMatch, ciRule, honourRule, gangBase, ciBase, selfDrawMultiplier};
    const std::vector<uint8_t> body = w::encode(create);
    SendData(w::MDM_GR_WECHAT_ROOM, w::SUB_GR_WECHAT_CREATE_ROOM, body.data(), body.size());
}

void BQT_RoomClientRequest::WeChatJoinGame(uint32_t roomNumber) {
    // The room number goes out unchecked; a number that matches no room is for the server to
    // answer.
    const std::vector<uint8_t> body = w::encode(w::JoinGameRequest{roomNumber});
    SendData(w::MDM_GR_WECHAT_ROOM, w::SUB_GR_WECHAT_JOIN_GAME, body.data(), body.size());
}
