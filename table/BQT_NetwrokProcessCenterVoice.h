#pragma once
// The table's side of the voice kit that the desk needs: the login identity, the notifications the
// kit's reports turn into, and the push-to-talk button they show. Recording and playback belong to
// the chat display.

#include <string>

class BQT_NetwrokProcessCenter;

namespace BQT_TableVoice {

inline constexpr const char* kLoginSuccess = "NIMSDK_EVENT_LOGIN_SUCCESS";
inline constexpr const char* kBeginPlay = "NIMSDK_EVENT_BEGIN_PLAY_AUDIO";
inline constexpr const char* kFinishPlay = "NIMSDK_EVENT_FINISH_PLAY_AUDIO";
// The stored setting holding the ten characters that follow the user id in the identity.
inline constexpr const char* kSuffixKey = "VoiceIdentitySuffix";

// MD5 of the user id text followed by the suffix. Never logged.
std::string identityFor(const std::string& userIdText);

// Observes the three notifications for the table (removed with the table's other observers).
void registerObservers(BQT_NetwrokProcessCenter* table);

}  // namespace BQT_TableVoice
