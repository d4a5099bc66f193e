// What the operations share: the failure answers, signing in, kinds and invitation codes.

#include <cstdio>

#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Params.h"
#include "server/web/Texts.h"
#include "server/web/WebLog.h"

namespace server::web::ops {

// The store's own error text goes to the log only; the client gets the general try-again text
// under the Retcode the operation passes in.
std::string storeFailed(const char* method, const std::string& error, int retcode) {
    WEB_WARN("%s: the store failed: %s", method, error.c_str());
    return retcodeAnswer(retcode, text::kTryAgain);
}

std::string refused(const char* message) {
    return retcodeAnswer(0, message);
}

std::string badParameter(const char* method, const char* name) {
    WEB_INFO("%s: parameter %s refused", method, name);
    return retcodeAnswer(0, std::string(text::kBadParameter) + "：" + name);
}

// Returns nullopt when the sign-in succeeds and *user is filled. Otherwise the value is the
// finished answer, which the operation returns unchanged, leaving *user untouched.
std::optional<std::string> signIn(CallContext& call, const char* method, const std::string& idText,
                                  const std::string& password, store::UserRecord* user, int errorRetcode) {
    std::uint32_t id = 0;
    if (!params::userId(idText, &id)) return retcodeAnswer(0, text::kBadCredentials);
    if (password.empty() || password.size() > 128) return retcodeAnswer(0, text::kBadCredentials);
    auto r = call.store.authenticate(id, password);
    if (r) {
        *user = std::move(*r);
        return std::nullopt;
    }
    // A store error and a refused sign-in both make r false, so the error is taken out first; what
    // remains is answered like a malformed id.
    if (r.isError()) return storeFailed(method, r.error(), errorRetcode);
    WEB_INFO("%s: sign-in of user %u refused (%s) from %s", method, id, store::toString(r.status()),
             call.peer.c_str());
    return retcodeAnswer(0, text::kBadCredentials);
}

bool isOurKind(const std::string& text) {
    return text == "106";
}

std::string invitationCode(std::uint32_t userId) {
    // A 32-bit id takes at most eight hex digits, so 16 bytes hold it with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", userId);
    return buf;
}

// Reverses invitationCode and takes lower case too: "186A0" runs through 1, 24, 390 and 6250 to
// 100000. Eight digits at most keep v within 32 bits.
bool readInvitationCode(const std::string& code, std::uint32_t* userId) {
    if (code.empty() || code.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : code) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (v == 0) return false;
    *userId = v;
    return true;
}

std::string fillTemplate(const std::string& text, const std::string& name, const std::string& code) {
    std::string out;
    // One pass over the template only: inserted text is not scanned again, so a nickname
    // containing "{code}" stays as it is.
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 6, "{name}") == 0) {
            out += name;
            i += 6;
        } else if (text.compare(i, 6, "{code}") == 0) {
            out += code;
            i += 6;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace server::web::ops
