/*
 * Fills a WebSettings from a text file of "key = value" lines. Each line loses its comment, is
 * trimmed and split, and its key then picks the member to write; numeric values pass a range check
 * first. Reading stops at the first bad line, with the members set by earlier lines left changed,
 * so the struct is only meant for use after true. Keys the file doesn't mention keep the value the
 * caller's struct came with.
 */
#include "server/web/WebSettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace server::web {

namespace {

// Also drops '\r', so a file with CRLF line ends reads like one with LF. Text of blanks alone
// gives an empty string.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Accepts the text only if all of it is one decimal number within min..max, both included; *out is
// written on success only. "12x" fails because parsing stops at the 'x'.
bool number(const std::string& text, long long min, long long max, long long* out) {
    // For empty text strtoll gives 0 with end at the terminator, which would pass as a real zero.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an old error would fail a
    // good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

bool loadSettings(const std::string& path, WebSettings* s, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const auto hash = line.find('#');
        // The cut comes before the split, so no value can contain '#': "host = a#b" sets "a".
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        const auto eq = line.find('=');
        const std::string where = path + ":" + std::to_string(lineNo);
        if (eq == std::string::npos) {
            *error = where + ": expected key = value";
            return false;
        }
        const std::string key = trim(line.substr(0, eq));
        // Only the first '=' separates, so "payment_key = ab=cd" gives the value "ab=cd".
        const std::string value = trim(line.substr(eq + 1));
        long long n = 0;
        bool ok = true;
        // On a bad number n stays 0 and that 0 is still assigned; the ok test after the chain then
        // turns it into an error. "port = 70000" sets port to 0 and ends with "bad value for
        // port".
        auto num = [&](long long min, long long max) {
            ok = number(value, min, max, &n);
            return n;
        };
        // Each numeric range fits its member's type, so the casts lose nothing; keep that when
        // widening a limit.
        if (key == "host")
            s->host = value;
        else if (key == "port")
            s->port = static_cast<std::uint16_t>(num(0, 65535));
        else if (key == "store")
            s->storePath = value;
        else if (key == "files")
            s->fileDir = value;
        else if (key == "soap_namespace")
            s->soapNamespace = value;
        else if (key == "header_user")
            s->headerUser = value;
        else if (key == "header_password")
            s->headerPassword = value;
        else if (key == "wechat_dev_key")
            s->wechatDevKey = value;
        else if (key == "wechat_code_max_age")
            s->wechatCodeMaxAgeSeconds = num(1, 86400);
        else if (key == "payment_key")
            s->paymentKey = value;
        else if (key == "login_secret_seconds")
            s->loginSecretSeconds = num(60, 365LL * 86400);
        else if (key == "start_cards")
            s->startCards = static_cast<int>(num(0, 100000));
        else if (key == "history_limit")
            s->historyLimit = static_cast<int>(num(1, 1000));
        else if (key == "max_soap_bytes")
            s->maxSoapBytes = static_cast<std::size_t>(num(1024, 16 << 20));
        else if (key == "max_avatar_bytes")
            s->maxAvatarBytes = static_cast<std::size_t>(num(1024, 16 << 20));
        else if (key == "max_voice_bytes")
            s->maxVoiceBytes = static_cast<std::size_t>(num(1024, 64 << 20));
        else if (key == "max_voice_store_bytes")
            s->maxVoiceStoreBytes = static_cast<std::uint64_t>(num(1024, 1LL << 40));
        else if (key == "voice_keep_seconds")
            s->voiceKeepSeconds = num(60, 365LL * 86400);
        else if (key == "threads")
            s->threads = static_cast<int>(num(1, 256));
        else if (key == "store_connections")
            s->storeConnections = static_cast<int>(num(1, 256));
        else if (key == "busy_timeout_ms")
            s->busyTimeoutMs = static_cast<int>(num(0, 600000));
        else {
            *error = where + ": unknown setting " + key;
            return false;
        }
        if (!ok) {
            *error = where + ": bad value for " + key;
            return false;
        }
    }
    // Runs once after the last line because it judges the final values, defaults included: a line
    // "payment_key =" is accepted by the loop and refused here.
    if (s->headerUser.empty() || s->headerPassword.empty() || s->wechatDevKey.empty() ||
        s->paymentKey.empty()) {
        *error = path + ": credentials and keys must not be empty";
        return false;
    }
    return true;
}

}  // namespace server::web
