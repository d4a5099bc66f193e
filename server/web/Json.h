/*
 * Wraps a RapidJSON writer in chainable calls that write straight into one buffer, front to back,
 * with no document tree in between. A caller opens the outer object, adds fields, closes what it
 * opened in reverse order and takes text() last.
 */
#pragma once
// Writing the JSON documents the operations answer with (RapidJSON underneath).

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>

namespace server::web {

class JsonWriter {
  public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    JsonWriter() : w_(buffer_) {}
    Writer& raw() { return w_; }

    // Leave the key out for the outermost object and for array elements; an object inside another
    // needs one.
    JsonWriter& beginObject(const char* key = nullptr) {
        if (key) w_.Key(key);
        w_.StartObject();
        return *this;
    }
    JsonWriter& endObject() {
        w_.EndObject();
        return *this;
    }
    JsonWriter& beginArray(const char* key) {
        w_.Key(key);
        w_.StartArray();
        return *this;
    }
    JsonWriter& endArray() {
        w_.EndArray();
        return *this;
    }
    JsonWriter& field(const char* key, std::int64_t v) {
        w_.Key(key);
        w_.Int64(v);
        return *this;
    }
    JsonWriter& field(const char* key, int v) { return field(key, static_cast<std::int64_t>(v)); }
    // Widening to 64 bits keeps ids above 2147483647 positive.
    JsonWriter& field(const char* key, std::uint32_t v) { return field(key, static_cast<std::int64_t>(v)); }
    JsonWriter& field(const char* key, const std::string& v) {
        w_.Key(key);
        // The length is passed along, so the text does not end at an embedded zero byte.
        w_.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        return *this;
    }
    JsonWriter& field(const char* key, const char* v) { return field(key, std::string(v)); }
    // Has its own name because a bool given to field() would pick the int overload and come out as
    // 1 or 0.
    JsonWriter& flag(const char* key, bool v) {
        w_.Key(key);
        w_.Bool(v);
        return *this;
    }
    std::string text() const { return std::string(buffer_.GetString(), buffer_.GetSize()); }

  private:
    // Must stay declared before w_, which is constructed with a reference to it.
    rapidjson::StringBuffer buffer_;
    Writer w_;
};

// {"Retcode": code, "Messagee": message}
std::string retcodeAnswer(int code, const std::string& message);

// Local date ("2024-05-01") and time ("20:15") of a time stamp, as the record pages show them.
std::string dateText(std::int64_t seconds);
std::string timeText(std::int64_t seconds);

}  // namespace server::web
