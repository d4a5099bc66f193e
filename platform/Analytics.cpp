/*
 * Turns calls to the analytics kit into records of one file, each tagged by an "op" key that tells
 * which call it was. The methods share nothing but that file and ask for no order among
 * themselves. The periodic callback is the exception: it writes nothing and only raises a counter.
 */
#include "platform/Analytics.h"

#include "platform/RecordFile.h"

namespace platform {

namespace {
constexpr const char* kFile = FileAnalytics::kRecordFile;
}

void FileAnalytics::setSeesionAdapt(bool on) {
    appendRecord(kFile, {{"op", "setSeesionAdapt"}, {"on", on}});
}

void FileAnalytics::startWithAppkey(const std::string& appKey, const std::string& channel) {
    // An empty key is recorded as empty and a given one as the redaction mark, so the record still
    // shows whether there was a key.
    appendRecord(
        kFile,
        {{"op", "startWithAppkey"}, {"appKey", appKey.empty() ? "" : kRedacted}, {"channel", channel}});
}

void FileAnalytics::updateOnlineConfig() {
    appendRecord(kFile, {{"op", "updateOnlineConfig"}});
}

void FileAnalytics::periodic(float) {
    ++periodic_;
}

void FileAnalytics::applicationDidEnterBackground() {
    appendRecord(kFile, {{"op", "background"}});
}

void FileAnalytics::applicationWillEnterForeground() {
    appendRecord(kFile, {{"op", "foreground"}});
}

void FileAnalytics::event(const std::string& name) {
    appendRecord(kFile, {{"op", "event"}, {"name", name}});
}

void FileAnalytics::pay(double cash, int source, double coin) {
    appendRecord(kFile, {{"op", "pay"}, {"cash", cash}, {"source", source}, {"coin", coin}});
}

void FileAnalytics::setUserLevel(const std::string& level) {
    appendRecord(kFile, {{"op", "setUserLevel"}, {"level", level}});
}

void FileAnalytics::end() {
    appendRecord(kFile, {{"op", "end"}});
}

}  // namespace platform
