#pragma once
// Small helpers shared by the table controller's sources: null-tolerant node and text setters and
// printf-style names.

#include <cstdio>
#include <string>

#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace bqt_table {

inline void showNode(eng::Node* n, bool visible) {
    if (n) n->setVisible(visible);
}

inline void setText(eng::ui::Text* t, const std::string& s) {
    if (t) t->setString(s);
}

template <class... Args>
std::string format(const char* fmt, Args... args) {
    char buf[192];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace bqt_table
