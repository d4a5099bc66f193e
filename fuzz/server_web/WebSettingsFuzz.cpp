/*
 * Writes the input to a scratch web.conf, runs the real loader on it and compares the outcome with
 * limits repeated here. The path is made once per process and shared by later calls, so each call
 * overwrites the previous file and calls must not overlap. A broken rule ends in abort(), which
 * libFuzzer records as a crash, so the return value carries no verdict.
 */
#include "fuzz/server_web/WebSettingsFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "server/web/WebLog.h"
#include "server/web/WebSettings.h"

namespace server::web {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "web settings fuzz: %s\n", what);
    std::abort();
}

const std::string& settingsPath() {
    static const std::string path = [] {
        char shm[] = "/dev/shm/mj-websettings-XXXXXX";
        char tmp[] = "/tmp/mj-websettings-XXXXXX";
        char* tmpl = access("/dev/shm", W_OK) == 0 ? shm : tmp;
        const char* dir = mkdtemp(tmpl);
        // Static because the exit handler captures nothing and still needs the name; it is
        // constructed before the handler is registered, so it is destroyed only after the handler
        // has run.
        static std::string made = dir ? dir : "/tmp";
        std::atexit([] {
            std::remove((made + "/web.conf").c_str());
            rmdir(made.c_str());
        });
        return made + "/web.conf";
    }();
    return path;
}

template <typename T>
void within(T v, long long min, long long max, const char* what) {
    if (static_cast<long long>(v) < min || static_cast<long long>(v) > max) fail(what);
}

}  // namespace

int webSettingsFuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string& path = settingsPath();
    // The temporary stream is flushed and closed at the end of this statement, before loadSettings
    // opens the file; trunc drops the tail of a longer earlier input.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    WebSettings s;
    std::string error;
    if (!loadSettings(path, &s, &error)) {
        if (error.empty()) fail("a file refused without a reason");
        return 0;
    }
    if (s.headerUser.empty() || s.headerPassword.empty() || s.wechatDevKey.empty() || s.paymentKey.empty())
        fail("an empty credential or key accepted");
    within(s.wechatCodeMaxAgeSeconds, 1, 86400, "wechat_code_max_age out of range");
    within(s.loginSecretSeconds, 60, 365LL * 86400, "login_secret_seconds out of range");
    within(s.startCards, 0, 100000, "start_cards out of range");
    within(s.historyLimit, 1, 1000, "history_limit out of range");
    within(s.maxSoapBytes, 1024, 16 << 20, "max_soap_bytes out of range");
    within(s.maxAvatarBytes, 1024, 16 << 20, "max_avatar_bytes out of range");
    within(s.maxVoiceBytes, 1024, 64 << 20, "max_voice_bytes out of range");
    within(s.voiceKeepSeconds, 60, 365LL * 86400, "voice_keep_seconds out of range");
    within(s.threads, 1, 256, "threads out of range");
    within(s.storeConnections, 1, 256, "store_connections out of range");
    within(s.busyTimeoutMs, 0, 600000, "busy_timeout_ms out of range");
    LogLevel level;
    // Neither the result nor level is looked at: this call can only fail by crashing or through a
    // sanitizer.
    net::server::parseServerLogLevel(std::string_view(reinterpret_cast<const char*>(data), size), &level);
    return 0;
}

}  // namespace server::web
