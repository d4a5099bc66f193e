#pragma once
// A small dynamic value (null, bool, int, double, string, list, map) and a
// reference-counted dictionary of them, the usual object of a named notification.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t(i)) {}
    Value(unsigned i) : v_(int64_t(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(float d) : v_(double(d)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(ValueVector v) : v_(std::move(v)) {}
    Value(ValueMap m) : v_(std::move(m)) {}

    Type getType() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return getType() == Type::Null; }

    // Conversions are lenient, as text settings often hold numbers.
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    std::string asString() const;
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, ValueVector, ValueMap> v_;
};

class Dictionary : public Ref {
public:
    static Dictionary* create();
    static Dictionary* createWithMap(ValueMap m);
    void set(const std::string& key, Value v) { map_[key] = std::move(v); }
    bool has(const std::string& key) const { return map_.count(key) != 0; }
    // Null when absent.
    const Value& get(const std::string& key) const;
    std::string getString(const std::string& key) const { return get(key).asString(); }
    int getInt(const std::string& key) const { return get(key).asInt(); }
    void remove(const std::string& key) { map_.erase(key); }
    size_t count() const { return map_.size(); }
    const ValueMap& map() const { return map_; }
    ValueMap& map() { return map_; }

private:
    ValueMap map_;
};

// A reference-counted text, the object of a notification that carries a single string.
class String : public Ref {
public:
    static String* create(std::string s);
    const std::string& getString() const { return s_; }

private:
    String() = default;
    std::string s_;
};

// A reference-counted list of reference-counted objects (e.g. the records of a notice).
class RefArray : public Ref {
public:
    static RefArray* create();
    ~RefArray() override;
    void push_back(Ref* r);
    // Replaces entry i (retaining the new object, releasing the old one); i must exist.
    void set(size_t i, Ref* r);
    Ref* at(size_t i) const { return items_.at(i); }
    size_t size() const { return items_.size(); }
    void clear();
    const std::vector<Ref*>& items() const { return items_; }

private:
    std::vector<Ref*> items_;
};

// A reference-counted map of names to reference-counted objects (each retained while held).
class RefDictionary : public Ref {
public:
    static RefDictionary* create();
    ~RefDictionary() override;
    // Null removes the entry.
    void set(const std::string& key, Ref* r);
    // Null when absent.
    Ref* get(const std::string& key) const;
    bool has(const std::string& key) const { return items_.count(key) != 0; }
    void remove(const std::string& key) { set(key, nullptr); }
    size_t count() const { return items_.size(); }

private:
    std::map<std::string, Ref*> items_;
};

// One value as a reference-counted object: the object of a notification that carries a single
// string or boolean.
class ValueRef : public Ref {
public:
    static ValueRef* create(Value v);
    const Value& value() const { return value_; }
    std::string asString() const { return value_.asString(); }
    bool asBool() const { return value_.asBool(); }

private:
    Value value_;
};

}  // namespace eng
