/*
 * Builds the request text by appending to strings: soapMessage() puts a ready header block and the
 * body from soapBody() into the envelope, and the header and body get their parameter elements
 * from wrapParam(). Only parameter values are escaped; keys, namespaces, method names and the head
 * are written as given, so they must already be valid XML.
 */
#include "web/wire/SoapEnvelope.h"

namespace webwire {

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an added entity is not escaped again: "R&D"
    // gives "R&amp;D".
    for (char c : text) {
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
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string wrapParam(const ParamList& params) {
    std::string out;
    // The vector keeps the wire order. Two pairs in one map would be sorted: userid and codeid
    // together would come out codeid first.
    for (const ParamDic& dic : params) {
        // A map iterates in ascending key order.
        for (const auto& [key, value] : dic) {
            out += '<';
            out += key;
            out += '>';
            out += escapeText(value);
            out += "</";
            out += key;
            out += ">\n";
        }
    }
    return out;
}

std::string customSoapHead(const ParamList& params, std::string_view ns) {
    std::string out = "<soap:Header>\n<";
    out += kHeaderElement;
    out += " xmlns=\"";
    out += ns;
    out += "\">\n";
    out += wrapParam(params);
    out += "</";
    out += kHeaderElement;
    out += ">\n</soap:Header>";
    return out;
}

std::string soapBody(const ParamList& params, std::string_view method, std::string_view ns) {
    std::string out = "<soap:Body>\n<";
    out += method;
    out += " xmlns=\"";
    out += ns;
    out += "\">\n";
    // With no parameters, as for GetBindMode, the method element holds just a line feed.
    out += wrapParam(params);
    out += "</";
    out += method;
    out += ">\n</soap:Body>";
    return out;
}

std::string soapMessage(std::string_view head, const ParamList& params, std::string_view method,
                        std::string_view ns) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:xsi=\"";
    out += kXsiNamespace;
    out += "\" xmlns:xsd=\"";
    out += kXsdNamespace;
    out += "\" xmlns:soap=\"";
    out += kSoapNamespace;
    out += "\">\n";
    out += head;
    out += '\n';
    out += soapBody(params, method, ns);
    out += "\n</soap:Envelope>";
    return out;
}

std::string soapAction(std::string_view ns, std::string_view method) {
    // Nothing is put between the two, so a separator has to be the end of ns: "urn:a/" and
    // "GetBindMode" give "urn:a/GetBindMode".
    std::string out(ns);
    out += method;
    return out;
}

}  // namespace webwire
