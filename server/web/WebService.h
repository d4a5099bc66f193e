#pragma once
// Everything the web service answers, without the HTTP transport: a request's method, path,
// headers and body in, status, type and body out. WebServer puts it behind cpp-httplib; tests
// and the fuzz target call it directly.
//
//   POST /MahjongService.asmx           the SOAP operations (Operations.h)
//   POST /pay/notify                     the payment stand-in's confirmation (README.md)
//   POST /pay/alipay-notify              the Alipay stand-in's notification of a payment (README.md)
//   GET/PUT /avatar/<d>/<id>-<size>.jpg  avatars (FileStore.h); PUT needs X-Mj-User/X-Mj-Password
//   GET/PUT /voice/<name>                voice messages (FileStore.h)

#include <cstdint>
#include <string>
#include <string_view>

#include "server/web/FileStore.h"
#include "server/web/StorePool.h"
#include "server/web/WebSettings.h"

namespace server::web {

inline constexpr const char* kServicePath = "/MahjongService.asmx";
// Where the Alipay stand-in notifies a payment (the client's "AliCarllBackUrl").
inline constexpr const char* kAlipayNotifyPath = "/pay/alipay-notify";
// The kind recorded on orders paid through Alipay.
inline constexpr int kAlipayKind = 1062;

struct HttpRequest {
    std::string_view method;  // "GET", "POST", "PUT"
    std::string_view path;
    std::string_view contentType;
    bool haveSoapAction = false;
    std::string_view soapAction;
    std::string_view body;
    std::string_view userHeader;      // X-Mj-User
    std::string_view passwordHeader;  // X-Mj-Password
    std::string peer;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

class WebService {
  public:
    WebService(const WebSettings& settings, StorePool& pool, FileStore& files);

    HttpAnswer handle(const HttpRequest& request);
    HttpAnswer soap(const HttpRequest& request);
    HttpAnswer paymentNotify(const HttpRequest& request);
    HttpAnswer alipayNotify(const HttpRequest& request);
    // Confirms a paid order and answers as both confirmations answer.
    HttpAnswer confirm(const std::string& orderId, int paidPrice, const std::string& peer);
    HttpAnswer avatar(const HttpRequest& request);
    HttpAnswer voice(const HttpRequest& request);

    std::int64_t now() const;
    // The largest body a path takes.
    std::size_t bodyLimit(std::string_view path) const;

  private:
    const WebSettings& settings_;
    StorePool& pool_;
    FileStore& files_;
};

// The SOAP fault answer for a request to the service (HTTP status, fault code and text).
HttpAnswer soapFault(int status, int faultCode, const std::string& text);

// The signature the payment stand-in puts on a confirmation (README.md).
std::string paymentSignature(const std::string& key, const std::string& prepayId, std::int64_t totalFee);
// The signature the Alipay stand-in puts on its notification (README.md).
std::string alipaySignature(const std::string& key, const std::string& tradeNo, std::int64_t totalAmount,
                            std::uint32_t userId, const std::string& subject);

}  // namespace server::web
