#pragma once
// Finding nodes of a loaded layout by name or tag through a whole subtree (depth-first,
// pre-order, the root itself first).

#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

class Helper {
  public:
    static Widget* seekWidgetByName(Node* root, const std::string& name);
    static Widget* seekWidgetByTag(Node* root, int tag);
    // Any node, widget or not (sprites, armatures).
    static Node* seekNodeByName(Node* root, const std::string& name);
    static Node* seekNodeByTag(Node* root, int tag);
    // `length` characters from character `start`.
    static std::string getSubStringOfUTF8String(const std::string& s, size_t start, size_t length);
};

}  // namespace eng::ui
