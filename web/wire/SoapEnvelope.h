#pragma once
// The text of a SOAP 1.1 request as the web service expects it, byte for byte: the XML
// declaration, the envelope with its three namespace declarations, the custom header that
// carries the service credentials, and the body with the method element. Every element and
// block ends with a line feed except the two closing tags of a block and of the envelope.
// Standard library only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace webwire {

// A parameter list: one single-pair map per parameter, in wire order.
using ParamDic = std::map<std::string, std::string>;
using ParamList = std::vector<ParamDic>;

inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kHeaderElement = "CustomSOAPHeader";
inline constexpr std::string_view kHeaderUserName = "name";
inline constexpr std::string_view kHeaderPassword = "password";

// "&", "<" and ">" as entities; everything else as it is.
std::string escapeText(std::string_view text);
// "<key>value</key>" and a line feed per pair, values escaped.
std::string wrapParam(const ParamList& params);
std::string customSoapHead(const ParamList& params, std::string_view ns);
std::string soapBody(const ParamList& params, std::string_view method, std::string_view ns);
std::string soapMessage(std::string_view head, const ParamList& params, std::string_view method,
                        std::string_view ns);
// The SOAPAction header's value: the namespace followed directly by the method, no quotes.
std::string soapAction(std::string_view ns, std::string_view method);

}  // namespace webwire
