#pragma once
// One tile on the table: a body picture (with an optional face on it) placed where the slot table
// says for its direction, kind, group and slot, plus the marks a tile can carry: the giver arrow,
// the discard highlight, the ci badge and the meld shading.

#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/Types.h"

namespace eng {
class Sprite;
}
struct Card;

class BQT_CardSprite : public eng::Node {
  public:
    static constexpr int kArrowTag = 627;
    static constexpr int kOutSpriteTag = 623;
    static constexpr int kCiFlagTag = 624;
    static constexpr int kBlackTag = 625;
    static constexpr float kRaise = 15;  // how far a chosen hand tile rises

    // The tile-back colour chosen by the player; every body picture name ends in it.
    static int m_iColrIndex;

    // Null when the slot table has no row for the tile or its body picture cannot be loaded.
    static BQT_CardSprite* create(uint8_t cardValue, int direction, int kind, int slot, int group,
                                  bool showArrow = false, int whoGive = 0);

    // Looks the row up again with `group` and re-applies picture, position, z-order and face.
    bool refresh(int group, bool flag = false);

    void setSelected(bool selected);
    bool isSelected() const { return m_bSelected; }
    void setActice(bool active);
    bool isActice() const { return m_bActive; }
    void setBlocked(bool blocked) { m_bBlocked = blocked; }
    bool isBlocked() const { return m_bBlocked; }

    // Plays the tile's voice line with the seat's gender.
    void speak();
    // The discard highlight.
    void displayOutSprite(bool show);
    bool hasOutSprite() const;
    // The arrow pointing at the giver.
    void displayJianTou(bool show);
    bool hasJianTou() const;
    std::string getJianTouPicture() const;
    // The ci badge.
    void displayCiFlag(bool show);
    bool hasCiFlag() const;
    // The meld shading overlay (also marks the tile blocked).
    void displayBlack();
    bool hasBlack() const;
    // Switches the body to another colour index (the class-wide index is not changed).
    bool changeColor(int colorIndex);

    // 3 for the player himself, 2 for the seat to his right, 1 opposite, 0 left; -1 for no seat.
    static int getIndexByWhoGiveCard(int ownDirection, int whoGive);
    // Voice id of a tile: colour 0..3, face index 0..8 (0..6 for colour 3); -1 otherwise.
    static int outCardSoundEffect(int colour, int faceIndex);
    // 1 or 2 as recorded for the player at that direction, 255 when there is none.
    static int getGenderWithChildId(int direction);

    uint8_t getCardValue() const { return m_cbCardValue; }
    int getDirection() const { return m_iDirection; }
    int getCardType() const { return m_iCardType; }
    int getGroup() const { return m_iGroup; }
    int getSlot() const { return m_iSlot; }
    void setSlot(int slot) { m_iSlot = slot; }
    int getWhoGive() const { return m_iWhoGive; }
    int getGender() const { return m_iGender; }
    int getSoundId() const { return m_iSoundId; }
    bool hasFace() const { return m_pFace != nullptr; }
    const std::string& getPictureName() const { return m_strPicture; }
    std::string getFacePictureName() const { return m_strFace; }
    // Where the tile rests when neither chosen nor moving (the centre, layer coordinates).
    const eng::Vec2& getRestPosition() const { return m_restPosition; }
    void setRestPosition(const eng::Vec2& p);
    eng::Size getBodySize() const;
    eng::Sprite* getBody() const { return m_pBody; }
    eng::Sprite* getFace() const { return m_pFace; }

    // The picture naming rules, public for the tests that check every picture exists.
    static std::string bodyPictureName(const std::string& rowPicture, int kind, bool coverClaimed,
                                       int colorIndex);
    static std::string facePictureName(const std::string& rowFace, uint8_t cardValue);
    static std::string withColorIndex(const std::string& picture, int colorIndex);

  protected:
    BQT_CardSprite() = default;
    bool initWithCard(uint8_t cardValue, int direction, int kind, int slot, int group, bool showArrow,
                      int whoGive);
    bool applyRow(const Card& row);
    // Rest position, raised while chosen or active.
    void placeByState();

    bool m_bSelected = false;
    bool m_bActive = false;
    bool m_bBlocked = false;
    int m_iGender = 1;
    int m_iSoundId = -1;
    int m_iWhoGive = 0;
    eng::Sprite* m_pBody = nullptr;
    eng::Sprite* m_pFace = nullptr;
    int m_iDirection = 0;
    int m_iCardType = 0;
    int m_iGroup = 0;
    int m_iSlot = 0;
    uint8_t m_cbCardValue = 0;
    eng::Vec2 m_restPosition;
    std::string m_strPicture;
    std::string m_strFace;
    bool m_bShowArrow = false;
    bool m_bArrowWanted = false;  // the arrow belongs on this tile (kept across refreshes)
};
