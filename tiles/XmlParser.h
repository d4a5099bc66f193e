#pragma once
// The tile slot table: where every tile of every seat stands and which pictures it shows, read from
// "CardInfoBQT.xml". Rows of later loads are appended; a lookup answers the first matching row.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// One slot row.
struct Card {
    int direction = 0;  // E_UserDirection
    int kind = 0;       // row kind: 0, 2, 4, 5, 7, 8 or 9
    int group = 0;      // hand: melds laid down; meld: the meld's number; else 0
    int slot = 0;
    std::string picture;  // tile body
    float x = 0, y = 0;   // position on the tile layer (the tile's centre)
    int zOrder = 0;
    std::string face;            // face picture ("" for none); only the part up to its last '_' is used
    float faceX = 0, faceY = 0;  // face centre inside the body
};

class XmlParser {
  public:
    static constexpr const char* kSlotFile = "CardInfoBQT.xml";

    static XmlParser* getInstance();
    static void destroyInstance();

    // Appends the rows of the slot file (found through the search paths). False when the file cannot
    // be read or has no root element; the table is then left as it was. Every table scene loads
    // it: the same text a second time would only add rows that lookups never reach (they take
    // the first match), so it is parsed once.
    bool LoadXml(const std::string& file = kSlotFile);
    // Same, from text in memory.
    bool LoadXmlText(const std::string& text);

    // The first row for a tile of this kind (kinds 1 and 3 use gang rows, kind 6 table rows).
    const Card* findCard(int direction, int kind, int slot, int group) const;
    const std::vector<Card>& getCards() const { return cards_; }
    void clear();

    static int rowKindFor(int tileKind);
    static int directionFromWord(const std::string& word);  // 0 for an unknown word
    static int kindFromWord(const std::string& word);       // -1 for an unknown word

  private:
    XmlParser() = default;
    using Key = std::tuple<int, int, int, int>;  // direction, row kind, group, slot
    std::vector<Card> cards_;
    std::map<Key, size_t> first_;
    std::vector<std::string> loadedTexts_;
};
