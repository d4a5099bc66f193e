#pragma once
// Writes layout files in the engine's JSON format (engine/layout/LayoutLoader.h): a tree of nodes
// with their keys, and a timeline with named frame ranges and tracks.

#include <string>
#include <utility>
#include <variant>
#include <vector>

class LayoutNode {
  public:
    using Value = std::variant<std::string, double, bool, std::vector<double>>;

    explicit LayoutNode(const std::string& type, const std::string& name = "");

    // A later value for the same key replaces the earlier one.
    LayoutNode& set(const std::string& key, const std::string& text) { return put(key, Value(text)); }
    LayoutNode& set(const std::string& key, const char* text) { return put(key, Value(std::string(text))); }
    LayoutNode& set(const std::string& key, double number) { return put(key, Value(number)); }
    LayoutNode& set(const std::string& key, int number) { return put(key, Value(double(number))); }
    LayoutNode& set(const std::string& key, bool flag) { return put(key, Value(flag)); }
    LayoutNode& set(const std::string& key, std::vector<double> numbers) {
        return put(key, Value(std::move(numbers)));
    }
    LayoutNode& at(double x, double y) { return set("position", std::vector<double>{x, y}); }
    LayoutNode& size(double w, double h) { return set("size", std::vector<double>{w, h}); }
    LayoutNode& anchor(double x, double y) { return set("anchor", std::vector<double>{x, y}); }
    LayoutNode& hidden() { return set("visible", false); }
    LayoutNode& add(LayoutNode child);

    const std::vector<std::pair<std::string, Value>>& keys() const { return keys_; }
    const std::vector<LayoutNode>& children() const { return children_; }

  private:
    LayoutNode& put(const std::string& key, Value value);

    std::vector<std::pair<std::string, Value>> keys_;
    std::vector<LayoutNode> children_;
};

struct TimelineKey {
    int frame = 0;
    std::vector<double> value;  // one number, or a pair
};

struct TimelineTrack {
    std::string target, property;
    std::vector<TimelineKey> keys;
};

struct TimelineRange {
    std::string name;
    int start = 0, end = 0;
};

struct Timeline {
    int fps = 60;
    int duration = 15;
    std::vector<TimelineRange> ranges;
    std::vector<TimelineTrack> tracks;
};

// The whole file: the root node and the timeline.
std::string layoutFileText(const LayoutNode& root, const Timeline& timeline);
// False when the file cannot be written.
bool writeTextFile(const std::string& path, const std::string& text);
