/*
 * Turns decoded wire structs into reference-counted records for the table and chat receivers. Each
 * factory allocates a record, fills it and returns a raw pointer that the caller must adopt, as
 * the dispatcher does with adoptRef. Nothing is validated here: lengths were checked before
 * decoding, and tiles, chairs and masks are taken as they came.
 */
#include "room/records/BQT_GameRecords.h"

#include "room/wire/WireText.h"

BQT_GameStartInfo* BQT_GameStartInfo::createWithNoAutoRelease(const room::wire::GameStart& w) {
    auto* r = new BQT_GameStartInfo;
    r->startCard_ = w.startCard;
    r->bankerUser_ = w.bankerUser;
    r->siceFirst_ = w.dice1;
    r->siceSecond_ = w.dice2;
    // Narrows the mask to eight bits: 0x0140 would become 0x40. The draw and claim prompt records
    // keep all sixteen.
    r->actionMask_ = static_cast<uint8_t>(w.actionMask & 0xFF);
    r->cardData_ = w.cardData;
    r->ciCard_ = w.ciCard;
    r->extraFlags_ = w.extraFlags;
    r->needGangCi_ = w.needGangCi;
    return r;
}

BQT_GameOutCard* BQT_GameOutCard::createWithNoAutoRelease(const room::wire::OutCard& w) {
    auto* r = new BQT_GameOutCard;
    r->outCardUser_ = w.outCardUser;
    r->outCardData_ = w.outCardData;
    return r;
}

BQT_GameSendCard* BQT_GameSendCard::createWithNoAutoRelease(const room::wire::SendCard& w) {
    auto* r = new BQT_GameSendCard;
    r->value_ = w.cardData;
    r->mask_ = w.actionMask;
    r->currentUser_ = w.currentUser;
    r->extraFlags_ = w.extraFlags;
    r->needGangCi_ = w.needGangCi;
    return r;
}

BQT_GameOperateNotify* BQT_GameOperateNotify::createWithNoAutoRelease() {
    // The member initialisers supply the cleared state; the caller then fills the prompt through
    // its setters.
    return new BQT_GameOperateNotify;
}

BQT_GameOperateNotify* BQT_GameOperateNotify::createWithNoAutoRelease(const room::wire::OperateNotify& w) {
    // The self-provide flag and the gang fields are not on the wire, so they keep their defaults
    // until the table sets them.
    auto* r = new BQT_GameOperateNotify;
    r->mask_ = w.actionMask;
    r->card_ = w.actionCard;
    r->extraFlags_ = w.extraFlags;
    r->needGangCi_ = w.needGangCi;
    return r;
}

BQT_GameOperateResult* BQT_GameOperateResult::createWithNoAutoRelease(const room::wire::OperateResult& w) {
    auto* r = new BQT_GameOperateResult;
    r->user_ = w.operateUser;
    r->provider_ = w.provideUser;
    r->operateCode_ = w.operateCode;
    r->operateCard_ = w.operateCard;
    return r;
}

BQT_GameEndInfo* BQT_GameEndInfo::createWithNoAutoRelease(const room::wire::GameEnd& w) {
    auto* r = new BQT_GameEndInfo;
    // The whole struct is copied, and the array getters return references into this copy, so they
    // are valid only while the record lives.
    r->w_ = w;
    return r;
}

BQT_GameUserChat* BQT_GameUserChat::createWithNoAutoRelease(const room::wire::UserChat& w) {
    auto* r = new BQT_GameUserChat;
    r->chairId_ = w.chairId;
    r->voiceLanguage_ = w.voiceLanguage;
    r->phraseId_ = w.phraseId;
    // Extracted once into an owned string, so the record does not depend on the wire struct
    // afterwards.
    r->text_ = room::wire::getText(w.text);
    return r;
}
