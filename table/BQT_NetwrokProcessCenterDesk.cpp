/*
 * Resolves the nodes of a loaded desk tree into the typed pointers of BQT_DeskNodes. bind works
 * from parents to children, because most lookups start at a node found just before. A failed
 * lookup leaves a null pointer, notes the path and lets the rest go on, so after a false result
 * the table can still run with what was found, provided users test the pointers. The position
 * accessors then translate view positions 1 to 4 into array entries.
 */
#include "table/BQT_NetwrokProcessCenterDesk.h"

#include "engine/Node.h"
#include "engine/layout/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace {

// Looks names up below one parent and remembers the paths it could not resolve.
class Finder {
  public:
    // missing may be null; failures then show only in ok().
    explicit Finder(std::vector<std::string>* missing) : missing_(missing) {}

    // A null parent counts as a failed lookup, so one absent parent also reports everything looked
    // up below it: without "DeskLayerHu" the list gets "DeskLayerHu", "DeskLayerHu/HuCard",
    // "DeskLayerHu/HuCard/FlowerPic" and so on. where serves only that report and takes no part in
    // the search.
    template <class T>
    T* find(eng::Node* parent, const std::string& name, const std::string& where = "") {
        eng::Node* n = parent ? parent->seekByName(name) : nullptr;
        // dynamic_cast gives null both for a null node and for a node of another type, so the one
        // test below covers a missing name and a wrong kind.
        T* t = dynamic_cast<T*>(n);
        if (!t) {
            ok_ = false;
            if (missing_) missing_->push_back(where.empty() ? name : where + "/" + name);
        }
        return t;
    }
    bool ok() const { return ok_; }

  private:
    std::vector<std::string>* missing_;
    bool ok_ = true;
};

std::string numbered(const char* prefix, int position) {
    return prefix + std::to_string(position);
}

}  // namespace

