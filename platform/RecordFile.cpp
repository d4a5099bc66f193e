/*
 * Stores value maps as JSON text, one object per line, and reads them back. appendRecord()
 * serialises through the recursive writeValue() and adds the line to the file; readRecords()
 * parses line by line and rebuilds the maps with readValue(). The file is opened and closed within
 * each call, so no handle is kept between calls.
 */
#include "platform/RecordFile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace platform {

namespace {

void writeValue(rapidjson::Writer<rapidjson::StringBuffer>& w, const eng::Value& v) {
    switch (v.getType()) {
        case eng::Value::Type::Null:
            w.Null();
            break;
        case eng::Value::Type::Bool:
            w.Bool(v.asBool());
            break;
        case eng::Value::Type::Int:
            w.Int64(v.asInt64());
            break;
        case eng::Value::Type::Double:
            w.Double(v.asDouble());
            break;
        case eng::Value::Type::String: {
            const std::string s = v.asString();
            // The explicit length keeps a string with an embedded zero byte whole.
            w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
            break;
        }
        case eng::Value::Type::Vector:
            w.StartArray();
            for (const auto& e : v.asValueVector()) writeValue(w, e);
            w.EndArray();
            break;
        case eng::Value::Type::Map:
            w.StartObject();
            for (const auto& [k, e] : v.asValueMap()) {
                w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
                writeValue(w, e);
            }
            w.EndObject();
            break;
    }
}

eng::Value readValue(const rapidjson::Value& v) {
    if (v.IsBool()) return eng::Value(v.GetBool());
    // Integers are tested before IsNumber(), which is true for them too. So 5 is read as an
    // integer and 5.0 as a double, while 9223372036854775808, one above the int64 range, falls
    // through to a double.
    if (v.IsInt64()) return eng::Value(static_cast<int64_t>(v.GetInt64()));
    if (v.IsNumber()) return eng::Value(v.GetDouble());
    if (v.IsString()) return eng::Value(std::string(v.GetString(), v.GetStringLength()));
    if (v.IsArray()) {
        eng::ValueVector out;
        for (const auto& e : v.GetArray()) out.push_back(readValue(e));
        return eng::Value(std::move(out));
    }
    if (v.IsObject()) {
        eng::ValueMap out;
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
            out[std::string(it->name.GetString(), it->name.GetStringLength())] = readValue(it->value);
        return eng::Value(std::move(out));
    }
    return eng::Value();
}

}  // namespace

bool appendRecord(const std::string& fileName, const eng::ValueMap& fields) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    writeValue(w, eng::Value(fields));
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + fileName;
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        ENG_LOGW("cannot append to %s", path.c_str());
        return false;
    }
    bool ok = std::fwrite(sb.GetString(), 1, sb.GetSize(), f) == sb.GetSize() && std::fputc('\n', f) != EOF;
    // fclose() stands first so that it runs even after a failed write; it also flushes, so a full
    // disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

std::vector<eng::ValueMap> readRecords(const std::string& fileName) {
    std::vector<eng::ValueMap> out;
    std::ifstream in(eng::FileUtils::getInstance()->getWritablePath() + fileName);
    std::string line;
    // The JSON writer escapes line breaks inside strings, so a record never spans two lines.
    while (std::getline(in, line)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str(), line.size());
        // A line that isn't a valid JSON object is skipped, so the result may hold fewer entries
        // than the file has lines.
        if (doc.HasParseError() || !doc.IsObject()) continue;
        eng::Value v = readValue(doc);
        out.push_back(v.asValueMap());
    }
    return out;
}

}  // namespace platform
