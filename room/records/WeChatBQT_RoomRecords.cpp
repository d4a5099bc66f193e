/*
 * Copies decoded private-room messages into heap records. The flag and room-card records keep just
 * the fields they expose, while the room state and dissolve vote keep the whole wire struct.
 */
#include "room/records/WeChatBQT_RoomRecords.h"

WeChatBQT_SingleBureauReady* WeChatBQT_SingleBureauReady::createWithNoAutoRelease(
    const room::wire::SingleBureauReady& w) {
    auto* r = new WeChatBQT_SingleBureauReady;
    r->flags_ = w.ready;
    return r;
}

TESK_OfflineInfo* TESK_OfflineInfo::createWithNoAutoRelease(const room::wire::OfflineInfo& w) {
    auto* r = new TESK_OfflineInfo;
    r->flags_ = w.offline;
    return r;
}

WeChatBQT_GameTableUserInfo* WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(
    const room::wire::TableUserInfo& w) {
    auto* r = new WeChatBQT_GameTableUserInfo;
    // The copy must be the record's own, because its setters later overwrite the room number,
    // hands played and counters inside it.
    r->w_ = w;
    return r;
}

WeChatBQT_DismissGameInfo* WeChatBQT_DismissGameInfo::createWithNoAutoRelease(
    const room::wire::DismissGameInfo& w) {
    auto* r = new WeChatBQT_DismissGameInfo;
    r->w_ = w;
    return r;
}

WeChatBQT_GameUserProps* WeChatBQT_GameUserProps::createWithNoAutoRelease(const room::wire::UserProps& w) {
    auto* r = new WeChatBQT_GameUserProps;
    r->userId_ = w.userId;
    r->roomCardCount_ = w.roomCardCount;
    return r;
}
