#pragma once
// The web service's settings. The defaults are the development values every piece of this
// project agrees on (shared/CONSTANTS.md); a deployment changes them in a settings file
// (loadSettings), never in the code. The credentials and keys among them are never logged.

#include <cstdint>
#include <functional>
#include <string>

namespace server::web {

struct WebSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7680;  // 0 picks a free port
    std::string storePath;
    // Avatars and voice messages live under this folder; empty: "<storePath>.files".
    std::string fileDir;

    // SOAP: the service namespace and the header credentials every client sends.
    std::string soapNamespace = "http://tempuri.org/";
    std::string headerUser = "mjcoreuser";
    std::string headerPassword = "LocalDevPass!42";

    // The key of development WeChat authorisation codes (README.md), shared with the desktop
    // host; by default the WeChat application secret of the development settings.
    std::string wechatDevKey = "0123456789abcdef0123456789abcdef";
    std::int64_t wechatCodeMaxAgeSeconds = 300;
    // The key that signs payment confirmations from the payment stand-in (README.md).
    std::string paymentKey = "0123456789abcdef0123456789abcdef";

    std::int64_t loginSecretSeconds = 7 * 24 * 3600;
    int startCards = 10;    // room cards of a new WeChat user
    int historyLimit = 30;  // matches in the match list

    // Limits.
    std::size_t maxSoapBytes = 64 * 1024;
    std::size_t maxAvatarBytes = 256 * 1024;
    std::size_t maxVoiceBytes = 512 * 1024;
    std::uint64_t maxVoiceStoreBytes = 256ull * 1024 * 1024;
    std::int64_t voiceKeepSeconds = 7 * 24 * 3600;

    // Threads that answer requests (a kept-alive connection holds its thread between its
    // requests, so there should be more threads than clients at once), and the store
    // connections they share.
    int threads = 64;
    int storeConnections = 32;
    int busyTimeoutMs = 5000;
    // A registered SQLite VFS for the store connections (tests inject faults); empty: the default.
    std::string storeVfs;

    // Seconds since the epoch (tests move it by hand); null: the system clock.
    std::function<std::int64_t()> now;
};

// Reads "key = value" lines (# starts a comment) into `settings`; false with *error naming the
// line for an unknown key or a bad value. Keys: host, port, store, files,
// soap_namespace, header_user, header_password, wechat_dev_key, wechat_code_max_age,
// payment_key, login_secret_seconds, start_cards, history_limit, max_soap_bytes,
// max_avatar_bytes, max_voice_bytes, max_voice_store_bytes, voice_keep_seconds, threads,
// store_connections, busy_timeout_ms.
bool loadSettings(const std::string& path, WebSettings* settings, std::string* error);

}  // namespace server::web
