/*
 * Turns the bytes of a SOAP request into a Request, or into a Fault saying what is wrong.
 * parseRequest lets tinyxml2 build the tree, then walks it from the outside in: envelope, header,
 * body, operation, parameters. At each level onlyElements rejects stray content and qnameOf
 * resolves names to namespace and local part before they are compared. Helpers return false with
 * the fault filled in, and the first failure ends the parse. The Request is filled along the way,
 * so it may be used only when parseRequest returns true.
 */
#include "server/web/SoapEnvelope.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>

namespace server::web::soap {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// An element name after resolution. Two prefixes bound to the same namespace give equal QNames,
// which is why the checks compare these and not the raw names.
struct QName {
    std::string ns;
    std::string local;
};

// The namespace bound to `prefix` (empty: the default namespace) at `e`, by the nearest
// declaration on the element or its ancestors. False when the prefix is not bound.
bool lookupNamespace(const XMLElement* e, const std::string& prefix, std::string* ns) {
    const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    // The walk goes outwards, so an inner declaration hides an outer one. It ends at the document
    // node, which is not an element. An inner xmlns="" is found as an empty value and so cancels
    // an outer default namespace.
    for (const XMLNode* n = e; n; n = n->Parent()) {
        const XMLElement* el = n->ToElement();
        if (!el) break;
        if (const char* v = el->Attribute(attr.c_str())) {
            *ns = v;
            return true;
        }
    }
    if (prefix.empty()) {
        ns->clear();  // no default namespace
        return true;
    }
    return false;
}

// Splits the name at its first colon: "soap:Body" gives prefix "soap" and local name "Body".
// ":Body", "soap:" and "a:b:c" are refused as malformed. An unprefixed name takes the default
// namespace, or an empty one when none is declared.
bool qnameOf(const XMLElement* e, QName* out, Fault* fault) {
    const std::string name = e->Name();
    const auto colon = name.find(':');
    std::string prefix;
    if (colon == std::string::npos) {
        out->local = name;
    } else {
        prefix = name.substr(0, colon);
        out->local = name.substr(colon + 1);
        if (prefix.empty() || out->local.empty() || out->local.find(':') != std::string::npos) {
            *fault = {FaultCode::Client, "Malformed element name: " + name};
            return false;
        }
    }
    if (!lookupNamespace(e, prefix, &out->ns)) {
        *fault = {FaultCode::Client, "Undeclared namespace prefix: " + prefix};
        return false;
    }
    return true;
}

// A null pointer counts as blank.
bool isBlank(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// The children of a container element may be elements, comments and blank text only.
bool onlyElements(const XMLElement* e, const char* what, Fault* fault) {
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (n->ToElement() || n->ToComment()) continue;
        // CDATA is refused even when it holds only spaces; just ordinary blank text, such as the
        // indentation between elements, may stand here.
        if (const auto* t = n->ToText(); t && !t->CData() && isBlank(t->Value())) continue;
        *fault = {FaultCode::Client, std::string("Unexpected content in ") + what};
        return false;
    }
    return true;
}

// The text of a simple element: its text and CDATA children joined; comments are skipped.
bool simpleText(const XMLElement* e, const std::string& name, std::string* out, Fault* fault) {
    // An element without children leaves an empty string, which is a valid value. A child element,
    // or any node other than text and comments, is refused.
    out->clear();
    for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const auto* t = n->ToText()) {
            *out += t->Value();
        } else if (!n->ToComment()) {
            *fault = {FaultCode::Client, "Parameter " + name + " must be plain text"};
            return false;
        }
    }
    return true;
}

bool mustUnderstand(const XMLElement* e) {
    for (const auto* a = e->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const auto colon = name.find(':');
        // An attribute without a prefix belongs to no namespace, so a plain mustUnderstand does
        // not count; it must be prefixed and resolve to the envelope namespace.
        if (colon == std::string::npos || name.substr(colon + 1) != "mustUnderstand") continue;
        std::string ns;
        if (lookupNamespace(e, name.substr(0, colon), &ns) && ns == kEnvelopeNamespace &&
            std::strcmp(a->Value(), "1") == 0)
            return true;
    }
    return false;
}

