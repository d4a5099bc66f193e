#pragma once
// The stateless text functions of the web client: the request envelope and its blocks, and the
// result text cut out of a SOAP answer. An empty namespace stands for the configured default.

#include <string>

#include "web/wire/SoapEnvelope.h"

class LB_WebServiceHelp {
  public:
    using ParamDic = webwire::ParamDic;
    using ParamList = webwire::ParamList;

    static std::string wrapParam(const ParamList& params);
    static std::string customSoapHead(const ParamList& params, const std::string& ns);
    static std::string soapBody(const ParamList& params, const std::string& method, const std::string& ns);
    static std::string soapMessage(const std::string& head, const ParamList& params,
                                   const std::string& method, const std::string& ns);
    // The text of the result element, found by position (envelope, body, response element,
    // result element, its first child), entities decoded. Empty when the answer is not XML,
    // the path is incomplete, or the first child is not text.
    static std::string xmlParse(const std::string& response);

    // The configured namespace when `ns` is empty.
    static std::string namespaceOrDefault(const std::string& ns);
};
