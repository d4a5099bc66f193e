/*
 * Turns the slot XML into a growing vector of rows plus an index from direction, row kind, group
 * and slot to the first row with that key. LoadXml reads the file and skips text it has already
 * parsed, LoadXmlText does the parsing, and findCard maps the tile kind to its row kind before it
 * looks in the index. The index holds positions, not pointers, so it stays right while the vector
 * grows.
 */
#include "tiles/XmlParser.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "tiles/TileTypes.h"

namespace {

XmlParser* g_instance = nullptr;

int toInt(const char* text) {
    return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

}  // namespace

XmlParser* XmlParser::getInstance() {
    if (!g_instance) g_instance = new XmlParser();
    return g_instance;
}

void XmlParser::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

int XmlParser::directionFromWord(const std::string& word) {
    if (word == "south") return USER_DIRECTION_SOUTH;
    if (word == "east") return USER_DIRECTION_EAST;
    if (word == "north") return USER_DIRECTION_NORTH;
    if (word == "west") return USER_DIRECTION_WEST;
    return USER_DIRECTION_NONE;
}

int XmlParser::kindFromWord(const std::string& word) {
    if (word == "hand") return CARD_TYPE_HAND;
    if (word == "gang") return CARD_TYPE_GANG;
    if (word == "table") return CARD_TYPE_TABLE;
    if (word == "discard") return CARD_TYPE_DISCARD;
    if (word == "chupai") return CARD_TYPE_CHUPAI;
    if (word == "Tinghu") return CARD_TYPE_TINGHU;
    if (word == "endcard") return CARD_TYPE_ENDCARD;
    return -1;
}

int XmlParser::rowKindFor(int tileKind) {
    if (tileKind == CARD_TYPE_PENG || tileKind == CARD_TYPE_ANGANG) return CARD_TYPE_GANG;
    if (tileKind == CARD_TYPE_KOU) return CARD_TYPE_TABLE;
    return tileKind;
}

bool XmlParser::LoadXml(const std::string& file) {
    bool ok = false;
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile(file, &ok);
    if (!ok) {
        ENG_LOG("can not read xml file");
        return false;
    }
    // The comparison is by content, so the same text under another file name is skipped too. Text
    // is remembered only after it parsed, so a failed load can be tried again.
    for (const std::string& seen : loadedTexts_)
        if (seen == text) return true;
    if (!LoadXmlText(text)) return false;
    loadedTexts_.push_back(text);
    return true;
}

bool XmlParser::LoadXmlText(const std::string& text) {
    tinyxml2::XMLDocument doc;
    doc.Parse(text.c_str(), text.size());
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        ENG_LOG("read root node error");
        return false;
    }
    // A row whose direction or kind word is unknown inherits the field from the row before; the
    // first row starts from values no tile asks for.
    Card previous;
    previous.direction = USER_DIRECTION_NONE;
    previous.kind = -1;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* values[11] = {};
        int n = 0;
        // Attributes count by position, not by name, so reordering them in the file would shift
        // the fields. Missing ones stay null and read as 0 or an empty string; those after the
        // eleventh are ignored.
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a && n < 11; a = a->Next())
            values[n++] = a->Value();

        Card row;
        const int direction = directionFromWord(values[0] ? values[0] : "");
        row.direction = direction != USER_DIRECTION_NONE ? direction : previous.direction;
        const int kind = kindFromWord(values[1] ? values[1] : "");
        row.kind = kind >= 0 ? kind : previous.kind;
        row.group = toInt(values[2]);
        row.slot = toInt(values[3]);
        row.picture = values[4] ? values[4] : "";
        row.x = static_cast<float>(toInt(values[5]));
        row.y = static_cast<float>(toInt(values[6]));
        row.zOrder = toInt(values[7]);
        row.face = values[8] ? values[8] : "";
        row.faceX = static_cast<float>(toInt(values[9]));
        row.faceY = static_cast<float>(toInt(values[10]));

        // emplace leaves an existing key alone, which makes the first of several equal rows win.
        // The size is taken before the push because it is the position this row is about to get.
        first_.emplace(Key{row.direction, row.kind, row.group, row.slot}, cards_.size());
        cards_.push_back(row);
        previous = row;
    }
    return true;
}

const Card* XmlParser::findCard(int direction, int kind, int slot, int group) const {
    // A lookup for kind 3 searches the kind 2 rows. The result points into cards_, so do not keep
    // it across a further load or clear().
    auto it = first_.find(Key{direction, rowKindFor(kind), group, slot});
    return it == first_.end() ? nullptr : &cards_[it->second];
}

void XmlParser::clear() {
    cards_.clear();
    first_.clear();
    loadedTexts_.clear();
}
