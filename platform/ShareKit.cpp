/*
 * Plays the part of a sharing service by writing each request to a record file and answering
 * through the callback with a preset state.
 */
#include "platform/ShareKit.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "platform/RecordFile.h"

namespace platform {

void FileShareKit::registerApp(const std::string& appKey, const std::map<std::string, Fields>& platforms) {
    // An empty key is recorded as "", so the record shows that none was given.
    eng::ValueMap rec{{"op", "registerApp"}, {"appKey", appKey.empty() ? "" : kRedacted}};
    eng::ValueMap plats;
    for (const auto& [num, fields] : platforms) {
        eng::ValueMap f;
        // Application ids are shown; secrets and keys only as given or not.
        for (const auto& [k, v] : fields) f[k] = (k == "app_id") ? eng::Value(v) : eng::Value(kRedacted);
        plats[num] = eng::Value(std::move(f));
    }
    rec["platforms"] = eng::Value(std::move(plats));
    appendRecord(kRecordFile, rec);
}

void FileShareKit::shareContent(int platform, const Fields& content, Callback callback) {
    eng::ValueMap c;
    for (const auto& [k, v] : content) c[k] = v;
    appendRecord(kRecordFile,
                 {{"op", "share"}, {"platform", platform}, {"content", eng::Value(std::move(c))}});
    // Codes count from 1 and advance even when no callback is given.
    const int code = ++requests_;
    // Copied now, so a later setNextState() doesn't change an answer already queued.
    const int state = nextState_;
    if (!callback) return;
    // Without a director there is no main-thread queue, and the callback is not called.
    if (eng::Director* d = eng::Director::peekInstance()) {
        d->getScheduler()->performFunctionInMainThread(
            [callback, code, state, platform] { callback(code, state, platform, Fields{}); });
    }
}

}  // namespace platform
