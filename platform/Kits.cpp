/*
 * Owns the current instance of each kit and hands out raw pointers to it. Getters other than
 * voiceKit() build a desktop default when their slot is empty, the setters replace what the slot
 * holds, and reset() empties them all.
 */
#include "platform/Kits.h"

#include "platform/DesktopHost.h"

namespace platform {

namespace {
std::unique_ptr<HostActivity> g_host;
std::unique_ptr<ShareKit> g_share;
std::unique_ptr<Analytics> g_analytics;
std::unique_ptr<CrashReport> g_crash;
std::unique_ptr<VoiceKit> g_voice;
}  // namespace

HostActivity* Kits::host() {
    if (!g_host) g_host = std::make_unique<DesktopHost>();
    return g_host.get();
}

ShareKit* Kits::shareKit() {
    if (!g_share) g_share = std::make_unique<FileShareKit>();
    return g_share.get();
}

Analytics* Kits::analytics() {
    if (!g_analytics) g_analytics = std::make_unique<FileAnalytics>();
    return g_analytics.get();
}

CrashReport* Kits::crashReport() {
    if (!g_crash) g_crash = std::make_unique<FileCrashReport>();
    return g_crash.get();
}

VoiceKit* Kits::voiceKit() {
    return g_voice.get();
}

// Assigning destroys the previous host at once, so a pointer kept from an earlier host() call
// dangles; the other setters work the same way.
void Kits::setHost(std::unique_ptr<HostActivity> host) {
    g_host = std::move(host);
}
void Kits::setShareKit(std::unique_ptr<ShareKit> kit) {
    g_share = std::move(kit);
}
void Kits::setAnalytics(std::unique_ptr<Analytics> kit) {
    g_analytics = std::move(kit);
}
void Kits::setCrashReport(std::unique_ptr<CrashReport> kit) {
    g_crash = std::move(kit);
}

void Kits::setVoiceKit(std::unique_ptr<VoiceKit> kit) {
    g_voice = std::move(kit);
}

// The kits are not shut down for good: a later host() call, for instance, builds a new
// DesktopHost.
void Kits::reset() {
    g_host.reset();
    g_share.reset();
    g_analytics.reset();
    g_crash.reset();
    g_voice.reset();
}

}  // namespace platform
