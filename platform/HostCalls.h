#pragma once
// Typed calls into the host activity. Each looks its method up first; a missing method (or no
// host at all) does nothing and returns the empty result.

#include <string>
#include <vector>

#include "platform/HostActivity.h"

namespace platform::hostcalls {

// True when the host has the method now.
bool exists(const JavaMethod& m);

std::string getAppVersion();
void loginWX();
void checkAppUpdate();
std::string getSDCardPath();
// The WeChat authorisation code after the host reported a successful sign-in.
std::string getWeChatCode();
// {"106", type, picture path}: type "1" DingTalk picture, "3" Alipay picture.
void shareToDingTalk(const std::vector<std::string>& args);
// {"106", type, title, description, picture, link}: type "2" DingTalk link, "4" Alipay link.
void shareLinkToDingTalk(const std::vector<std::string>& args);
// False when the host has no payment method (the payment ends there).
bool pay(const std::vector<std::string>& args);

}  // namespace platform::hostcalls
