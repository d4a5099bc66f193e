// Chat and voice messages at the table: the chat records of the room server, the chat panel and
// the bubbles, push-to-talk and the voice kit's reports.

#include "app/sound/PlaySound.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/Widget.h"
#include "room/records/BQT_GameRecords.h"
#include "room/wire/ChatRules.h"
#include "session/BQT_AppData.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_NetwrokProcessCenterUtil.h"
#include "table/BQT_NetwrokProcessCenterVoice.h"
#include "table/TableChatBubbles.h"
#include "table/TableChatPanel.h"
#include "table/TablePushToTalk.h"
#include "table/TableVoiceMessages.h"
#include "voice/YVTool.h"

namespace w = room::wire;

namespace {
// Quick phrase i (0..8) is spoken as sound id 27 + i.
constexpr int kFirstPhraseSound = 27;
}  // namespace

// Called by loadDeskView once the desk nodes are bound, and before bindChatWidgets, whose listener
// uses pushToTalk_ without a null test. The panel sends phrase and emoji codes and typed text
// through requests_, so requests_ must exist by the time a player sends something.
void BQT_NetwrokProcessCenter::buildChat() {
    bubbles_ = std::make_unique<TableChatBubbles>(desk_);
    TableChatPanel::Sender send;
    send.code = [this](uint8_t code) { requests_->sendChatMessage(code); };
    send.text = [this](const std::string& text) { requests_->sendChat(text); };
    chatPanel_ = std::make_unique<TableChatPanel>(desk_, std::move(send));
    chatPanel_->build();
    // The recording query tests pushToTalk_ because that object is made only a few lines further
    // down; until then the answer is "not recording".
    voiceMessages_ = std::make_unique<TableVoiceMessages>(
        [this](const std::string& address) { requests_->OnSendVoiceChat(address); },
        [this] { return pushToTalk_ && pushToTalk_->isRecording(); });
    voiceMessages_->setOwnChair(ownChair_);
    // The callback uses voiceMessages_ without a test, so voiceMessages_ has to be created first.
    // It is told only of recordings that end without being sent.
    pushToTalk_ = std::make_unique<TablePushToTalk>([this](bool sending) {
        if (!sending) voiceMessages_->onRecordingDropped();
    });
    // Has to stay last, as initAudio dereferences pushToTalk_. Outside private rooms the audio is
    // not set up here.
    if (isPrivateRoom()) initAudio();
}

void BQT_NetwrokProcessCenter::initAudio() {
    pushToTalk_->initAudio(this, desk_.yuYinButton);
}

void BQT_NetwrokProcessCenter::bindChatWidgets() {
    eng::ui::Widget* talk = desk_.yuYinButton;
    if (!talk) return;
    talk->setTouchEnabled(true);
    // Each touch phase is handed on, not just a finished click, because push-to-talk has to see
    // both the press and the release.
    talk->addTouchEventListener([this, talk](eng::Ref*, eng::ui::Widget::TouchEventType t) {
        pushToTalk_->onClickMicrophone(talk, t);
    });
}

// --- Chat records ---

void BQT_NetwrokProcessCenter::userChatMessage(eng::EventCustom* event) {
    auto* chat = BQT_recordOf<BQT_GameUserChat>(event);
    if (!chat) return;
    const uint8_t code = chat->getPhraseId();
    // The order of the tests matters: free text has its own code, every other code from
    // CHAT_PHRASE_BASE up is a quick phrase, and only lower codes are tried as emoji. A code that
    // fits none of them is dropped without a message.
    if (code == w::CHAT_FREE_TEXT)
        displayUserChat(chat->getChairId(), chat->getText());
    else if (code >= w::CHAT_PHRASE_BASE)
        displayUserSayQuyu(chat->getChairId(), code);
    else if (w::isEmojiCode(code) && bubbles_)
        bubbles_->showEmoji(convertUserChirdId(chat->getChairId()), code);
}

