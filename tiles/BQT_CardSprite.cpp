/*
 * Draws one mahjong tile as a node with a body sprite, on which the face and the marks (arrow,
 * flag, shade, discard mark) sit as children. create() derives sound and card type from the
 * arguments, looks up the layout row for direction, type, slot and group, and hands it to
 * applyRow(), which picks the pictures and places the tile. refresh() repeats the lookup for
 * another group and goes through applyRow() again. Selection and activation only shift the tile
 * from its rest position. The marks are found by tag, so they need the body to exist first.
 */
#include "tiles/BQT_CardSprite.h"

#include <cstdio>

#include "app/sound/PlaySound.h"
#include "engine/Log.h"
#include "engine/ui/Sprite.h"
#include "tiles/BQT_TileLayerHost.h"
#include "tiles/TileTypes.h"
#include "tiles/XmlParser.h"

namespace {

constexpr int kSelectSound = 20;

// Works on the first "board" only: "a_board_0.png" becomes "a_cover_board_0.png". A name without
// it comes back unchanged.
std::string insertCover(const std::string& picture) {
    const size_t at = picture.find("board");
    if (at == std::string::npos) return picture;
    return picture.substr(0, at) + "cover_" + picture.substr(at);
}

std::string replaceTableByKou(const std::string& picture) {
    const size_t at = picture.find("table");
    if (at == std::string::npos) return picture;
    // The 5 is the length of "table", so "a_table_0.png" becomes "a_kou_0.png".
    return picture.substr(0, at) + "kou" + picture.substr(at + 5);
}

// Takes the result of getIndexByWhoGiveCard(); its -1 for an invalid seat ends in the default, and
// the null tells displayJianTou() to draw no arrow.
const char* arrowPicture(int relative) {
    switch (relative) {
        case 0:
            return "ORBA_Dir_Left.png";
        case 1:
            return "ORBA_Dir_Up.png";
        case 2:
            return "ORBA_Dir_Right.png";
        case 3:
            return "ORBA_Dir_Down.png";
        default:
            return nullptr;
    }
}

// Null for an unknown direction, in which case displayBlack() adds no shade.
const char* blackPicture(int direction) {
    switch (direction) {
        case USER_DIRECTION_SOUTH:
            return "south_card_zhe.png";
        case USER_DIRECTION_WEST:
            return "east_card_zhe.png";
        case USER_DIRECTION_NORTH:
            return "north_card_zhe.png";
        case USER_DIRECTION_EAST:
            return "west_card_zhe.png";
        default:
            return nullptr;
    }
}

}  // namespace

// Shared by all tiles and read in applyRow(). Changing it repaints nothing by itself; a tile takes
// it up at its next refresh(), which also replaces a colour set through changeColor().
int BQT_CardSprite::m_iColrIndex = 0;

