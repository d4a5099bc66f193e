#pragma once
// Walking a layout file for the tests that check it against the code: a node by a short path,
// and every picture the file names.

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/Node.h"

namespace mjtest {

// "a/b": b is a direct child of a (found anywhere below the root); "b": anywhere below it.
inline eng::Node* lookUp(eng::Node* root, const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return root->seekByName(path);
    eng::Node* parent = root->seekByName(path.substr(0, slash));
    return parent ? parent->getChildByName(path.substr(slash + 1)) : nullptr;
}

inline void collectPictures(const rapidjson::Value& v, std::vector<std::string>& out) {
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            const std::string key = it->name.GetString();
            const bool picture = key == "texture" || key == "normal" || key == "pressed" ||
                                 key == "disabled" || key == "backgroundImage" || key == "background" ||
                                 key == "cross" || key == "charMap";
            if (picture && it->value.IsString()) out.push_back(it->value.GetString());
            collectPictures(it->value, out);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) collectPictures(e, out);
    }
}

}  // namespace mjtest
