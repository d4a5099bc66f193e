#pragma once
// The table's side of the voice kit around the desk: the login identity, and the notifications the
// kit's reports turn into (the kit logged in; another player's message begins or ends), which
// show the push-to-talk button and the speaker's horn.

#include <string>

class BQT_NetwrokProcessCenter;

namespace BQT_TableVoice {

inline constexpr const char* kLoginSuccess = "NIMSDK_EVENT_LOGIN_SUCCESS";
inline constexpr const char* kBeginPlay = "NIMSDK_EVENT_BEGIN_PLAY_AUDIO";
inline constexpr const char* kFinishPlay = "NIMSDK_EVENT_FINISH_PLAY_AUDIO";
// The begin and finish notifications carry a dictionary with the speaker's chair under this key.
inline constexpr const char* kChairKey = "chair";
// The kit setting holding the ten characters that follow the user id in the identity.
inline constexpr const char* kSuffixSetting = "VoiceIdentitySuffix";

// MD5 of the user id text followed by the suffix. Neither is ever logged.
std::string identityFor(const std::string& userIdText);

// Observes the three notifications for the table (removed with the table's other observers).
void registerObservers(BQT_NetwrokProcessCenter* table);

}  // namespace BQT_TableVoice
