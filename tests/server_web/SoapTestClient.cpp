/*
 * Builds SOAP requests as plain text, sends each over its own loopback TCP connection and picks
 * the result or fault out of the answer. A call runs through the envelope, the headers and the
 * socket exchange, then back through the XML lookup into JSON. Requests share no state beyond the
 * port and credentials held by the client object. Connection trouble throws nothing: it leaves
 * status 0 or a short body, which the expectations in call then report.
 */
#include "tests/server_web/SoapTestClient.h"
#include "web/wire/SoapEnvelope.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstring>

namespace server::web::test {

namespace {

// Limits each single wait for data, not the whole exchange: every chunk that arrives starts a new
// wait.
constexpr int kTimeoutMs = 5000;

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it SIGPIPE
// would end the whole test process.
bool sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

}  // namespace

RawAnswer rawRequest(std::uint16_t port, const std::string& request) {
    RawAnswer out;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return out;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return out;
    }
    // A server may answer (and close) before it has read everything: the answer is read anyway.
    sendAll(fd, request);
    std::string data;
    // For both positions npos means "not known yet". If no Content-Length arrives, wanted stays
    // npos and reading goes on until the server closes or a wait times out.
    size_t headerEnd = std::string::npos;
    size_t wanted = std::string::npos;
    char buf[16384];
    while (true) {
        // With the header ending at byte 120 and a length of 30, reading stops once 150 bytes are
        // in. Both values must be known first, as adding to npos would wrap around.
        if (headerEnd != std::string::npos && wanted != std::string::npos &&
            data.size() >= headerEnd + wanted)
            break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or error ends the loop but keeps what has arrived, so a partial answer can
        // still be inspected.
        if (::poll(&p, 1, kTimeoutMs) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
            // Searches everything received so far, because the blank line may be split between two
            // reads.
            const auto end = data.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            headerEnd = end + 4;
            const std::string head = data.substr(0, end);
            size_t lineStart = head.find("\r\n");
            // In "HTTP/1.1 200 OK" the space is at index 8, so atoi starts at 9 and stops after
            // 200. Without a space, npos + 1 wraps to 0 and atoi gives 0.
            if (head.compare(0, 5, "HTTP/") == 0) out.status = std::atoi(head.c_str() + head.find(' ') + 1);
            while (lineStart != std::string::npos) {
                const size_t next = head.find("\r\n", lineStart + 2);
                // lineStart is at the line break before the header, hence the 2 added to skip it.
                // The last header has no break after it, since head was cut before the blank line,
                // so it runs to the end.
                const std::string line = head.substr(
                    lineStart + 2, next == std::string::npos ? std::string::npos : next - lineStart - 2);
                const auto colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                    // A repeated header keeps its last value.
                    out.headers[lower(line.substr(0, colon))] = value;
                }
                lineStart = next;
            }
            if (auto it = out.headers.find("content-length"); it != out.headers.end())
                wanted = static_cast<size_t>(std::stoull(it->second));
        }
    }
    ::close(fd);
    // Bytes beyond the announced length are cut off; with wanted at npos the rest of the data is
    // the body.
    if (headerEnd != std::string::npos) out.body = data.substr(headerEnd, wanted);
    return out;
}

RawAnswer httpRequest(std::uint16_t port, const std::string& method, const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& headers,
                      const std::string& body) {
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // A Content-Length given by the caller, in whatever letter case, is sent unchanged even if it
    // differs from the body size; otherwise the real size is added.
    bool haveLength = false;
    for (const auto& [k, v] : headers) {
        r += k + ": " + v + "\r\n";
        haveLength = haveLength || lower(k) == "content-length";
    }
    if (!haveLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "Connection: close\r\n\r\n" + body;
    return rawRequest(port, r);
}

// Only parameter values and credentials are escaped. Method, parameter names and ns go in
// unchanged, so they must already be valid XML.
std::string envelope(const std::string& method, const std::vector<Param>& params, const std::string& user,
                     const std::string& password, const std::string& ns) {
    auto wrap = [](const std::vector<Param>& list) {
        std::string s;
        for (const auto& [k, v] : list) s += "<" + k + ">" + webwire::escapeText(v) + "</" + k + ">\n";
        return s;
    };
    std::string head = "<soap:Header>\n<CustomSOAPHeader xmlns=\"" + ns + "\">\n" +
                       wrap({{"name", user}, {"password", password}}) + "</CustomSOAPHeader>\n</soap:Header>";
    std::string body = "<soap:Body>\n<" + method + " xmlns=\"" + ns + "\">\n" + wrap(params) + "</" + method +
                       ">\n</soap:Body>";
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
           "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n" +
           head + "\n" + body + "\n</soap:Envelope>";
}

std::string resultText(const std::string& xml) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    // Three steps from the root reach the fourth level. Element names are not checked, so a fault
    // yields the text of its first child, which call then rejects unless it parses as JSON.
    for (int i = 0; i < 3 && e; ++i) e = e->FirstChildElement();
    if (!e || !e->FirstChild() || !e->FirstChild()->ToText()) return {};
    return e->FirstChild()->Value();
}

namespace {
// The returned element belongs to doc, so the caller must keep doc alive while using it. The name
// is compared with its prefix, as tinyxml2 does not resolve namespaces.
const tinyxml2::XMLElement* faultElement(tinyxml2::XMLDocument& doc, const std::string& xml) {
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return nullptr;
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    e = e ? e->FirstChildElement() : nullptr;
    e = e ? e->FirstChildElement() : nullptr;
    return e && std::strcmp(e->Name(), "soap:Fault") == 0 ? e : nullptr;
}
}  // namespace

std::string faultString(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    const auto* f = faultElement(doc, xml);
    const auto* s = f ? f->FirstChildElement("faultstring") : nullptr;
    // GetText gives null for an element without text, and a std::string must not be built from
    // null.
    return s && s->GetText() ? s->GetText() : "";
}

std::string faultCode(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    const auto* f = faultElement(doc, xml);
    const auto* s = f ? f->FirstChildElement("faultcode") : nullptr;
    return s && s->GetText() ? s->GetText() : "";
}

RawAnswer SoapTestClient::post(const std::string& method, const std::vector<Param>& params) const {
    // The action uses the same namespace as the default in envelope; the two must change together.
    return postBody("http://tempuri.org/" + method, envelope(method, params, user_, password_));
}

RawAnswer SoapTestClient::postBody(const std::string& soapAction, const std::string& body,
                                   const std::string& contentType) const {
    // The client's three headers, in its order.
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", contentType}, {"Content-Length", std::to_string(body.size())}};
    // An empty action leaves the header out altogether.
    if (!soapAction.empty()) headers.emplace_back("SOAPAction", soapAction);
    return httpRequest(port_, "POST", "/MahjongService.asmx", headers, body);
}

rapidjson::Document SoapTestClient::call(const std::string& method, const std::vector<Param>& params) const {
    const RawAnswer a = post(method, params);
    EXPECT_EQ(a.status, 200) << method << ": " << a.body;
    EXPECT_EQ(a.headers.count("content-type") ? a.headers.at("content-type") : "", "text/xml; charset=utf-8");
    const std::string text = resultText(a.body);
    rapidjson::Document doc;
    // Empty text is a parse error in RapidJSON, so an answer without a result is reported below.
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << method << " answered " << a.body;
    // After a failed parse the caller gets an empty object, so member lookups fail as ordinary
    // expectations instead of running on a value that is no object.
    if (doc.HasParseError()) doc.SetObject();
    return doc;
}

}  // namespace server::web::test
