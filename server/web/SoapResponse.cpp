/*
 * Builds SOAP 1.1 answers as plain strings: both envelope functions put their element between the
 * same kOpen and kClose, and pass result and fault text through escape, so that such text cannot
 * break the markup.
 */
#include "server/web/SoapResponse.h"

namespace server::web::soap {

namespace {
constexpr const char* kOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body>";
constexpr const char* kClose = "</soap:Body></soap:Envelope>";
}  // namespace

std::string escape(std::string_view text, bool attribute) {
    std::string out;
    // Reserves an eighth more than the input, room for a few entities; longer output still grows
    // as needed.
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        // The unsigned value keeps UTF-8 bytes from 0x80 up out of the control-character test
        // below; as a signed char, 0xE5 would be negative and be dropped.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // A quote can only end an attribute value, so in element text it stays as it is.
                out += attribute ? "&quot;" : "\"";
                break;
            case '\r':
                // A reader turns a raw CR into a line feed (and some readers merge LF CR into one).
                out += "&#13;";
                break;
            default:
                if (c < 0x20 && c != '\t' && c != '\n') break;  // not allowed in XML 1.0
                out += ch;
        }
    }
    return out;
}

std::string resultEnvelope(const std::string& method, const std::string& ns, const std::string& result) {
    std::string out = kOpen;
    // method is written unescaped, so it must already be a valid XML element name.
    out += "<" + method + "Response xmlns=\"" + escape(ns, true) + "\"><" + method + "Result>";
    out += escape(result);
    out += "</" + method + "Result></" + method + "Response>";
    out += kClose;
    return out;
}

std::string faultEnvelope(FaultCode code, const std::string& text) {
    std::string out = kOpen;
    out += "<soap:Fault><faultcode>";
    out += faultCodeName(code);
    out += "</faultcode><faultstring>" + escape(text) + "</faultstring><detail /></soap:Fault>";
    out += kClose;
    return out;
}

}  // namespace server::web::soap
