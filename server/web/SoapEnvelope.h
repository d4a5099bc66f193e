#pragma once
// Reading a SOAP 1.1 request envelope: the header credentials, the operation and its
// parameters. Namespaces are resolved by their declarations, not by prefix, so any client
// that writes a correct envelope is understood; anything else is a fault whose text says what
// is wrong. No document type, no entity beyond XML's own, no nesting beyond what a request has.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::web::soap {

inline constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

struct Request {
    std::string method;  // the body element's local name
    bool haveCredentials = false;
    std::string headerUser;
    std::string headerPassword;
    std::vector<std::pair<std::string, std::string>> params;  // local name, text; document order
};

// SOAP 1.1 fault codes.
enum class FaultCode { VersionMismatch, MustUnderstand, Client, Server };
const char* faultCodeName(FaultCode code);  // "soap:Client" …

struct Fault {
    FaultCode code = FaultCode::Client;
    std::string text;
};

struct Limits {
    std::size_t maxParams = 32;
    std::size_t maxValueBytes = 8192;
};

// Parses `xml` as a request to the service in namespace `serviceNamespace`: the body's one
// element is the operation, its child elements the parameters, and the header entry
// CustomSOAPHeader (in the same namespace) carries "name" and "password". False with *fault
// set when the text is not such an envelope.
bool parseRequest(std::string_view xml, const std::string& serviceNamespace, Request* out, Fault* fault,
                  const Limits& limits = Limits{});

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

}  // namespace server::web::soap
