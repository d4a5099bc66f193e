#pragma once
// A small client for the web service tests: raw HTTP over a loopback socket, the envelope
// written byte for byte as the game client writes it (declaration, namespaces, the custom header
// with the credentials, parameters in wire order, line feeds, escaping) and the three headers in
// its order. Answers are read the way the game client reads them: the result text is found by
// position, then parsed as JSON.

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server::web::test {

using Param = std::pair<std::string, std::string>;

struct RawAnswer {
    int status = 0;                              // 0: no answer
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One HTTP/1.1 request on a fresh connection; the answer is read to its Content-Length.
RawAnswer rawRequest(std::uint16_t port, const std::string& request);
// A request of `method` to `path` with the given headers (in order) and body.
RawAnswer httpRequest(std::uint16_t port, const std::string& method, const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& headers,
                      const std::string& body);

std::string escapeValue(const std::string& value);
// The envelope exactly as the client builds it.
std::string envelope(const std::string& method, const std::vector<Param>& params, const std::string& user,
                     const std::string& password, const std::string& ns = "http://tempuri.org/");

// The first child element of the first child element ... four levels down, its first child's
// text; empty when anything on the way is missing (the client's rule).
std::string resultText(const std::string& responseXml);
// The fault string of a fault answer, empty when it is none.
std::string faultString(const std::string& responseXml);
std::string faultCode(const std::string& responseXml);

class SoapTestClient {
  public:
    explicit SoapTestClient(std::uint16_t port, std::string user = "mjcoreuser",
                            std::string password = "LocalDevPass!42")
        : port_(port), user_(std::move(user)), password_(std::move(password)) {}

    // POSTs the envelope with the client's three headers.
    RawAnswer post(const std::string& method, const std::vector<Param>& params) const;
    RawAnswer postBody(const std::string& soapAction, const std::string& body,
                       const std::string& contentType = "text/xml; charset=utf-8") const;
    // Calls an operation and parses its result; a test failure when the answer is not a result.
    rapidjson::Document call(const std::string& method, const std::vector<Param>& params) const;

  private:
    std::uint16_t port_;
    std::string user_, password_;
};

}  // namespace server::web::test
