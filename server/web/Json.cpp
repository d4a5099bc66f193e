/*
 * Builds the short status answer through JsonWriter and turns epoch seconds into date or clock
 * text, both through one shared formatter.
 */
#include "server/web/Json.h"

#include <ctime>

namespace server::web {

std::string retcodeAnswer(int code, const std::string& message) {
    JsonWriter j;
    j.beginObject().field("Retcode", code).field("Messagee", message).endObject();
    return j.text();
}

namespace {
std::string formatted(std::int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // localtime_r fills our own tm, so threads do not share a result; the zone is the server's.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}
}  // namespace

std::string dateText(std::int64_t seconds) {
    return formatted(seconds, "%Y-%m-%d");
}
std::string timeText(std::int64_t seconds) {
    return formatted(seconds, "%H:%M");
}

}  // namespace server::web
