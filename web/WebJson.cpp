/*
 * Parses an answer into a document and reads its members without failing on a missing or wrongly
 * typed one. Lookups return pointers into the document, the read functions turn such a pointer,
 * null included, into a plain or optional value, and the copy functions store it in a map. The
 * pointers hold only while the document lives unchanged.
 */
#include "web/WebJson.h"

#include <cmath>
#include <limits>

namespace webjson {

bool parseObject(const std::string& text, rapidjson::Document& doc) {
    // Iterative parsing: a deeply nested answer cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        // A top-level array such as [1] parses without error, so the document is cleared here;
        // later lookups in it then find nothing.
        doc.SetNull();
        return false;
    }
    return true;
}

const Json* member(const Json& obj, const char* name) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(name);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

const Json* objectMember(const Json& obj, const char* name) {
    const Json* v = member(obj, name);
    return v && v->IsObject() ? v : nullptr;
}

const Json* arrayMember(const Json& obj, const char* name) {
    const Json* v = member(obj, name);
    return v && v->IsArray() ? v : nullptr;
}

std::optional<int32_t> readInt(const Json* v) {
    if (!v || !v->IsNumber()) return std::nullopt;
    if (v->IsInt()) return v->GetInt();
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    const double d = std::trunc(v->GetDouble());
    // Clamp before the cast, because converting an out-of-range double to int32_t is undefined.
    // 3000000000 fails IsInt() and ends as 2147483647; -3.9 ends as -3.
    if (d <= lo) return std::numeric_limits<int32_t>::min();
    if (d >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(d);
}

std::optional<std::string> readText(const Json* v) {
    if (!v || !v->IsString()) return std::nullopt;
    return std::string(v->GetString(), v->GetStringLength());
}

bool readTrue(const Json* v) {
    return v && v->IsTrue();
}

int32_t intOr0(const Json& obj, const char* name) {
    return readInt(member(obj, name)).value_or(0);
}

std::string textOrEmpty(const Json& obj, const char* name) {
    return readText(member(obj, name)).value_or(std::string());
}

void copyInt(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key) {
    // An absent or non-numeric member leaves an earlier to[key] as it was.
    if (auto v = readInt(member(obj, name))) to[key] = eng::Value(int(*v));
}

void copyText(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key) {
    if (auto v = readText(member(obj, name))) to[key] = eng::Value(std::move(*v));
}

void copyBool(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key) {
    // Tests the pointer first, so a JSON null stores false while a missing member stores nothing.
    if (const Json* v = member(obj, name)) to[key] = eng::Value(v->IsTrue());
}

void copyIntAsText(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key) {
    if (auto v = readInt(member(obj, name))) to[key] = eng::Value(std::to_string(*v));
}

}  // namespace webjson
