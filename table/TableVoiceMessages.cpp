/*
 * Moves voice messages between the kit, the room server and the table. A finished recording is
 * uploaded and played to its speaker, and the upload report hands the address to send_. Incoming
 * messages play at once or wait in pending_, which moves on when a playback finishes, a recording
 * is dropped or the speaker's own playback cannot start. The chair travels through the kit as
 * text, and the reports are matched to a player by it alone.
 */
#include "table/TableVoiceMessages.h"

#include <charconv>

#include "engine/AudioEngine.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "room/wire/ChatRules.h"
#include "table/BQT_NetwrokProcessCenterVoice.h"
#include "voice/YVTool.h"

namespace {

void postWithChair(const char* name, int chair) {
    eng::Dictionary* holder = eng::Dictionary::create();
    holder->set(BQT_TableVoice::kChairKey, eng::Value(chair));
    eng::NotificationCenter::getInstance()->postNotification(name, holder);
}

}  // namespace

// The whole text must be a number from 0 to 3: "2" gives 2, while "", "2x", "4" and a number too
// large for int give -1.
int TableVoiceMessages::chairOf(const std::string& ext) {
    int chair = -1;
    const char* end = ext.data() + ext.size();
    const auto [p, ec] = std::from_chars(ext.data(), end, chair);
    return ec == std::errc() && p == end && chair >= 0 && chair < 4 ? chair : -1;
}

// Unusable messages are discarded, not queued. A message also waits when the kit is idle but
// others are pending, which keeps the order of arrival.
void TableVoiceMessages::onUserVoiceChat(uint16_t chair, const std::string& address, bool enabled) {
    if (!enabled || chair == ownChair_ || chair >= 4 || address.empty()) return;
    const Pending p{chair, address};
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    if (!kit->isPlaying() && pending_.empty() && !(recording_ && recording_()))
        play(p);
    else
        pending_.push_back(p);
}

void TableVoiceMessages::play(const Pending& p) {
    if (!YVSDK::YVTool::getInstance()->playRecord(p.address, "", std::to_string(p.chair)))
        ENG_LOGW("voice: message of chair %u cannot be played", unsigned(p.chair));
}

void TableVoiceMessages::playNextIfIdle() {
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    // A message that cannot even start must not hold up the ones behind it.
    while (!pending_.empty() && !kit->isPlaying() && !(recording_ && recording_())) {
        const Pending next = pending_.front();
        // Removed before it is played, so a message that fails to start is not tried again.
        pending_.pop_front();
        play(next);
    }
}

void TableVoiceMessages::onStopRecord(const YVSDK::RecordStopNotify& r) {
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    if (kit->isRecordCancelled()) {
        playNextIfIdle();
        return;
    }
    kit->upLoadFile(r.strfilepath, "");
    // The speaker's own message takes the place of one that is playing; the waiting ones follow
    // from onFinishPlay().
    kit->stopPlay();
    // The speaker hears his own message once, from the file he recorded.
    if (!kit->playRecord("", r.strfilepath, std::to_string(ownChair_))) playNextIfIdle();
}

void TableVoiceMessages::onUpLoadFile(const YVSDK::UpLoadFileRespond& r) {
    if (r.result != 0 || r.percent != 100) {
        ENG_LOG("voice: upload failed (%d, %d%%): %s", r.result, r.percent, r.msg.c_str());
        return;
    }
    // A longer address would arrive cut, and nobody could fetch it.
    if (r.fileurl.empty() || r.fileurl.size() > room::wire::VOICE_ADDRESS_MAX_BYTES) {
        ENG_LOGW("voice: the uploaded file's address does not fit the message (%zu bytes)", r.fileurl.size());
        return;
    }
    if (send_) send_(r.fileurl);
}

void TableVoiceMessages::onDownloadVoice(const YVSDK::DownloadVoiceRespond& r) {
    if (r.result != 0) {
        ENG_LOG("voice: message %s not fetched: %s", r.ext.c_str(), r.msg.c_str());
        return;  // its end is reported next
    }
    const int chair = chairOf(r.ext);
    // Without a valid chair there is neither a player to announce nor a reason to duck.
    if (chair < 0) return;
    if (chair == ownChair_)
        duck(true);
    else
        postWithChair(BQT_TableVoice::kBeginPlay, chair);
}

void TableVoiceMessages::onFinishPlay(const YVSDK::StartPlayVoiceRespond& r) {
    const int chair = chairOf(r.ext);
    if (chair == ownChair_)
        duck(false);
    else if (chair >= 0)
        postWithChair(BQT_TableVoice::kFinishPlay, chair);
    // Runs even when the report names no chair; otherwise the waiting messages would be stuck
    // behind it.
    playNextIfIdle();
}

// Repeated calls in one direction do nothing, so each beginDucking() is paired with one
// endDucking().
void TableVoiceMessages::duck(bool down) {
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    if (down && !duckHold_) {
        duckHold_ = audio->beginDucking(kDuckLevel);
    } else if (!down && duckHold_) {
        audio->endDucking(duckHold_);
        duckHold_ = 0;
    }
}

void TableVoiceMessages::shutdown() {
    // Emptied before the stop, so that a finish report finds no message to start.
    pending_.clear();
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    if (kit->isPlaying()) kit->stopPlay();
    duck(false);
}