// May be called again for a new desk. missing is only appended to, so the caller empties it
// beforehand, as loadDeskView does. The pointers found here do not keep the nodes alive and must
// not be used after the desk tree is gone.
bool BQT_DeskNodes::bind(eng::Node* desk, std::vector<std::string>* missing) {
    using eng::Node;
    using eng::ui::ImageView;
    using eng::ui::Text;
    using eng::ui::Widget;
    *this = BQT_DeskNodes{};
    // The reset just above drops the pointers of an earlier desk and empties wiseckParts, which is
    // filled by push_back and would otherwise grow with each bind.
    root = desk;
    Finder f(missing);

    touchPanel = f.find<Widget>(desk, "TouchPanel");
    deskBg = f.find<ImageView>(desk, "DeskLayerBg");

    roomBg = f.find<Node>(desk, "DeskRoomBg");
    roomText = f.find<Text>(roomBg, "RoomText", "DeskRoomBg");
    wanText = f.find<Text>(roomBg, "WanText", "DeskRoomBg");
    juShuText = f.find<Text>(roomBg, "JuShuText", "DeskRoomBg");
    huText = f.find<Text>(roomBg, "HuText", "DeskRoomBg");

    deskData = f.find<Node>(desk, "DeskData");
    dataRoom = f.find<Text>(deskData, "Text_Room", "DeskData");
    dataWan = f.find<Text>(deskData, "Text_Wan", "DeskData");
    dataFan = f.find<Text>(deskData, "Text_Fan", "DeskData");

    deskHu = f.find<Node>(desk, "DeskLayerHu");
    huCard = f.find<ImageView>(deskHu, "HuCard", "DeskLayerHu");
    flowerPic = f.find<ImageView>(huCard, "FlowerPic", "DeskLayerHu/HuCard");
    gText = f.find<Node>(deskHu, "G_Text", "DeskLayerHu");
    zText = f.find<Node>(deskHu, "Z_Text", "DeskLayerHu");
    cText = f.find<Node>(deskHu, "C_Text", "DeskLayerHu");
    // The three counters use the same child name, so each search has to start at its own parent; a
    // search from the desk could not tell them apart.
    gNum = f.find<Text>(gText, "NumText", "DeskLayerHu/G_Text");
    zNum = f.find<Text>(zText, "NumText", "DeskLayerHu/Z_Text");
    cNum = f.find<Text>(cText, "NumText", "DeskLayerHu/C_Text");

    sameIp = f.find<Node>(desk, "DeskSameIP");
    // p counts from 1 as the names in the layout do: "Text_Name_1" goes to index 0, "Text_Name_4"
    // to index 3.
    for (int p = 1; p <= kSeats; ++p) {
        sameIpName[p - 1] = f.find<Text>(sameIp, numbered("Text_Name_", p), "DeskSameIP");
        sameIpText[p - 1] = f.find<Text>(sameIp, numbered("Text_IP_", p), "DeskSameIP");
    }
    waiting = f.find<Node>(desk, "DeskWaiting");
    direction = f.find<Node>(desk, "DeskDirction");
    directionTo = f.find<ImageView>(direction, "DeskDirctionTo", "DeskDirction");
    leastCard = f.find<Text>(direction, "LeastCard", "DeskDirction");
    siceNode = f.find<Node>(desk, "SiceNode");
    sice1 = f.find<eng::Armature>(siceNode, "SiceAnima1", "SiceNode");
    sice2 = f.find<eng::Armature>(siceNode, "SiceAnima2", "SiceNode");

    functionButton = f.find<Widget>(desk, "FunctionButton");
    quYuButton = f.find<Widget>(desk, "QuYuButton");
    yuYinButton = f.find<Widget>(desk, "YuYinButton");
    jieSanButton = f.find<Widget>(desk, "JieSanButton");
    inviteButton = f.find<Widget>(desk, "InviteButton");
    shareTo = f.find<Node>(desk, "ShareToNode");
    sharePanel = f.find<Node>(shareTo, "Panel_1", "ShareToNode");
    shareWeiXin = f.find<Widget>(sharePanel, "weixinqun", "ShareToNode/Panel_1");
    shareDingDing = f.find<Widget>(sharePanel, "dingdingqun", "ShareToNode/Panel_1");
    shareZfb = f.find<Widget>(sharePanel, "ZFBqun", "ShareToNode/Panel_1");

    userQuyu = f.find<Node>(desk, "UserQuyu");
    userYuyin = f.find<Node>(desk, "UserYuyin");
    for (int p = 1; p <= kSeats; ++p) {
        const size_t i = size_t(p - 1);
        // For p = 2 the bubble text is looked up below "UserQu_2", stored in sayText[1] and
        // reported as "UserQuyu/UserQu_2/SayText" if absent.
        const std::string qu = numbered("UserQu_", p), yu = numbered("UserYu_", p);
        userQu[i] = f.find<Node>(userQuyu, qu, "UserQuyu");
        sayText[i] = f.find<Text>(userQu[i], "SayText", "UserQuyu/" + qu);
        userYu[i] = f.find<Node>(userYuyin, yu, "UserYuyin");
        horn[i] = f.find<Node>(userYu[i], "HornAnima", "UserYuyin/" + yu);
        biaoImage[i] = f.find<ImageView>(userYu[i], "BiaoImage", "UserYuyin/" + yu);

        const std::string info = numbered("UserInfo_", p);
        BQT_DeskSeatNodes& s = seats[i];
        // The panel must come first, then head and bg, since face is searched below head, and name
        // and card below bg. A missing name at position 2 is reported as
        // "UserInfo_2/Image_Bg/Text_Name".
        s.panel = f.find<Node>(desk, info);
        s.head = f.find<Widget>(s.panel, "Image_Head", info);
        s.face = f.find<ImageView>(s.head, "Image_Face", info + "/Image_Head");
        s.piao = f.find<Node>(s.panel, "Image_Piao", info);
        s.zhuang = f.find<Node>(s.panel, "Image_Zhuang", info);
        s.ming = f.find<Node>(s.panel, "Image_Ming", info);
        s.offline = f.find<Node>(s.panel, "Image_OffLine", info);
        s.ready = f.find<Node>(s.panel, "Image_Ready", info);
        s.bg = f.find<Node>(s.panel, "Image_Bg", info);
        s.name = f.find<Text>(s.bg, "Text_Name", info + "/Image_Bg");
        s.card = f.find<Text>(s.bg, "Text_Card", info + "/Image_Bg");
    }
    clickIp = f.find<Node>(desk, "Click_IP");
    for (int p = 1; p <= kSeats; ++p) {
        const std::string name = numbered("ClickIP", p), where = "Click_IP/" + name;
        BQT_DeskIpPanel& ip = ipPanels[size_t(p - 1)];
        ip.panel = f.find<Node>(clickIp, name, "Click_IP");
        ip.name = f.find<Text>(ip.panel, "TextName", where);
        ip.id = f.find<Text>(ip.panel, "TextID", where);
        ip.ip = f.find<Text>(ip.panel, "TextIP", where);
    }

    cardNode = f.find<Node>(desk, "CardNode");

    listBg = f.find<Node>(desk, "ListBtnBg");
    listMusic = f.find<ImageView>(listBg, "Image_Music", "ListBtnBg");
    listEffect = f.find<ImageView>(listBg, "Image_Effect", "ListBtnBg");
    listYuYan = f.find<ImageView>(listBg, "Image_YuYan", "ListBtnBg");
    listPiFu = f.find<ImageView>(listBg, "Image_PiFu", "ListBtnBg");
    listJieSan = f.find<ImageView>(listBg, "Image_JieSan", "ListBtnBg");

    wiseck = f.find<Node>(desk, "WiseckNode");
    // A part that is not found is stored as null rather than left out, so an index always stands
    // for the same name: 0 is "WiseckPanel" and 9 is "SendButton". Reordering this list changes
    // the meaning of the indices.
    for (const char* part : {"WiseckPanel", "WiseckBg", "BiaoQingBtn", "QuYuBtn", "WiseckTextView",
                             "WiseckBiaoView", "WiseckText", "BiaoBg", "ChatTextField", "SendButton"})
        wiseckParts.push_back(f.find<Node>(wiseck, part, "WiseckNode"));

    animaNode = f.find<Node>(desk, "AnimaNode");
    // The display code copies the positions of animaMid and animaPos to this armature without
    // converting them, so in the layout these nodes need to share one coordinate space.
    operateAnima = f.find<eng::Armature>(animaNode, "OperateAnima", "AnimaNode");
    animaMid = f.find<Node>(animaNode, "AnimaPos_Mid", "AnimaNode");
    for (int p = 1; p <= kSeats; ++p)
        animaPos[size_t(p - 1)] = f.find<Node>(animaNode, numbered("AnimaPos_", p), "AnimaNode");

    totalEnd = f.find<Node>(desk, "TotalEndNode");

    alertNode = f.find<Node>(desk, "AlertNode");
    alertPanel = f.find<Node>(alertNode, "AnimaPanel", "AlertNode");
    tipsText = f.find<Text>(alertPanel, "TipsText", "AlertNode/AnimaPanel");
    sure1 = f.find<Widget>(alertPanel, "SureButton1", "AlertNode/AnimaPanel");
    sure2 = f.find<Widget>(alertPanel, "SureButton2", "AlertNode/AnimaPanel");
    cancel = f.find<Widget>(alertPanel, "CancelButton", "AlertNode/AnimaPanel");
    // One failure anywhere makes this false for good; ok_ is never set back.
    return f.ok();
}

// Position 0 and negative values, such as the -1 used for "no chair", give null. The check comes
// before the cast to size_t, which would turn a negative index into a huge one.
BQT_DeskSeatNodes* BQT_DeskNodes::seat(int position) {
    return position >= 1 && position <= kSeats ? &seats[size_t(position - 1)] : nullptr;
}

BQT_DeskIpPanel* BQT_DeskNodes::ipPanel(int position) {
    return position >= 1 && position <= kSeats ? &ipPanels[size_t(position - 1)] : nullptr;
}

// Null can also mean that the position is valid but the layout lacked its node.
eng::Node* BQT_DeskNodes::animaAt(int position) const {
    return position >= 1 && position <= kSeats ? animaPos[size_t(position - 1)] : nullptr;
}
