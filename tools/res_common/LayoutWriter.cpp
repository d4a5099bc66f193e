/*
 * Turns a tree of layout nodes and a timeline into indented JSON text and can write text to a
 * file. Callers build the tree with put() and add(), then layoutFileText() walks it: node() calls
 * itself for the children, and value() picks the JSON form from the type held. The text is
 * complete in memory before writeTextFile() is given it.
 */
#include "tools/res_common/LayoutWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void number(Writer& w, double v) {
    // Whole numbers stay integers so that the files read as hand-made ones do.
    if (v == static_cast<double>(static_cast<long long>(v)))
        w.Int64(static_cast<long long>(v));
    else
        w.Double(v);
}

void value(Writer& w, const LayoutNode::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        w.String(s->c_str(), rapidjson::SizeType(s->size()));
    } else if (const auto* d = std::get_if<double>(&v)) {
        number(w, *d);
    } else if (const auto* b = std::get_if<bool>(&v)) {
        w.Bool(*b);
    } else {
        // This branch takes whatever is left to be a list of numbers; a further type in
        // LayoutNode::Value needs its own branch above, or std::get would throw.
        w.StartArray();
        for (double x : std::get<std::vector<double>>(v)) number(w, x);
        w.EndArray();
    }
}

void node(Writer& w, const LayoutNode& n) {
    w.StartObject();
    for (const auto& [key, v] : n.keys()) {
        w.Key(key.c_str());
        value(w, v);
    }
    // A leaf gets no "children" key at all. The name is taken by this list, so a property should
    // not use it.
    if (!n.children().empty()) {
        w.Key("children");
        w.StartArray();
        for (const LayoutNode& c : n.children()) node(w, c);
        w.EndArray();
    }
    w.EndObject();
}

void timeline(Writer& w, const Timeline& t) {
    w.StartObject();
    w.Key("fps");
    w.Int(t.fps);
    w.Key("duration");
    w.Int(t.duration);
    w.Key("animations");
    w.StartArray();
    for (const TimelineRange& r : t.ranges) {
        w.StartObject();
        w.Key("name");
        w.String(r.name.c_str());
        w.Key("start");
        w.Int(r.start);
        w.Key("end");
        w.Int(r.end);
        w.EndObject();
    }
    w.EndArray();
    w.Key("tracks");
    w.StartArray();
    for (const TimelineTrack& track : t.tracks) {
        w.StartObject();
        w.Key("target");
        w.String(track.target.c_str());
        w.Key("property");
        w.String(track.property.c_str());
        w.Key("keys");
        w.StartArray();
        for (const TimelineKey& k : track.keys) {
            w.StartObject();
            w.Key("frame");
            w.Int(k.frame);
            w.Key("value");
            // A single number is written bare, as 5 and not [5]; other lengths, including zero,
            // become an array.
            if (k.value.size() == 1)
                number(w, k.value[0]);
            else
                value(w, k.value);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

LayoutNode::LayoutNode(const std::string& type, const std::string& name) {
    set("type", type);
    if (!name.empty()) set("name", name);
}

// A key that is already there keeps its place and gets the new value, so keys stay unique.
// Returning the node allows chained calls.
LayoutNode& LayoutNode::put(const std::string& key, Value v) {
    for (auto& [k, old] : keys_)
        if (k == key) {
            old = std::move(v);
            return *this;
        }
    keys_.emplace_back(key, std::move(v));
    return *this;
}

LayoutNode& LayoutNode::add(LayoutNode child) {
    children_.push_back(std::move(child));
    return *this;
}

std::string layoutFileText(const LayoutNode& root, const Timeline& t) {
    rapidjson::StringBuffer out;
    Writer w(out);
    // Indentation and format are set before the first token so that they apply to the whole text.
    // Short lists such as [10, 20] then stay on one line.
    w.SetIndent(' ', 2);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("root");
    node(w, root);
    w.Key("timeline");
    timeline(w, t);
    w.EndObject();
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends as they are in the text on any platform, and trunc replaces
    // an existing file. If opening fails, the stream stays failed and the result is false.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return bool(f);
}
