/*
 * Converts a variant value between types and provides reference-counted wrappers and containers.
 * The scalar readers switch on the held type and fall back to false, 0 or an empty string when
 * there is nothing to convert. Objects from the create functions are autoreleased, so a caller
 * that keeps one beyond the pool's next clear() must retain it. RefArray and RefDictionary take a
 * reference to what they store and drop it on replacement or destruction.
 */
#include "engine/Value.h"

#include <cstdlib>
#include <limits>
#include <utility>

namespace eng {

namespace {
// These let the const readers return a reference even when there is nothing to refer to, without
// creating an object per call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const Value kNull;
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Int: return std::get<int64_t>(v_) != 0;
        case Type::Double: return std::get<double>(v_) != 0;
        case Type::String: {
            const auto& s = std::get<std::string>(v_);
            // Just these three texts are false; "0.0" and "False" count as true.
            return !(s.empty() || s == "0" || s == "false");
        }
        default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Int: return std::get<int64_t>(v_);
        case Type::Double: {
            // A stored or received number may lie outside every integer: saturate, NaN is 0.
            const double d = std::get<double>(v_);
            if (!(d == d)) return 0;
            // This constant is 2 to the power 63, one above the largest int64_t. Casting a double
            // that large is undefined behaviour, so the limits are tested before the cast.
            if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
            if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(d);
        }
        // Parsing stops at the first character that does not fit: "12abc" gives 12 and "abc" gives
        // 0.
        case Type::String: return std::strtoll(std::get<std::string>(v_).c_str(), nullptr, 10);
        default: return 0;
    }
}

int Value::asInt() const { return static_cast<int>(asInt64()); }

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Int: return static_cast<double>(std::get<int64_t>(v_));
        case Type::Double: return std::get<double>(v_);
        case Type::String: return std::strtod(std::get<std::string>(v_).c_str(), nullptr);
        default: return 0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(v_) ? "true" : "false";
        case Type::Int: return std::to_string(std::get<int64_t>(v_));
        case Type::Double: {
            char buf[64];
            // %g keeps six significant digits, so 0.5 gives "0.5" but 1234567.0 gives
            // "1.23457e+06".
            snprintf(buf, sizeof buf, "%g", std::get<double>(v_));
            return buf;
        }
        case Type::String: return std::get<std::string>(v_);
        default: return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return getType() == Type::Vector ? std::get<ValueVector>(v_) : kEmptyVector;
}
const ValueMap& Value::asValueMap() const { return getType() == Type::Map ? std::get<ValueMap>(v_) : kEmptyMap; }
// Unlike the const reader, this one changes the value: anything other than a vector is discarded
// and replaced by an empty one.
ValueVector& Value::asValueVector() {
    if (getType() != Type::Vector) v_ = ValueVector{};
    return std::get<ValueVector>(v_);
}
ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) v_ = ValueMap{};
    return std::get<ValueMap>(v_);
}

Dictionary* Dictionary::create() {
    auto* d = new Dictionary;
    d->autorelease();
    return d;
}

Dictionary* Dictionary::createWithMap(ValueMap m) {
    auto* d = create();
    d->map_ = std::move(m);
    return d;
}

// The reference points into map_ or at the shared null value, so it must not outlive the entry it
// came from.
const Value& Dictionary::get(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? kNull : it->second;
}

String* String::create(std::string s) {
    auto* o = new String;
    o->s_ = std::move(s);
    o->autorelease();
    return o;
}

RefArray* RefArray::create() {
    auto* a = new RefArray;
    a->autorelease();
    return a;
}

RefArray::~RefArray() { clear(); }

void RefArray::push_back(Ref* r) {
    if (!r) return;
    r->retain();
    items_.push_back(r);
}

void RefArray::set(size_t i, Ref* r) {
    // at() throws on a bad index before any count has changed.
    Ref* old = items_.at(i);
    if (r) r->retain();
    items_[i] = r;
    if (old) old->release();
}

void RefArray::clear() {
    for (Ref* r : items_) r->release();
    items_.clear();
}

RefDictionary* RefDictionary::create() {
    auto* d = new RefDictionary;
    d->autorelease();
    return d;
}

RefDictionary::~RefDictionary() {
    for (auto& [key, r] : items_) r->release();
}

// A null r removes the key. The new object is retained before the old one is released, so storing
// the same object again cannot delete it, and the map is already up to date if that release runs a
// destructor.
void RefDictionary::set(const std::string& key, Ref* r) {
    auto it = items_.find(key);
    Ref* old = it == items_.end() ? nullptr : it->second;
    if (r) {
        r->retain();
        items_[key] = r;
    } else if (it != items_.end()) {
        items_.erase(it);
    }
    if (old) old->release();
}

// The pointer is borrowed: no reference is added for the caller.
Ref* RefDictionary::get(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
}

ValueRef* ValueRef::create(Value v) {
    auto* r = new ValueRef;
    r->value_ = std::move(v);
    r->autorelease();
    return r;
}

}  // namespace eng
