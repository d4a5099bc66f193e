#include "fuzz/server_web/SoapFuzz.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/web/DevWeChat.h"
#include "server/web/Operations.h"
#include "server/web/SoapEnvelope.h"
#include "server/web/SoapResponse.h"

namespace server::web {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "soap fuzz: %s\n", what);
    std::abort();
}

// What an XML reader gives back for a text the writer escaped: the characters XML cannot carry
// are gone (a CR is written as a character reference, so it comes back as it was).
std::string asRead(const std::string& s) {
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += ch;
    }
    return out;
}

// The client's reading of an answer: four first child elements down, the first child's text.
bool resultOf(const std::string& xml, std::string* out) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    for (int i = 0; i < 3 && e; ++i) e = e->FirstChildElement();
    if (!e) return false;
    const tinyxml2::XMLNode* t = e->FirstChild();
    *out = t && t->ToText() ? t->Value() : "";
    return true;
}

}  // namespace

int soapEnvelopeFuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    soap::Request req;
    soap::Fault fault;
    const std::string ns = "http://tempuri.org/";
    if (soap::parseRequest(input, ns, &req, &fault)) {
        if (req.method.empty()) fail("accepted an empty operation name");
        std::string joined;
        for (const auto& [name, value] : req.params) {
            if (name.empty()) fail("accepted an empty parameter name");
            if (!soap::isUtf8(value)) fail("accepted a value that is not UTF-8");
            joined += value;
        }
        joined += req.headerUser + req.headerPassword;
        // Only the service's own operation names are ever written into an answer.
        const Operation* op = findOperation(req.method);
        const std::string answer = soap::resultEnvelope(op ? std::string(op->method) : std::string("GetBindMode"), ns, joined);
        std::string back;
        if (!resultOf(answer, &back)) fail("an answer is not well-formed");
        if (back != asRead(joined)) {
            std::fprintf(stderr, "text:");
            for (unsigned char c : joined) std::fprintf(stderr, " %02x", c);
            std::fprintf(stderr, "\nwrote:");
            for (unsigned char c : asRead(joined)) std::fprintf(stderr, " %02x", c);
            std::fprintf(stderr, "\nread: ");
            for (unsigned char c : back) std::fprintf(stderr, " %02x", c);
            std::fprintf(stderr, "\n");
            fail("a text did not come back out of its answer");
        }
    } else if (fault.text.empty()) {
        fail("a refusal without a reason");
    }
    std::string back;
    if (!resultOf(soap::faultEnvelope(soap::FaultCode::Client, input), &back))
        fail("a fault is not well-formed");

    DevCode code;
    std::string why;
    if (readDevCode(input, "key", 1700000000, 300, &code, &why) && code.profile.openId.empty())
        fail("a development code without an open id");
    return 0;
}

}  // namespace server::web