// Finds the service's own header entry and copies its name and password into *out. Other entries
// are passed over unless they are marked mustUnderstand, which is a fault. Relies on parseRequest
// having cleared haveCredentials, because that flag also detects a second entry.
bool readCredentials(const XMLElement* header, const std::string& serviceNs, Request* out, Fault* fault) {
    if (!onlyElements(header, "the header", fault)) return false;
    for (const XMLElement* entry = header->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        QName q;
        if (!qnameOf(entry, &q, fault)) return false;
        if (q.ns != serviceNs || q.local != "CustomSOAPHeader") {
            if (mustUnderstand(entry)) {
                *fault = {FaultCode::MustUnderstand, "Header entry not understood: " + q.local};
                return false;
            }
            continue;
        }
        if (out->haveCredentials) {
            *fault = {FaultCode::Client, "CustomSOAPHeader given twice"};
            return false;
        }
        if (!onlyElements(entry, "CustomSOAPHeader", fault)) return false;
        bool haveName = false, havePassword = false;
        for (const XMLElement* f = entry->FirstChildElement(); f; f = f->NextSiblingElement()) {
            QName fq;
            if (!qnameOf(f, &fq, fault)) return false;
            // Both fields share the checks below: target says where the text goes, seen which flag
            // guards against a repeat.
            std::string* target = nullptr;
            bool* seen = nullptr;
            if (fq.ns == serviceNs && fq.local == "name") {
                target = &out->headerUser;
                seen = &haveName;
            } else if (fq.ns == serviceNs && fq.local == "password") {
                target = &out->headerPassword;
                seen = &havePassword;
            } else {
                *fault = {FaultCode::Client, "Unexpected element in CustomSOAPHeader: " + fq.local};
                return false;
            }
            if (*seen) {
                *fault = {FaultCode::Client, "Header credential given twice: " + fq.local};
                return false;
            }
            *seen = true;
            if (!simpleText(f, fq.local, target, fault)) return false;
        }
        // Only presence is required: an empty name or password element passes here.
        if (!haveName || !havePassword) {
            *fault = {FaultCode::Client, "CustomSOAPHeader needs name and password"};
            return false;
        }
        // Set last, so the flag is true only after both fields were read.
        out->haveCredentials = true;
    }
    return true;
}

}  // namespace

const char* faultCodeName(FaultCode code) {
    switch (code) {
        case FaultCode::VersionMismatch:
            return "soap:VersionMismatch";
        case FaultCode::MustUnderstand:
            return "soap:MustUnderstand";
        case FaultCode::Server:
            return "soap:Server";
        // Client is answered here, together with any value outside the enumeration.
        default:
            return "soap:Client";
    }
}

bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // extra is the number of continuation bytes the lead byte announces, and cp starts with
        // the lead byte's payload bits. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        int extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text, so a sequence
        // cut off at the end is refused before it is read.
        if (i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point that needs each length, indexed by extra. C0 AF decodes to 0x2F,
        // below 0x80, and is refused as overlong. Lead bytes F5 to F7 pass the mask above but
        // exceed 0x10FFFF.
        static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool parseRequest(std::string_view xml, const std::string& serviceNs, Request* out, Fault* fault,
                  const Limits& limits) {
    *out = Request{};
    // Whitespace is preserved so that parameter values keep theirs; in return, blank text nodes
    // between elements have to be tolerated at every level. The element pointers below belong to
    // doc and are valid only while it lives, so everything kept in *out is copied.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        *fault = {FaultCode::Client, std::string("Malformed XML: ") + doc.ErrorName()};
        return false;
    }
    const XMLElement* envelope = nullptr;
    bool first = true;
    for (const XMLNode* n = doc.FirstChild(); n; n = n->NextSibling(), first = false) {
        // A declaration is accepted only as the very first node. A document type matches none of
        // these cases and ends in the fault below, as does a second root element.
        if (n->ToDeclaration() && first) continue;
        if (n->ToComment()) continue;
        if (const auto* t = n->ToText(); t && isBlank(t->Value())) continue;
        if (const XMLElement* e = n->ToElement(); e && !envelope) {
            envelope = e;
            continue;
        }
        *fault = {FaultCode::Client,
                  "Only one envelope element is allowed (no document type, no extra nodes)"};
        return false;
    }
    if (!envelope) {
        *fault = {FaultCode::Client, "No envelope"};
        return false;
    }
    QName q;
    if (!qnameOf(envelope, &q, fault)) return false;
    if (q.local != "Envelope") {
        *fault = {FaultCode::Client, "The document is not a SOAP envelope"};
        return false;
    }
    // Tested after the local name, so an Envelope in another namespace is reported as a version
    // mismatch and not as a wrong document.
    if (q.ns != kEnvelopeNamespace) {
        *fault = {FaultCode::VersionMismatch, "Only SOAP 1.1 envelopes are understood"};
        return false;
    }
    if (!onlyElements(envelope, "the envelope", fault)) return false;

    const XMLElement* header = nullptr;
    const XMLElement* body = nullptr;
    for (const XMLElement* e = envelope->FirstChildElement(); e; e = e->NextSiblingElement()) {
        QName eq;
        if (!qnameOf(e, &eq, fault)) return false;
        // The header must come before the body, and each may appear once; anything after the body
        // except comments and blank text is refused.
        if (eq.ns == kEnvelopeNamespace && eq.local == "Header" && !header && !body) {
            header = e;
        } else if (eq.ns == kEnvelopeNamespace && eq.local == "Body" && !body) {
            body = e;
        } else {
            *fault = {FaultCode::Client, "Unexpected element in the envelope: " + eq.local};
            return false;
        }
    }
    if (!body) {
        *fault = {FaultCode::Client, "No body"};
        return false;
    }
    // The header is optional. Without one haveCredentials stays false and the parse goes on, so
    // the caller has to check the flag.
    if (header && !readCredentials(header, serviceNs, out, fault)) return false;

    if (!onlyElements(body, "the body", fault)) return false;
    const XMLElement* call = body->FirstChildElement();
    // An empty body and a second operation are both refused.
    if (!call || call->NextSiblingElement()) {
        *fault = {FaultCode::Client, "The body must hold exactly one operation"};
        return false;
    }
    QName cq;
    if (!qnameOf(call, &cq, fault)) return false;
    if (cq.ns != serviceNs) {
        *fault = {FaultCode::Client, "Operation " + cq.local + " is not in the service namespace"};
        return false;
    }
    out->method = cq.local;
    if (!onlyElements(call, cq.local.c_str(), fault)) return false;
    for (const XMLElement* p = call->FirstChildElement(); p; p = p->NextSiblingElement()) {
        QName pq;
        if (!qnameOf(p, &pq, fault)) return false;
        if (pq.ns != serviceNs) {
            *fault = {FaultCode::Client, "Parameter " + pq.local + " is not in the service namespace"};
            return false;
        }
        // Tested before adding: with the default limit of 32, the 33rd parameter is the fault.
        if (out->params.size() >= limits.maxParams) {
            *fault = {FaultCode::Client, "Too many parameters"};
            return false;
        }
        std::string value;
        if (!simpleText(p, pq.local, &value, fault)) return false;
        // The length is that of the joined text in bytes, after tinyxml2 has expanded its
        // entities, not of the XML as sent.
        if (value.size() > limits.maxValueBytes) {
            *fault = {FaultCode::Client, "Parameter " + pq.local + " is too long"};
            return false;
        }
        if (!isUtf8(value)) {
            *fault = {FaultCode::Client, "Parameter " + pq.local + " is not UTF-8"};
            return false;
        }
        // Repeated names are not merged or refused; each stays as its own pair in document order.
        out->params.emplace_back(pq.local, std::move(value));
    }
    // Credentials are checked here because readCredentials does not do it; without a header both
    // are empty and pass.
    if (!isUtf8(out->headerUser) || !isUtf8(out->headerPassword)) {
        *fault = {FaultCode::Client, "Header credentials are not UTF-8"};
        return false;
    }
    return true;
}

}  // namespace server::web::soap
