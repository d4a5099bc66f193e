#pragma once
// The client's side of the plaza conversation: a process-wide object that owns one plaza
// connection and its dispatcher and builds the request packets. Every sign-in runs on a fresh
// one: screens call destroyInstance() and then getInstance() before each.
//
//   LB_PlazaClientRequest::destroyInstance();
//   LB_PlazaClientRequest::getInstance()->wechatLogin();   // connects inside getInstance()
//
// The plaza host is the configuration's "Android_Server"; the port is 7601.

#include <cstdint>
#include <string>

#include "engine/Ref.h"

class Dov_SocketDataWrapper;
class LB_PlazaClientResponse;

class LB_PlazaClientRequest : public eng::Ref {
  public:
    // Stored settings the requests read.
    static constexpr const char* kWeChatUserIdKey = "WECHAT_LOGIN_USER_ID";
    static constexpr const char* kWeChatSecretKey = "WECHAT_LOGIN_PASSWORD";  // protected store

    // Makes the connection on first use and connects it (on this thread, up to 2 seconds).
    static LB_PlazaClientRequest* getInstance();
    static LB_PlazaClientRequest* peekInstance();
    // Closes the connection quietly and drops the object. The argument has no effect.
    static void destroyInstance(bool unused = false);
    // The port the next connection uses (7601 unless set; tests use a free one).
    static void setPlazaPort(int port);

    // main 1 sub 6: the stored WeChat user id and login secret.
    void wechatLogin();
    // main 1 sub 1: the stored guest account and the digest of its password.
    void accountLogin();
    // The guest sign-in: the registration packet (main 1 sub 5) when no guest account is stored,
    // otherwise the account logon.
    void loginWithToken();
    // main 4 sub 1: ask for a code on the bound phone; main 4 sub 2: the code typed.
    void reuqestPhoneCode();
    void sendPhoneCodeByLogin(const std::string& code);

    Dov_SocketDataWrapper* getSocketDataWrapper() const { return wrapper_; }
    LB_PlazaClientResponse* getResponse() const { return response_; }

    // The guest password as it goes on the wire: a stored text of exactly 32 characters is taken
    // as a digest already, anything else is replaced by its MD5 digest (lowercase hexadecimal).
    static std::string passwordDigest(const std::string& stored);

  private:
    LB_PlazaClientRequest();
    ~LB_PlazaClientRequest() override;
    bool send(uint16_t mainCmd, uint16_t subCmd, const void* body, size_t length);

    Dov_SocketDataWrapper* wrapper_ = nullptr;
    LB_PlazaClientResponse* response_ = nullptr;
};