void BQT_NetwrokProcessCenter::displayUserChat(uint16_t chair, const std::string& text) {
    if (bubbles_) bubbles_->showText(convertUserChirdId(chair), text);
}

void BQT_NetwrokProcessCenter::displayUserSayQuyu(uint16_t chair, uint8_t code) {
    // Phrase codes start one above the base: CHAT_PHRASE_BASE + 1 is phrase 0 and CHAT_PHRASE_BASE
    // + 3 is phrase 2, spoken as sound 29. The base itself gives -1 and is ignored.
    const int i = int(code) - (w::CHAT_PHRASE_BASE + 1);
    if (i < 0 || i >= w::CHAT_PHRASE_COUNT || !bubbles_) return;
    // Every player hears and reads a phrase in his own voice language, in the sender's gender.
    const int language = BQT_AppData::getInstance()->getSiteID() == 1 ? 1 : 0;
    const int gender = genderOfChair(chair);
    const std::string file =
        getVoiceFile(getGameSoundName(kFirstPhraseSound + i, gender, language == 1), gender, language);
    // Without a sound file the phrase is still shown in the bubble.
    if (!file.empty()) playGameEffect(file, false);
    // i is checked against CHAT_PHRASE_COUNT, not the size of this list, so the list of each
    // language must hold at least that many phrases.
    const std::vector<std::string> phrases = BQT_AppData::chatPhrases(language);
    bubbles_->showText(convertUserChirdId(chair), phrases[size_t(i)]);
}

void BQT_NetwrokProcessCenter::displayUserSpeaking(int chair, bool speaking) {
    // Checked while chair is still an int, since -1 would turn into 65535 when narrowed to
    // uint16_t.
    if (chair < 0 || chair >= kSeats) return;
    if (bubbles_) bubbles_->showHorn(convertUserChirdId(uint16_t(chair)), speaking);
    if (voiceMessages_) voiceMessages_->duck(speaking);
}

void BQT_NetwrokProcessCenter::onUserVoiceChat(uint16_t chair, const std::string& address) {
    if (!voiceMessages_) return;
    // Read afresh for each message. A message that arrives while voice is off is still passed on,
    // with enabled false, so the decision about it lies with voiceMessages_.
    const bool enabled = voiceEnabled_ && YVSDK::YVTool::getInstance()->isLoginSuccess();
    voiceMessages_->onUserVoiceChat(chair, address, enabled);
}

// --- Voice kit reports ---

void BQT_NetwrokProcessCenter::onRecordVoiceListern(YVSDK::RecordVoiceNotify* r) {
    // As in the handlers below, a null report, or one that comes before buildChat has made its
    // receiver, is ignored.
    if (r && pushToTalk_) pushToTalk_->onLevel(r->volume);
}

void BQT_NetwrokProcessCenter::onStopRecordListern(YVSDK::RecordStopNotify* r) {
    if (r && voiceMessages_) voiceMessages_->onStopRecord(*r);
}

void BQT_NetwrokProcessCenter::onUpLoadFileListern(YVSDK::UpLoadFileRespond* r) {
    if (r && voiceMessages_) voiceMessages_->onUpLoadFile(*r);
}

void BQT_NetwrokProcessCenter::onDownloadVoiceListern(YVSDK::DownloadVoiceRespond* r) {
    if (r && voiceMessages_) voiceMessages_->onDownloadVoice(*r);
}

void BQT_NetwrokProcessCenter::onFinishPlayListern(YVSDK::StartPlayVoiceRespond* r) {
    if (r && voiceMessages_) voiceMessages_->onFinishPlay(*r);
}

void BQT_NetwrokProcessCenter::onReConnectListern(YVSDK::ReconnectionNotify*) {
    ENG_LOG("voice: reconnected");
}

void BQT_NetwrokProcessCenter::onFlowListern(YVSDK::YunvaflowRespond* r) {
    if (r) ENG_LOG("voice: %lu bytes up, %lu down", r->upBytes, r->downBytes);
}
