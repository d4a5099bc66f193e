/*
 * Holds the one installed kit and carries its reports from a locked queue to the registered
 * listeners. postReport may run on any thread; dispatchMsg takes the whole queue under the lock
 * and then delivers without it, so listeners can post again without deadlock. Listeners may also
 * be added or removed during delivery, which is why removal then only empties a slot until the
 * outermost dispatch ends.
 */
#include "voice/YVTool.h"

#include <algorithm>

#include "voice/StandInVoiceKit.h"

namespace YVSDK {

namespace {
std::unique_ptr<YVTool> g_kit;

template <class L, class R>
void call(YVListern* l, void (L::*fn)(R*), R& report) {
    // dynamic_cast looks for the interface on the listener's full object, and one that does not
    // implement L is passed over. The virtual base rules out static_cast.
    if (auto* target = dynamic_cast<L*>(l)) (target->*fn)(&report);
}
}  // namespace

YVTool* YVTool::getInstance() {
    // Also runs after destroyInstance, or setInstance with null, giving a new kit without the
    // earlier registrations.
    if (!g_kit) g_kit = std::make_unique<StandInVoiceKit>();
    return g_kit.get();
}

void YVTool::setInstance(std::unique_ptr<YVTool> kit) {
    // Destroys the previous kit together with its listener list; registrations do not carry over.
    g_kit = std::move(kit);
}

void YVTool::destroyInstance() {
    g_kit.reset();
}

void YVTool::addListern(YVListern* l) {
    if (!l || std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) return;
    listeners_.push_back(l);
}

void YVTool::delListern(YVListern* l) {
    auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    // While delivering, keep the slots in place; they are compacted afterwards.
    if (dispatching_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

size_t YVTool::listernCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](auto* l) { return l; }));
}

size_t YVTool::pendingReports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_.size();
}

void YVTool::postReport(Report r) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(std::move(r));
}

void YVTool::clearReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Does not reach a batch that dispatchMsg has already taken.
    reports_.clear();
}

void YVTool::dispatchMsg(float) {
    // Reports posted while delivering wait for the next call, so a listener that triggers a new
    // report cannot keep this loop turning.
    std::deque<Report> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(reports_);
    }
    // A count and not a flag, since a listener may call dispatchMsg itself; the inner call must
    // not compact the list that the outer loop is indexing.
    ++dispatching_;
    for (auto& r : batch) deliver(r);
    --dispatching_;
    if (!dispatching_)
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

void YVTool::deliver(Report& report) {
    // Indexing with a fresh size check each turn survives growth of the vector; a listener added
    // during delivery also gets the report in progress.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        YVListern* l = listeners_[i];
        if (!l) continue;
        std::visit(
            [l](auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, LoginResponse>)
                    call(l, &YVLoginListern::onLoginListern, r);
                else if constexpr (std::is_same_v<T, RecordVoiceNotify>)
                    call(l, &YVRecordVoiceListern::onRecordVoiceListern, r);
                else if constexpr (std::is_same_v<T, RecordStopNotify>)
                    call(l, &YVStopRecordListern::onStopRecordListern, r);
                else if constexpr (std::is_same_v<T, UpLoadFileRespond>)
                    call(l, &YVUpLoadFileListern::onUpLoadFileListern, r);
                else if constexpr (std::is_same_v<T, DownloadVoiceRespond>)
                    call(l, &YVDownloadVoiceListern::onDownloadVoiceListern, r);
                else if constexpr (std::is_same_v<T, StartPlayVoiceRespond>)
                    call(l, &YVFinishPlayListern::onFinishPlayListern, r);
                else if constexpr (std::is_same_v<T, ReconnectionNotify>)
                    call(l, &YVReConnectListern::onReConnectListern, r);
                else if constexpr (std::is_same_v<T, YunvaflowRespond>)
                    call(l, &YVFlowListern::onFlowListern, r);
                else if constexpr (std::is_same_v<T, SpeechStopRespond>)
                    call(l, &YVFinishSpeechListern::onFinishSpeechListern, r);
                else
                    call(l, &YVDownLoadFileListern::onDownLoadFileListern, r);
            },
            report);
    }
}

}  // namespace YVSDK
