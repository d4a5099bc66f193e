/*
 * Wraps the core's calls to the host in plain functions. Each call wrapper hands a method constant
 * to the helper for its result kind, and the helpers go through lookup(), which gives the host
 * only if it has the method. Nothing is cached, so a host replaced through Kits is used from the
 * next call on.
 */
#include "platform/HostCalls.h"

#include "platform/Kits.h"

namespace platform::hostcalls {

namespace {
HostActivity* lookup(const JavaMethod& m) {
    HostActivity* host = Kits::host();
    return host && host->hasStaticMethod(m) ? host : nullptr;
}

std::string callString(const JavaMethod& m) {
    HostActivity* host = lookup(m);
    return host ? host->callStaticStringMethod(m) : std::string();
}

void callVoid(const JavaMethod& m) {
    if (HostActivity* host = lookup(m)) host->callStaticVoidMethod(m);
}

// The result tells whether the call was made, not whether the host's action succeeded, as the Java
// method returns void; pay() passes it on, the share wrappers drop it.
bool callStrings(const JavaMethod& m, const std::vector<std::string>& args) {
    HostActivity* host = lookup(m);
    if (!host) return false;
    host->callStaticVoidMethod(m, args);
    return true;
}
}  // namespace

bool exists(const JavaMethod& m) {
    return lookup(m) != nullptr;
}

std::string getAppVersion() {
    return callString(javamethods::kGetAppVersion);
}
void loginWX() {
    callVoid(javamethods::kLoginWX);
}
void checkAppUpdate() {
    callVoid(javamethods::kCheckAppUpdate);
}
std::string getSDCardPath() {
    return callString(javamethods::kGetSDCardPath);
}
std::string getWeChatCode() {
    return callString(javamethods::kGetCode);
}
void shareToDingTalk(const std::vector<std::string>& args) {
    callStrings(javamethods::kShareToDingTalk, args);
}
void shareLinkToDingTalk(const std::vector<std::string>& args) {
    callStrings(javamethods::kShareLinkToDingTalk, args);
}
bool pay(const std::vector<std::string>& args) {
    return callStrings(javamethods::kPay, args);
}

}  // namespace platform::hostcalls
