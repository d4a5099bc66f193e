/*
 * Searches a node tree for the first match and cuts strings by character. The four seek functions
 * share one recursive template and differ only in their predicate.
 */
#include "engine/ui/Helper.h"

#include "engine/ui/Font.h"

namespace eng::ui {

namespace {
template <class Match>
Node* seek(Node* n, const Match& match) {
    if (!n) return nullptr;
    // The node is tested before its children, so a parent wins over a descendant with the same
    // name.
    if (match(n)) return n;
    for (Node* c : n->getChildren())
        if (Node* found = seek(c, match)) return found;
    return nullptr;
}
}  // namespace

Widget* Helper::seekWidgetByName(Node* root, const std::string& name) {
    // The predicate also demands a Widget, which makes the cast valid and lets the search go on
    // past a plain node of the same name.
    return static_cast<Widget*>(
        seek(root, [&](Node* n) { return n->getName() == name && dynamic_cast<Widget*>(n) != nullptr; }));
}

Widget* Helper::seekWidgetByTag(Node* root, int tag) {
    return static_cast<Widget*>(
        seek(root, [&](Node* n) { return n->getTag() == tag && dynamic_cast<Widget*>(n) != nullptr; }));
}

Node* Helper::seekNodeByName(Node* root, const std::string& name) {
    return seek(root, [&](Node* n) { return n->getName() == name; });
}

Node* Helper::seekNodeByTag(Node* root, int tag) {
    return seek(root, [&](Node* n) { return n->getTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& s, size_t start, size_t length) {
    const std::vector<uint32_t> cps = utf8Decode(s);
    if (start >= cps.size()) return "";
    return utf8Encode(cps, start, start + length);
}

}  // namespace eng::ui
