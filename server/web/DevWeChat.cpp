/*
 * Makes and reads signed sign-in codes that carry a WeChat profile: a prefix, the profile as
 * base64url JSON, a dot and an HMAC. makeDevCode() builds one; readDevCode() checks the signature,
 * unpacks the profile and tests its fields and age, stopping at the first fault with the reason in
 * why. Both need the same key.
 */
#include "server/web/DevWeChat.h"

#include <rapidjson/document.h>

#include "server/web/Crypto.h"
#include "server/web/Json.h"
#include "server/web/Params.h"
#include "server/web/SoapEnvelope.h"

namespace server::web {

namespace {

// A code may come from a clock a little ahead of ours.
constexpr std::int64_t kClockSkewSeconds = 60;

bool identity(const std::string& s) {
    return params::token(s, 64, "_-");
}

}  // namespace

// An empty union id or avatar is left out, and readDevCode() takes a missing one as empty. The
// member names must stay the same in both functions.
std::string makeDevCode(const store::WeChatProfile& p, std::int64_t issuedAt, const std::string& nonce,
                        const std::string& key) {
    JsonWriter j;
    j.beginObject().field("openid", p.openId);
    if (!p.unionId.empty()) j.field("unionid", p.unionId);
    j.field("nickname", p.nickname).field("sex", static_cast<int>(p.gender));
    if (!p.avatarUrl.empty()) j.field("headimgurl", p.avatarUrl);
    j.field("iat", issuedAt).field("nonce", nonce).endObject();
    // The prefix is signed along with the payload, so readDevCode() must cut its signed part from
    // the very start of the code.
    const std::string signedPart = kDevCodePrefix + base64Url(j.text());
    return signedPart + "." + hmacSha256Hex(key, signedPart);
}

bool readDevCode(const std::string& code, const std::string& key, std::int64_t now, std::int64_t maxAge,
                 DevCode* out, std::string* why) {
    const std::string prefix = kDevCodePrefix;
    if (code.size() > kMaxDevCodeBytes || code.compare(0, prefix.size(), prefix) != 0) {
        *why = "not a development code";
        return false;
    }
    // Neither base64url nor the hex signature contains a dot, so the last one divides them. A
    // position inside the prefix means that no dot follows the payload.
    const auto dot = code.rfind('.');
    if (dot == std::string::npos || dot < prefix.size()) {
        *why = "no signature";
        return false;
    }
    const std::string signedPart = code.substr(0, dot);
    const std::string signature = code.substr(dot + 1);
    // Comes before decoding and parsing, so a payload whose signature doesn't match never reaches
    // the JSON reader.
    if (!sameSecret(signature, hmacSha256Hex(key, signedPart))) {
        *why = "bad signature";
        return false;
    }
    std::string payload;
    if (!fromBase64Url(std::string_view(signedPart).substr(prefix.size()), &payload) ||
        !soap::isUtf8(payload)) {
        *why = "payload is not base64url UTF-8";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(payload.data(), payload.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        *why = "payload is not a JSON object";
        return false;
    }
    // False for a member that isn't a string or a required one that is missing; a missing optional
    // one leaves *to untouched.
    auto text = [&](const char* name, std::string* to, bool required) {
        auto it = doc.FindMember(name);
        if (it == doc.MemberEnd()) return !required;
        if (!it->value.IsString()) return false;
        to->assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    };
    // Gathered here and moved to *out at the end, so a refused code leaves the caller's DevCode as
    // it was.
    DevCode c;
    std::string sex;
    if (!text("openid", &c.profile.openId, true) || !identity(c.profile.openId)) {
        *why = "bad openid";
        return false;
    }
    if (!text("unionid", &c.profile.unionId, false) ||
        (!c.profile.unionId.empty() && !identity(c.profile.unionId))) {
        *why = "bad unionid";
        return false;
    }
    if (!text("nickname", &c.profile.nickname, true) || c.profile.nickname.empty() ||
        !params::plainText(c.profile.nickname, 64)) {
        *why = "bad nickname";
        return false;
    }
    if (!text("headimgurl", &c.profile.avatarUrl, false) || !params::plainText(c.profile.avatarUrl, 256) ||
        (!c.profile.avatarUrl.empty() && c.profile.avatarUrl.rfind("http://", 0) != 0 &&
         c.profile.avatarUrl.rfind("https://", 0) != 0)) {
        *why = "bad headimgurl";
        return false;
    }
    if (!text("nonce", &c.nonce, true) || c.nonce.size() < 8 || !identity(c.nonce)) {
        *why = "bad nonce";
        return false;
    }
    c.profile.gender = 1;
    if (auto it = doc.FindMember("sex"); it != doc.MemberEnd()) {
        if (!it->value.IsInt() || (it->value.GetInt() != 1 && it->value.GetInt() != 2)) {
            *why = "bad sex";
            return false;
        }
        c.profile.gender = static_cast<std::uint8_t>(it->value.GetInt());
    }
    auto iat = doc.FindMember("iat");
    if (iat == doc.MemberEnd() || !iat->value.IsInt64()) {
        *why = "bad iat";
        return false;
    }
    c.issuedAt = iat->value.GetInt64();
    // With now at 1000, a code issued at 1060 passes and one issued at 1061 is refused.
    if (c.issuedAt > now + kClockSkewSeconds) {
        *why = "made in the future";
        return false;
    }
    // With now at 1000 and maxAge 300, a code issued at 700 still passes and one issued at 699 has
    // expired.
    if (now - c.issuedAt > maxAge) {
        *why = "expired";
        return false;
    }
    *out = std::move(c);
    return true;
}

}  // namespace server::web
