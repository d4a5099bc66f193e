#pragma once
// The nodes of the desk layout "ORBA_DeskLayer.csb" that the table controller works with, found by
// name once when the desk is loaded. Names ending in a view position (1 to 4) are kept in arrays
// indexed by position - 1.

#include <array>
#include <string>
#include <vector>

namespace eng {
class Armature;
class Node;
namespace ui {
class ImageView;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

struct BQT_DeskSeatNodes {
    eng::Node* panel = nullptr;  // "UserInfo_" + position
    eng::ui::Widget* head = nullptr;
    eng::ui::ImageView* face = nullptr;
    eng::Node* piao = nullptr;
    eng::Node* zhuang = nullptr;
    eng::Node* ming = nullptr;
    eng::Node* offline = nullptr;
    eng::Node* ready = nullptr;
    eng::Node* bg = nullptr;
    eng::ui::Text* name = nullptr;
    eng::ui::Text* card = nullptr;
};

struct BQT_DeskIpPanel {
    eng::Node* panel = nullptr;  // "ClickIP" + position
    eng::ui::Text* name = nullptr;
    eng::ui::Text* id = nullptr;
    eng::ui::Text* ip = nullptr;
};

struct BQT_DeskNodes {
    static constexpr const char* kLayout = "ORBA_DeskLayer.csb";
    static constexpr int kSeats = 4;

    eng::Node* root = nullptr;
    eng::ui::Widget* touchPanel = nullptr;
    eng::ui::ImageView* deskBg = nullptr;

    // Room data before the first hand.
    eng::Node* roomBg = nullptr;
    eng::ui::Text* roomText = nullptr;
    eng::ui::Text* wanText = nullptr;
    eng::ui::Text* juShuText = nullptr;
    eng::ui::Text* huText = nullptr;
    // Room data during the match.
    eng::Node* deskData = nullptr;
    eng::ui::Text* dataRoom = nullptr;
    eng::ui::Text* dataWan = nullptr;
    eng::ui::Text* dataFan = nullptr;
    // The ci tile and the base counters.
    eng::Node* deskHu = nullptr;
    eng::ui::ImageView* huCard = nullptr;
    eng::ui::ImageView* flowerPic = nullptr;
    eng::Node* gText = nullptr;
    eng::Node* zText = nullptr;
    eng::Node* cText = nullptr;
    eng::ui::Text* gNum = nullptr;
    eng::ui::Text* zNum = nullptr;
    eng::ui::Text* cNum = nullptr;

    eng::Node* sameIp = nullptr;
    std::array<eng::ui::Text*, kSeats> sameIpName{};
    std::array<eng::ui::Text*, kSeats> sameIpText{};
    eng::Node* waiting = nullptr;
    eng::Node* direction = nullptr;
    eng::ui::ImageView* directionTo = nullptr;
    eng::ui::Text* leastCard = nullptr;
    eng::Node* siceNode = nullptr;
    eng::Armature* sice1 = nullptr;
    eng::Armature* sice2 = nullptr;

    eng::ui::Widget* functionButton = nullptr;
    eng::ui::Widget* quYuButton = nullptr;
    eng::ui::Widget* yuYinButton = nullptr;
    eng::ui::Widget* jieSanButton = nullptr;
    eng::ui::Widget* inviteButton = nullptr;
    eng::Node* shareTo = nullptr;
    eng::Node* sharePanel = nullptr;
    eng::ui::Widget* shareWeiXin = nullptr;
    eng::ui::Widget* shareDingDing = nullptr;
    eng::ui::Widget* shareZfb = nullptr;

    eng::Node* userQuyu = nullptr;
    std::array<eng::Node*, kSeats> userQu{};
    std::array<eng::ui::Text*, kSeats> sayText{};
    eng::Node* userYuyin = nullptr;
    std::array<eng::Node*, kSeats> userYu{};
    std::array<eng::Node*, kSeats> horn{};
    std::array<eng::ui::ImageView*, kSeats> biaoImage{};

    std::array<BQT_DeskSeatNodes, kSeats> seats{};
    eng::Node* clickIp = nullptr;
    std::array<BQT_DeskIpPanel, kSeats> ipPanels{};

    eng::Node* cardNode = nullptr;

    eng::Node* listBg = nullptr;
    eng::ui::ImageView* listMusic = nullptr;
    eng::ui::ImageView* listEffect = nullptr;
    eng::ui::ImageView* listYuYan = nullptr;
    eng::ui::ImageView* listPiFu = nullptr;
    eng::ui::ImageView* listJieSan = nullptr;

    // The chat panel; its handlers belong to the chat display.
    eng::Node* wiseck = nullptr;
    std::vector<eng::Node*> wiseckParts;

    eng::Node* animaNode = nullptr;
    eng::Armature* operateAnima = nullptr;
    eng::Node* animaMid = nullptr;
    std::array<eng::Node*, kSeats> animaPos{};

    eng::Node* totalEnd = nullptr;

    // The desk toast.
    eng::Node* alertNode = nullptr;
    eng::Node* alertPanel = nullptr;
    eng::ui::Text* tipsText = nullptr;
    eng::ui::Widget* sure1 = nullptr;
    eng::ui::Widget* sure2 = nullptr;
    eng::ui::Widget* cancel = nullptr;

    // Finds every node under `root`. False when one is missing or of the wrong kind; `missing` then
    // names each such node by its path ("UserInfo_2/Text_Name").
    bool bind(eng::Node* root, std::vector<std::string>* missing);

    // Seat panel, bubble and position nodes of a view position; null outside 1..4.
    BQT_DeskSeatNodes* seat(int position);
    BQT_DeskIpPanel* ipPanel(int position);
    eng::Node* animaAt(int position) const;
};
