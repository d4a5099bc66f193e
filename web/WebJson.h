#pragma once
// Reading the JSON documents inside the web service's answers. Every answer is read as one
// JSON object; members are looked up by name and read by kind, never trusted to have the kind
// the operation expects:
// - integers are read as 32-bit values (other numbers truncated toward zero, out-of-range values
//   clamped); a member that is not a number counts as absent;
// - texts must be strings, else absent;
// - a boolean is true only when it is the literal true (a present member of another kind is false).

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Value.h"

namespace webjson {

using Json = rapidjson::Value;

// Parses `text`; false (and a null document) when it is not JSON or not an object.
bool parseObject(const std::string& text, rapidjson::Document& doc);

// Null when `obj` is not an object or has no such member.
const Json* member(const Json& obj, const char* name);
const Json* objectMember(const Json& obj, const char* name);
const Json* arrayMember(const Json& obj, const char* name);

std::optional<int32_t> readInt(const Json* v);
std::optional<std::string> readText(const Json* v);
bool readTrue(const Json* v);

// For members read without checking: a missing one gives 0 or the empty text.
int32_t intOr0(const Json& obj, const char* name);
std::string textOrEmpty(const Json& obj, const char* name);

// Copies a member into `to` under `key` when it is present with a usable kind.
void copyInt(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key);
void copyText(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key);
// Present with any kind: true only for the literal true.
void copyBool(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key);
// An integer member stored as its decimal text ("-5" for -5).
void copyIntAsText(const Json& obj, const char* name, eng::ValueMap& to, const std::string& key);

inline void copyInt(const Json& obj, const char* name, eng::ValueMap& to) {
    copyInt(obj, name, to, name);
}
inline void copyText(const Json& obj, const char* name, eng::ValueMap& to) {
    copyText(obj, name, to, name);
}
inline void copyBool(const Json& obj, const char* name, eng::ValueMap& to) {
    copyBool(obj, name, to, name);
}
inline void copyIntAsText(const Json& obj, const char* name, eng::ValueMap& to) {
    copyIntAsText(obj, name, to, name);
}

}  // namespace webjson
