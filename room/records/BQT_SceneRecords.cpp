/*
 * Turns each decoded scene message into a heap record that holds its own copy of the whole wire
 * struct, so the getters never depend on the receive buffer.
 */
#include "room/records/BQT_SceneRecords.h"

BQT_GameStatusFree* BQT_GameStatusFree::createWithNoAutoRelease(const room::wire::StatusFree& w) {
    auto* r = new BQT_GameStatusFree;
    r->w_ = w;
    return r;
}

BQT_GameStatusPlay* BQT_GameStatusPlay::createWithNoAutoRelease(const room::wire::StatusPlay& w) {
    auto* r = new BQT_GameStatusPlay;
    r->w_ = w;
    return r;
}

WeChatBQT_GameStatusEnd* WeChatBQT_GameStatusEnd::createWithNoAutoRelease(const room::wire::StatusEnd& w) {
    auto* r = new WeChatBQT_GameStatusEnd;
    r->w_ = w;
    return r;
}
