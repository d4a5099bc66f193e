#pragma once
// The handlers of the operations (Operations.cpp lists them), and what they share.

#include <optional>
#include <string>

#include "server/web/Operations.h"

namespace server::web::ops {

// Sign-in and account (AccountOps.cpp).
std::string userLoginWithWX(CallContext& call, const Params& p);
std::string userLoginWithId(CallContext& call, const Params& p);
std::string getLoginNotice(CallContext& call, const Params& p);
std::string addMobileReg(CallContext& call, const Params& p);
std::string getShareInfo(CallContext& call, const Params& p);

// Records and replays (RecordOps.cpp).
std::string getRecordRoomGameList(CallContext& call, const Params& p);
std::string getRecordRoomGameInfo(CallContext& call, const Params& p);
std::string getRecordRoomOutDate(CallContext& call, const Params& p);
std::string getRecordRoomOutDateByShareCode(CallContext& call, const Params& p);
std::string getRecordRoomOutDateShareInfo(CallContext& call, const Params& p);

// Invitations (InviteOps.cpp).
std::string getBindMode(CallContext& call, const Params& p);
std::string getBindProgress(CallContext& call, const Params& p);
std::string getBindReward1(CallContext& call, const Params& p);
std::string getBindReward2(CallContext& call, const Params& p);
std::string getBindShare(CallContext& call, const Params& p);

// Shop (ShopOps.cpp).
std::string requestProducts(CallContext& call, const Params& p);
std::string getLinkInfo(CallContext& call, const Params& p);
std::string weixinPay(CallContext& call, const Params& p);

// --- Shared ---

// The answer to a store failure: logged with the operation's name, "try again" to the player.
// `retcode` is -1 except where the client reads any non-zero code as success.
std::string storeFailed(const char* method, const std::string& error, int retcode = -1);
std::string refused(const char* message);
std::string badParameter(const char* method, const char* name);

// Checks a user id and password (or login secret) pair. On success *user is filled and the
// result is empty; otherwise it is the answer to send.
std::optional<std::string> signIn(CallContext& call, const char* method, const std::string& idText,
                                  const std::string& password, store::UserRecord* user,
                                  int errorRetcode = -1);

// The game kind the client names: "106" (the private-room game).
bool isOurKind(const std::string& text);
inline constexpr int kKind = 106;

// A player's own invitation code: his user id in upper-case hexadecimal.
std::string invitationCode(std::uint32_t userId);
// The user id an invitation code names; false for anything that is not one.
bool readInvitationCode(const std::string& code, std::uint32_t* userId);

// A share text with "{name}" and "{code}" put in.
std::string fillTemplate(const std::string& text, const std::string& name, const std::string& code);

}  // namespace server::web::ops