// The tile is returned autoreleased, so the caller has to add it to a parent or retain it. Null
// means that no layout row was found or the body picture did not load.
BQT_CardSprite* BQT_CardSprite::create(uint8_t cardValue, int direction, int kind, int slot, int group,
                                       bool showArrow, int whoGive) {
    auto* s = new BQT_CardSprite();
    if (s->initWithCard(cardValue, direction, kind, slot, group, showArrow, whoGive)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Replaces everything from the last underscore on, extension included: "a_board_0.png" with index
// 2 gives "a_board_2.png".
std::string BQT_CardSprite::withColorIndex(const std::string& picture, int colorIndex) {
    const size_t at = picture.rfind('_');
    if (at == std::string::npos) return picture;
    return picture.substr(0, at) + "_" + std::to_string(colorIndex) + ".png";
}

// A concealed gang tile gets the cover picture in any case, a gang tile only when it is the
// claimed one. The colour goes in last and touches only the end of the name.
std::string BQT_CardSprite::bodyPictureName(const std::string& rowPicture, int kind, bool coverClaimed,
                                            int colorIndex) {
    std::string name = rowPicture;
    if (kind == CARD_TYPE_KOU) name = replaceTableByKou(name);
    if (kind == CARD_TYPE_ANGANG || (kind == CARD_TYPE_GANG && coverClaimed)) name = insertCover(name);
    return withColorIndex(name, colorIndex);
}

// The value is written in hex without a leading zero: "f_0.png" gives "f_15.png" for 0x15 but
// "f_5.png" for 0x05. The longest result, "ff.png", fits the buffer with its terminator.
std::string BQT_CardSprite::facePictureName(const std::string& rowFace, uint8_t cardValue) {
    const size_t at = rowFace.rfind('_');
    const std::string stem = at == std::string::npos ? std::string() : rowFace.substr(0, at + 1);
    char value[8];
    std::snprintf(value, sizeof value, "%x.png", cardValue);
    return stem + value;
}

// Gives 3 for the own seat, 2 for the next direction, 1 for the one opposite and 0 for the
// previous one; -1 if whoGive is no seat.
int BQT_CardSprite::getIndexByWhoGiveCard(int ownDirection, int whoGive) {
    if (!isSeatDirection(whoGive)) return -1;
    // Adding 4 makes a negative remainder positive: own 3 and giver 0 give -3, then 1, and so
    // index 2.
    const int d = ((whoGive - ownDirection) % 4 + 4) % 4;
    static constexpr int kRelative[4] = {3, 2, 1, 0};
    return kRelative[d];
}

// faceIndex counts from 0. The first three colours use every second id, so colour 0 with index 4
// gives 87 + 8 = 95; colour 3 has seven consecutive ids, 105 to 111. Anything outside gives -1,
// which speak() treats as silence.
int BQT_CardSprite::outCardSoundEffect(int colour, int faceIndex) {
    if (faceIndex < 0) return -1;
    switch (colour) {
        case 0:
            return faceIndex < 9 ? 87 + 2 * faceIndex : -1;
        case 1:
            return faceIndex < 9 ? 50 + 2 * faceIndex : -1;
        case 2:
            return faceIndex < 9 ? 69 + 2 * faceIndex : -1;
        case 3:
            return faceIndex < 7 ? 105 + faceIndex : -1;
        default:
            return -1;
    }
}

int BQT_CardSprite::getGenderWithChildId(int direction) {
    BQT_TileLayerHost* host = BQT_TileLayerHost::current();
    // Without a current host the answer is 255, which initWithCard() turns into gender 1 like
    // every value other than 2.
    return host ? host->getGenderWithChildId(direction) : 255;
}

bool BQT_CardSprite::initWithCard(uint8_t cardValue, int direction, int kind, int slot, int group,
                                  bool showArrow, int whoGive) {
    if (!Node::init()) return false;
    // The high four bits are the colour and the low four the face counted from 1: 0x25 is colour
    // 2, face 5, and gets sound 69 + 2 * 4 = 77. Face 0 has no sound.
    const int colour = cardValue >> 4;
    const int face = cardValue & 0x0F;
    m_iSoundId = face == 0 ? -1 : outCardSoundEffect(colour, face - 1);
    m_iGender = getGenderWithChildId(direction) == 2 ? 2 : 1;

    m_cbCardValue = cardValue;
    m_iDirection = direction;
    m_iSlot = slot;
    m_iGroup = group;
    m_iWhoGive = whoGive;
    // A peng tile is kept as a gang tile; the fourth tile of a concealed gang shows its face.
    m_iCardType = kind;
    if (kind == CARD_TYPE_PENG || (kind == CARD_TYPE_ANGANG && slot == 3)) m_iCardType = CARD_TYPE_GANG;
    // Tests kind and not m_iCardType, because a peng has already become a gang there and would
    // lose its own arrow slot.
    m_bArrowWanted = showArrow && (((kind == CARD_TYPE_GANG || kind == CARD_TYPE_ANGANG) && slot == 3) ||
                                   (kind == CARD_TYPE_PENG && slot == 1));

    const Card* row = XmlParser::getInstance()->findCard(direction, m_iCardType, slot, group);
    if (!row) {
        ENG_LOGW("tile %x: no slot row for direction %d kind %d group %d slot %d", cardValue, direction, kind,
                 group, slot);
        return false;
    }
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    // The arrow comes after this step, since it is attached to the body and placed by the body's
    // size.
    if (!applyRow(*row)) return false;
    if (m_bArrowWanted) displayJianTou(true);
    return true;
}

// Serves both the first layout and later ones, so it reuses sprites that exist. Only a body that
// fails to load makes it return false; a missing face is logged and the tile stays usable.
bool BQT_CardSprite::applyRow(const Card& row) {
    const int relative = getIndexByWhoGiveCard(m_iDirection, m_iWhoGive);
    // The tile whose slot equals the giver's index is turned over: a giver in the next direction
    // has index 2, so slot 2 is covered. This also covers peng tiles, which are stored as gang.
    // Index 3 is left out, so the tile in slot 3 keeps its face.
    const bool covered = m_iCardType == CARD_TYPE_GANG && relative == m_iSlot && relative != 3;
    const std::string body = bodyPictureName(row.picture, m_iCardType, covered, m_iColrIndex);
    if (!m_pBody) {
        m_pBody = eng::Sprite::create(body);
        if (!m_pBody) {
            ENG_LOGW("tile body %s cannot be loaded", body.c_str());
            return false;
        }
        m_pBody->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        // The texture is loaded only if the name changed; m_strPicture is updated after success,
        // so it keeps naming the picture on show.
        addChild(m_pBody);
    } else if (body != m_strPicture && !m_pBody->setTexture(body)) {
        ENG_LOGW("tile body %s cannot be loaded", body.c_str());
        return false;
    }
    m_strPicture = body;
    setContentSize(m_pBody->getContentSize());
    m_pBody->setPosition(eng::Vec2::ZERO);

    // The row gives the position at rest; placeByState() adds the lift, so a selected tile stays
    // raised through a new layout.
    m_restPosition = eng::Vec2(row.x, row.y);
    setLocalZOrder(row.zOrder);
    placeByState();

    const bool faceShown =
        !row.face.empty() && !covered && m_iCardType != CARD_TYPE_ANGANG && m_iCardType != CARD_TYPE_KOU;
    const std::string face = faceShown ? facePictureName(row.face, m_cbCardValue) : std::string();
    // An unchanged face sprite is kept. The stored name is cleared first, so that after a failed
    // load the next layout tries again.
    if (face != m_strFace || !faceShown) {
        if (m_pFace) {
            m_pFace->removeFromParent();
            m_pFace = nullptr;
        }
        m_strFace.clear();
        if (faceShown) {
            m_pFace = eng::Sprite::create(face);
            if (m_pFace) {
                m_pBody->addChild(m_pFace, 0);
                m_strFace = face;
            } else {
                ENG_LOGW("tile face %s cannot be loaded", face.c_str());
            }
        }
    }
    // Runs for a kept face too, because another row may put it elsewhere.
    if (m_pFace) m_pFace->setPosition(row.faceX, row.faceY);
    return true;
}

// If no row exists for the new group, the tile keeps its old group and look.
bool BQT_CardSprite::refresh(int group, bool /*flag*/) {
    const Card* row = XmlParser::getInstance()->findCard(m_iDirection, m_iCardType, m_iSlot, group);
    if (!row) {
        ENG_LOGW("tile %x: no slot row for direction %d kind %d group %d slot %d", m_cbCardValue,
                 m_iDirection, m_iCardType, group, m_iSlot);
        return false;
    }
    m_iGroup = group;
    if (!applyRow(*row)) return false;
    // The arrow and flag positions depend on the body size, which may have changed, so both are
    // built anew.
    if (hasJianTou()) displayJianTou(true);
    if (hasCiFlag()) displayCiFlag(true);
    return true;
}

// Holds until the next applyRow(), which puts the row's position back.
void BQT_CardSprite::setRestPosition(const eng::Vec2& p) {
    m_restPosition = p;
    placeByState();
}

eng::Size BQT_CardSprite::getBodySize() const {
    return m_pBody ? m_pBody->getContentSize() : eng::Size::ZERO;
}

void BQT_CardSprite::placeByState() {
    // Computed from the rest position each time, so repeated calls do not add up, and a tile both
    // selected and active is raised just once.
    const float lift = (m_bSelected || m_bActive) ? kRaise : 0.0f;
    setPosition(m_restPosition.x, m_restPosition.y + lift);
}

void BQT_CardSprite::setSelected(bool selected) {
    // Taken before the flag is overwritten, so the sound plays only on the change to selected and
    // not when an already selected tile is selected again.
    const bool rising = selected && !m_bSelected;
    m_bSelected = selected;
    placeByState();
    if (rising) PlaySoundById(kSelectSound, false, m_iGender);
}

void BQT_CardSprite::setActice(bool active) {
    m_bActive = active;
    placeByState();
}

void BQT_CardSprite::speak() {
    if (m_iSoundId >= 0) PlaySoundById(m_iSoundId, false, m_iGender);
}

void BQT_CardSprite::displayOutSprite(bool show) {
    if (!m_pBody) return;
    // Removing the old mark first keeps a second call from stacking two; the arrow and the flag
    // work the same way.
    m_pBody->removeChildByTag(kOutSpriteTag);
    if (!show) return;
    const bool upright = m_iDirection == USER_DIRECTION_SOUTH || m_iDirection == USER_DIRECTION_NORTH;
    eng::Sprite* mark = eng::Sprite::create(upright ? "ORBA_DisCardZhe1.png" : "ORBA_DisCardZhe2.png");
    if (!mark) return;
    const eng::Size s = getBodySize();
    mark->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    if (upright)
        mark->setPosition(s.width / 2 - 0.5f, s.height / 2 + 8);
    else
        mark->setPosition(s.width / 2, s.height / 2 + 8.5f);
    m_pBody->addChild(mark, 1, kOutSpriteTag);
}

bool BQT_CardSprite::hasOutSprite() const {
    return m_pBody && m_pBody->getChildByTag(kOutSpriteTag);
}

void BQT_CardSprite::displayJianTou(bool show) {
    if (!m_pBody) return;
    m_pBody->removeChildByTag(kArrowTag);
    if (!show) return;
    const char* picture = arrowPicture(getIndexByWhoGiveCard(m_iDirection, m_iWhoGive));
    if (!picture) {
        ENG_LOG("座椅号错误");
        return;
    }
    eng::Sprite* arrow = eng::Sprite::create(picture);
    if (!arrow) return;
    const eng::Size s = getBodySize();
    arrow->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    // The picture depends on the giver relative to the owner; the position and rotation here then
    // fit it to the side on which the owner sits.
    switch (m_iDirection) {
        case USER_DIRECTION_SOUTH:
            arrow->setPosition(s.width / 2, s.height);
            break;
        case USER_DIRECTION_EAST:
            arrow->setPosition(0, s.height * 2 / 3);
            arrow->setRotation(-90);
            break;
        case USER_DIRECTION_NORTH:
            arrow->setPosition(s.width / 2, s.height / 4);
            arrow->setRotation(180);
            break;
        case USER_DIRECTION_WEST:
            arrow->setPosition(s.width, s.height * 2 / 3);
            arrow->setRotation(90);
            break;
        default:
            break;
    }
    // The node name carries the picture name, which getJianTouPicture() reads back.
    arrow->setName(picture);
    // The layers on the body are face 0, discard mark 1, flag 5, shade 6 and arrow 7, so the arrow
    // stays visible on a shaded tile.
    m_pBody->addChild(arrow, 7, kArrowTag);
}

bool BQT_CardSprite::hasJianTou() const {
    return m_pBody && m_pBody->getChildByTag(kArrowTag);
}

std::string BQT_CardSprite::getJianTouPicture() const {
    eng::Node* arrow = m_pBody ? m_pBody->getChildByTag(kArrowTag) : nullptr;
    return arrow ? arrow->getName() : std::string();
}

void BQT_CardSprite::displayCiFlag(bool show) {
    if (!m_pBody) return;
    m_pBody->removeChildByTag(kCiFlagTag);
    if (!show) return;
    eng::Sprite* flag = eng::Sprite::create("ORBA_CiFlag.png");
    if (!flag) return;
    flag->setAnchorPoint(eng::Vec2(0, 1));
    // With the anchor at the top left corner, the flag's top edge lies 27 below the top of the
    // body: at height 100 it is at y 73.
    flag->setPosition(2, getBodySize().height - 27);
    m_pBody->addChild(flag, 5, kCiFlagTag);
}

bool BQT_CardSprite::hasCiFlag() const {
    return m_pBody && m_pBody->getChildByTag(kCiFlagTag);
}

void BQT_CardSprite::displayBlack() {
    // Set before the checks, so the tile counts as blocked even if no shade can be drawn.
    m_bBlocked = true;
    const char* picture = blackPicture(m_iDirection);
    if (!m_pBody || !picture || m_pBody->getChildByTag(kBlackTag)) return;
    eng::Sprite* shade = eng::Sprite::create(picture);
    if (!shade) return;
    shade->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    shade->setPosition(0, 0);
    m_pBody->addChild(shade, 6, kBlackTag);
}

bool BQT_CardSprite::hasBlack() const {
    return m_pBody && m_pBody->getChildByTag(kBlackTag);
}

bool BQT_CardSprite::changeColor(int colorIndex) {
    // Starts from the picture on show, so a cover or kou part already in the name survives the
    // change of colour.
    const std::string name = withColorIndex(m_strPicture, colorIndex);
    if (!m_pBody || !m_pBody->setTexture(name)) {
        ENG_LOGW("tile body %s cannot be loaded", name.c_str());
        return false;
    }
    m_strPicture = name;
    return true;
}
