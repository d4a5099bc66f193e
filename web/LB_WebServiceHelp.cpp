/*
 * Turns call parameters into SOAP text and SOAP answers back into plain text. The building
 * functions replace an empty namespace with the one from LB_GameCfg and leave the formatting to
 * webwire; xmlParse goes the other way with tinyxml2. Nothing is kept between calls, and the
 * default namespace is looked up anew each time.
 */
#include "web/LB_WebServiceHelp.h"

#include <tinyxml2.h>

#include "app/config/LB_GameCfg.h"
#include "engine/Log.h"

std::string LB_WebServiceHelp::namespaceOrDefault(const std::string& ns) {
    return ns.empty() ? LB_GameCfg::getInstance()->getDefaultNamespace() : ns;
}

std::string LB_WebServiceHelp::wrapParam(const ParamList& params) {
    return webwire::wrapParam(params);
}

std::string LB_WebServiceHelp::customSoapHead(const ParamList& params, const std::string& ns) {
    return webwire::customSoapHead(params, namespaceOrDefault(ns));
}

std::string LB_WebServiceHelp::soapBody(const ParamList& params, const std::string& method,
                                        const std::string& ns) {
    return webwire::soapBody(params, method, namespaceOrDefault(ns));
}

std::string LB_WebServiceHelp::soapMessage(const std::string& head, const ParamList& params,
                                           const std::string& method, const std::string& ns) {
    return webwire::soapMessage(head, params, method, namespaceOrDefault(ns));
}

std::string LB_WebServiceHelp::xmlParse(const std::string& response) {
    // Entity processing decodes the escaped result text, and PRESERVE_WHITESPACE keeps its spaces
    // and line breaks.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError rc = doc.Parse(response.data(), response.size());
    if (rc != tinyxml2::XML_SUCCESS) {
        ENG_LOG("tinyxml2 parse error code: %u", static_cast<unsigned>(rc));
        return "";
    }
    // By position, not by name: envelope, body, the operation's response, its result.
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    // Three steps down from the root envelope reach the result; a missing level makes `e` null and
    // ends the loop.
    for (int depth = 0; e && depth < 3; ++depth) e = e->FirstChildElement();
    if (!e) return "";
    const tinyxml2::XMLNode* first = e->FirstChild();
    // An empty result element gives "", the same as a parse failure.
    if (!first) return "";
    const tinyxml2::XMLText* text = first->ToText();
    if (!text) {
        ENG_LOG("tinyxml2 could not find text node: %u", static_cast<unsigned>(doc.ErrorID()));
        return "";
    }
    // The text belongs to `doc`; returning a std::string copies it before the document is
    // destroyed.
    const char* value = text->Value();
    return value ? value : "";
}
