/*
 * Builds the desk screen and two animation descriptions as JSON text in memory. Small factory
 * functions make N nodes, section functions nest them under a parent, and desk() joins the
 * sections in the order they will have in the file. dump() then walks that tree and
 * deskLayoutJson() appends the fixed timeline, while operateAnimaJson() and diceJson() write their
 * text directly. The seat table feeds the sections that repeat for four seats, so a seat is moved
 * in one place. Picture and armature names are plain strings and must match the picture list and
 * the names written by the other two functions.
 */
#include "tools/res_desk/DeskLayout.h"

#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// --- A small JSON tree of layout nodes ---

struct N {
    // Written out in the order of the calls. Nothing here replaces an earlier entry, so a key set
    // twice would appear twice in the object.
    std::vector<std::pair<std::string, std::string>> props;  // key, raw JSON value
    std::vector<N> kids;

    // The type goes in first, so props is never empty and dump() can put a comma before "children"
    // without checking. An empty name writes no key.
    N(const char* type, const std::string& name) {
        str("type", type);
        if (!name.empty()) str("name", name);
    }
    // The value is pasted into the file as it stands, so it must already be valid JSON: a number,
    // true or false, an array, or text with its quotes.
    N& raw(const std::string& key, const std::string& value) {
        props.emplace_back(key, value);
        return *this;
    }
    // Adds the quotes but escapes nothing, so the value must hold no quote, backslash or line
    // break.
    N& str(const std::string& key, const std::string& value) { return raw(key, "\"" + value + "\""); }
    N& at(float x, float y) { return raw("position", pair(x, y)); }
    N& size(float w, float h) { return raw("size", pair(w, h)); }
    N& anchor(float x, float y) { return raw("anchor", pair(x, y)); }
    N& scale(float s) { return raw("scale", num(s)); }
    N& hidden() { return raw("visible", "false"); }
    // Takes the child by value. Pass a temporary or use std::move, otherwise the whole subtree is
    // copied.
    N& add(N child) {
        kids.push_back(std::move(child));
        return *this;
    }

    // %g keeps six significant digits and drops trailing zeros: 640 gives "640", and 0.72f,
    // slightly off once widened to double, still gives "0.72".
    static std::string num(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(v));
        return b;
    }
    static std::string pair(float a, float b) { return "[" + num(a) + ", " + num(b) + "]"; }
};

// Writes one node and, by recursion, its subtree. The properties share one line; children go two
// levels deeper, which is four more spaces, because the "children" bracket takes the level
// between.
void dump(std::ostringstream& o, const N& n, int depth) {
    const std::string pad(size_t(depth) * 2, ' ');
    o << pad << "{ ";
    for (size_t i = 0; i < n.props.size(); ++i)
        o << (i ? ", " : "") << '"' << n.props[i].first << "\": " << n.props[i].second;
    if (!n.kids.empty()) {
        o << ",\n" << pad << "  \"children\": [\n";
        for (size_t i = 0; i < n.kids.size(); ++i) {
            dump(o, n.kids[i], depth + 2);
            // JSON allows no comma after the last element, so the last child gets only a line
            // break.
            o << (i + 1 < n.kids.size() ? ",\n" : "\n");
        }
        o << pad << "  ] ";
    }
    o << "}";
}

// Returns array text such as "[255, 255, 255]", meant for raw(); str() would turn it into a quoted
// string.
std::string color(int r, int g, int b) {
    return "[" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + "]";
}

// An empty texture leaves the key out, for nodes such as BiaoImage that start without a picture.
// at() returns a reference to the local node, so std::move is needed to hand it over without a
// copy.
N image(const std::string& name, const std::string& texture, float x, float y) {
    N n("ImageView", name);
    if (!texture.empty()) n.str("texture", texture);
    return std::move(n.at(x, y));
}

N button(const std::string& name, const std::string& normal, float x, float y) {
    N n("Button", name);
    n.str("normal", normal).at(x, y);
    return n;
}

// The colour is ready-made JSON from color() and goes through raw(); the text itself goes through
// str() and so must need no escaping.
N text(const std::string& name, const std::string& s, float x, float y, int size, const std::string& rgb) {
    N n("Text", name);
    n.str("text", s).raw("fontSize", std::to_string(size)).raw("textColor", rgb).at(x, y);
    return n;
}

// With the anchor at (0, 0.5), x is the left edge and y the middle of the line, so a value that is
// filled in later grows to the right and keeps its distance from its label.
N leftText(const std::string& name, const std::string& s, float x, float y, int size,
           const std::string& rgb) {
    N n = text(name, s, x, y, size, rgb);
    n.anchor(0, 0.5f);
    return n;
}

// The position key is left out when both coordinates are zero. Groups made that way, such as
// UserQuyu, hold children whose numbers are table coordinates.
N node(const std::string& name, float x = 0, float y = 0) {
    N n("Node", name);
    if (x || y) n.at(x, y);
    return n;
}

// These strings are built during start-up, so deskLayoutJson() must not be called from a static
// initialiser in another source file, where they might still be empty.
const std::string kWhiteText = color(255, 255, 255);
const std::string kGoldText = color(246, 211, 122);
const std::string kDarkText = color(72, 52, 34);
const std::string kRedText = color(230, 60, 50);

// --- Where things sit ---
// The tile slot table keeps these free: the bottom-left corner left of the local hand (x < 150),
// the strip left of the left seat's column (x < 166), the strip right of the right seat's column
// (x > 1149), and the gap between the left column and the discards (x 214..333) above y 560. The
// discard pinwheel leaves a hole of 134 x 96 around (640, 392) for the centre pieces.
struct Seat {
    // All pairs are table coordinates, not offsets from the panel centre, because the groups that
    // use them carry no position of their own.
    float x, y;  // panel centre
    float bubbleX, bubbleY;
    float hornX, hornY;
    float ipX, ipY;
    float animaX, animaY;
};
// Indexed by seat number minus one, while node names carry the number itself: "UserInfo_3" uses
// kSeats[2].
const Seat kSeats[4] = {
    {75, 92, 262, 180, 150, 150, 270, 200, 640, 235},        // 1: the local player, bottom-left corner
    {1215, 440, 1010, 470, 1150, 480, 1000, 440, 985, 400},  // 2: right
    {272, 628, 454, 612, 345, 665, 470, 610, 640, 555},      // 3: opposite, top-left of the top row
    {80, 470, 262, 500, 160, 520, 282, 470, 295, 400},       // 4: left
};
// Middle of the hole for the centre pieces, which spans x 573 to 707 and y 344 to 440.
constexpr float kCentreX = 640, kCentreY = 392;

// Needs p from 1 to 4, as the table lookup has no range check. The parts directly under the panel
// are placed as offsets from the seat's centre.
N seatPanel(int p) {
    const Seat& s = kSeats[p - 1];
    N panel = node("UserInfo_" + std::to_string(p), s.x, s.y);
    N head = image("Image_Head", "ORBA_SeatHead.png", 0, 22);
    head.raw("touchEnabled", "true");
    // Here the numbers count from the lower left corner of the 84 x 84 head picture. The frame
    // leaves two pixels of shadow at the bottom, so its middle is at y 43, not 42. size() returns
    // a reference, hence the std::move to avoid a copy.
    head.add(std::move(image("Image_Face", "ORBA_SeatFace.png", 42, 43).size(74, 74)));
    panel.add(std::move(head));
    N bg = image("Image_Bg", "ORBA_SeatBg.png", 0, -42);
    // 56 is half the width of the 112 x 46 plate, and 33 and 12 are its two text lines.
    bg.add(text("Text_Name", "", 56, 33, 18, kWhiteText));
    bg.add(text("Text_Card", "0", 56, 12, 18, kGoldText));
    panel.add(std::move(bg));
    // The five marks from here on start hidden but already have their place and picture, so
    // showing one takes only a change of visibility.
    panel.add(std::move(image("Image_Zhuang", "ORBA_Zhuang.png", -38, 56).hidden()));
    panel.add(std::move(image("Image_Ready", "ORBA_Ready.png", 36, 56).hidden()));
    panel.add(std::move(image("Image_OffLine", "ORBA_OffLine.png", 0, 22).hidden()));
    panel.add(std::move(image("Image_Piao", "ORBA_Piao.png", -40, -12).hidden()));
    panel.add(std::move(image("Image_Ming", "ORBA_Ming.png", 40, -12).hidden()));
    return panel;
}

// The texts are placed from the lower left corner of the 460 x 150 plate, in rows at 118, 76 and
// 34. Labels are fixed; the empty texts are the ones to fill.
N roomData() {
    // Before the first hand, above the waiting notice in the empty centre.
    N bg = image("DeskRoomBg", "ORBA_RoomBg.png", 640, 505);
    bg.add(leftText("RoomLabel", "房号", 30, 118, 26, kWhiteText));
    bg.add(leftText("RoomText", "", 100, 118, 30, kGoldText));
    bg.add(leftText("JuShuLabel", "局数", 290, 118, 26, kWhiteText));
    bg.add(leftText("JuShuText", "", 360, 118, 30, kGoldText));
    bg.add(leftText("WanText", "", 30, 76, 26, kWhiteText));
    bg.add(leftText("HuText", "", 30, 34, 26, kWhiteText));
    return bg;
}

// Here the texts are siblings of the plate, so they count from its middle and can be negative. The
// plate is 210 x 58, which around (1170, 688) gives x 1065 to 1275 and y 659 to 717, just inside
// the table.
N matchData() {
    // During the match, in the top-right corner beside the top row.
    N data = node("DeskData", 1170, 688);
    data.add(image("DataBg", "ORBA_DataBg.png", 0, 0));
    data.add(leftText("RoomLabel", "房号", -96, 14, 20, kWhiteText));
    data.add(leftText("Text_Room", "", -48, 14, 20, kGoldText));
    data.add(leftText("Text_Wan", "", 36, 14, 20, kWhiteText));
    data.add(leftText("FanLabel", "局数", -96, -14, 20, kWhiteText));
    data.add(leftText("Text_Fan", "", -48, -14, 20, kGoldText));
    return data;
}

// The number is a child of its label and is placed relative to it. All three counters call that
// child "NumText", so it has to be looked up through its own label.
N counter(const char* name, const char* label, float y) {
    N t = leftText(name, label, 1164, y, 20, kWhiteText);
    t.add(leftText("NumText", "0", 52, 12, 20, kGoldText));
    return t;
}

// The counter rows are 25 apart around 603, the middle of the 86 high plate behind them. The group
// has no position, so these are table coordinates, but FlowerPic is placed inside the card.
N ciAndCounters() {
    N hu = node("DeskLayerHu");
    hu.add(image("CounterBg", "ORBA_CounterBg.png", 1214, 603));
    N card = image("HuCard", "south_meld_cover_board_0.png", 686, kCentreY);
    card.scale(0.72f);
    card.add(std::move(image("FlowerPic", "south_meld_tile_11.png", 26, 43).hidden()));
    hu.add(std::move(card));
    hu.add(counter("G_Text", "杠底", 628));
    hu.add(counter("Z_Text", "自摸", 603));
    hu.add(counter("C_Text", "次底", 578));
    return hu;
}

N sameIp() {
    N bg = image("DeskSameIP", "ORBA_SameIpBg.png", 640, 140);
    for (int n = 1; n <= 4; ++n) {
        // Gives 118, 90, 62 and 34 from the bottom of the 170 high picture. Its red heading strip
        // covers 128 to 164, so the first row sits just under it.
        const float y = 118 - (n - 1) * 28;
        bg.add(leftText("Text_Name_" + std::to_string(n), "", 60, y, 22, kWhiteText));
        bg.add(leftText("Text_IP_" + std::to_string(n), "", 240, y, 22, kRedText));
    }
    return bg;
}

// The compass is 84 wide, so at x 617 it covers 575 to 659 and leaves the right of the hole for
// HuCard. Its children sit at (42, 42), its middle, and the pointer starts with picture 3, the
// bottom side.
N centre() {
    N dir = image("DeskDirction", "ORBA_DeskDirction.png", 617, kCentreY);
    dir.add(image("DeskDirctionTo", "ORBA_DeskDirctionTo_3.png", 42, 42));
    dir.add(text("LeastCard", "", 42, 42, 26, kGoldText));
    return dir;
}

N dice() {
    N sice = node("SiceNode");
    for (int i = 1; i <= 2; ++i) {
        N a("Armature", "SiceAnima" + std::to_string(i));
        // The 60 wide dice cover x 574 to 634 and 646 to 706, within the hole of 573 to 707. The
        // armature name must equal the one diceJson() writes.
        a.str("armature", "BQT_Dice").str("file", "BQT_Dice.ExportJson").at(i == 1 ? 604 : 676, kCentreY);
        sice.add(std::move(a));
    }
    return sice;
}

// The AnimaPos nodes are empty and only mark points: one in the centre and one for each seat,
// numbered like the seats. The armature name must equal the one in operateAnimaJson().
N animations() {
    N anima = node("AnimaNode");
    N a("Armature", "OperateAnima");
    a.str("armature", "BQT_OperateAnima").str("file", "BQT_OperateAnima.ExportJson").at(kCentreX, kCentreY);
    anima.add(std::move(a));
    anima.add(node("AnimaPos_Mid", kCentreX, kCentreY));
    for (int p = 1; p <= 4; ++p)
        anima.add(node("AnimaPos_" + std::to_string(p), kSeats[p - 1].animaX, kSeats[p - 1].animaY));
    return anima;
}

// The text bubbles ("UserQuyu") and the voice horns and emoji ("UserYuyin") by view position.
std::pair<N, N> bubbles() {
    // Two separate groups are filled in one loop because both follow the seat table. They become
    // neighbours under the root, with all bubbles ahead of all horns.
    N qu = node("UserQuyu");
    N yu = node("UserYuyin");
    for (int p = 1; p <= 4; ++p) {
        const Seat& s = kSeats[p - 1];
        N b = image("UserQu_" + std::to_string(p), "ORBA_Bubble.png", s.bubbleX, s.bubbleY);
        b.add(text("SayText", "", 120, 29, 20, kDarkText));
        qu.add(std::move(b));
        N v = node("UserYu_" + std::to_string(p), s.hornX, s.hornY);
        v.add(image("HornAnima", "ORBA_Horn.png", 0, 0));
        v.add(std::move(image("BiaoImage", "", 0, 0).size(72, 72)));
        yu.add(std::move(v));
    }
    // Both trees are moved into the pair; named without std::move they would be copied whole.
    return {std::move(qu), std::move(yu)};
}

// The child names repeat in each panel, so a text must be reached through its ClickIP parent. The
// texts stand on the middle of the 260 x 104 plate, in rows 26 apart.
N ipPanels() {
    N click = node("Click_IP");
    for (int p = 1; p <= 4; ++p) {
        const Seat& s = kSeats[p - 1];
        N panel = image("ClickIP" + std::to_string(p), "ORBA_IpPanel.png", s.ipX, s.ipY);
        panel.add(text("TextName", "", 130, 78, 22, kWhiteText));
        panel.add(text("TextID", "", 130, 52, 20, kGoldText));
        panel.add(text("TextIP", "", 130, 26, 20, kGoldText));
        click.add(std::move(panel));
    }
    return click;
}

N settingsList() {
    N list = image("ListBtnBg", "ORBA_ListBg.png", 100, 460);
    const char* const names[] = {"Image_Music", "Image_Effect", "Image_YuYan", "Image_PiFu", "Image_JieSan"};
    const char* const pictures[] = {"ORBA_SettingeMusicONBtn1.png", "ORBA_SettingEffectONBtn1.png",
                                    "ORBA_SettingPutongBtn1.png", "ORBA_SettingPiFuBtn1.png",
                                    "ORBA_SettingJieSanBtn1.png"};
    // The two arrays run in parallel, so a new entry needs a name, a picture and a higher loop
    // limit. The rows fall at 290, 228, 166, 104 and 42; entries are 54 high, which leaves gaps of
    // 8 in the 330 high list.
    for (int i = 0; i < 5; ++i) {
        N item = image(names[i], pictures[i], 92, 290 - i * 62);
        item.raw("touchEnabled", "true");
        list.add(std::move(item));
    }
    return list;
}

N shareChooser() {
    N share = node("ShareToNode");
    N panel("Panel", "Panel_1");
    // Covers the whole table with black at opacity 120 and takes touches. The buttons are children
    // of this panel, not of ShareBg, so their numbers are table coordinates: 150 wide and 170
    // apart, with gaps of 20.
    panel.size(1280, 720).raw("backgroundColor", color(0, 0, 0)).raw("backgroundOpacity", "120");
    panel.raw("touchEnabled", "true");
    panel.add(image("ShareBg", "ORBA_SharePanel.png", 640, 360));
    panel.add(button("weixinqun", "ORBA_ShareWeiXin.png", 470, 335));
    panel.add(button("dingdingqun", "ORBA_ShareDingDing.png", 640, 335));
    panel.add(button("ZFBqun", "ORBA_ShareZfb.png", 810, 335));
    share.add(std::move(panel));
    return share;
}

N chatPanel() {
    N wiseck = node("WiseckNode");
    // The full-screen touch area is added before the chat box, so it comes first among the
    // children and the box with its controls follows it.
    N touch("Panel", "WiseckPanel");
    touch.size(1280, 720).raw("touchEnabled", "true");
    wiseck.add(std::move(touch));
    N bg = image("WiseckBg", "ORBA_WiseckBg.png", 1010, 380);
    // The tab pictures carry no word, so the label is a Text child at (90, 24), the middle of the
    // 180 x 48 picture, and serves both states of the box.
    auto tabBox = [](const char* name, float x, const char* label) {
        N box("CheckBox", name);
        box.str("background", "ORBA_Tab.png").str("cross", "ORBA_TabOn.png").at(x, 440);
        box.add(text(std::string(name) + "Label", label, 90, 24, 22, kDarkText));
        return box;
    };
    bg.add(tabBox("QuYuBtn", 115, "常用语"));
    bg.add(tabBox("BiaoQingBtn", 325, "表情"));
    // Each list holds one template the table copies: a phrase item, and a row of four emoji.
    N list("ListView", "WiseckTextView");
    // From y 86 with height 310 the list ends at 396, below the tabs, which start at 416.
    list.size(400, 310).at(20, 86).str("direction", "vertical").raw("margin", "2");
    N item = image("WiseckText", "ORBA_QuYu_Text_U_P_1.png", 200, 16);
    item.raw("touchEnabled", "true");
    list.add(std::move(item));
    bg.add(std::move(list));
    // Same place and size as the phrase list. It starts hidden, so only one of the two shows at
    // first; switching tabs has to change both.
    N biao("ListView", "WiseckBiaoView");
    biao.size(400, 310).at(20, 86).str("direction", "vertical").hidden();
    N row = image("BiaoBg", "", 200, 40);
    // The row has no picture to take a size from, so it is given one. Its four buttons stand at x
    // 50, 150, 250 and 350, the middles of four equal cells.
    row.size(400, 80);
    for (int j = 1; j <= 4; ++j)
        row.add(button("BiaoQing_" + std::to_string(j), "emotion_001.png", 50 + (j - 1) * 100.0f, 40));
    biao.add(std::move(row));
    bg.add(std::move(biao));
    N field("TextField", "ChatTextField");
    field.str("placeholder", "请输入聊天内容").raw("fontSize", "22").raw("textColor", kDarkText).at(170, 45);
    // Five pixels narrower on each side than its 300 x 44 background and two at top and bottom.
    // That background is a separate node at the same point and must move with the field.
    field.size(290, 40);
    bg.add(image("FieldBg", "ORBA_FieldBg.png", 170, 45));
    bg.add(std::move(field));
    bg.add(button("SendButton", "ORBA_SendBtn.png", 380, 45));
    wiseck.add(std::move(bg));
    return wiseck;
}

N deskToast() {
    N alert = node("AlertNode");
    N back("Panel", "AlertBack");
    back.size(1280, 720).raw("backgroundColor", color(0, 0, 0)).raw("backgroundOpacity", "120");
    back.raw("touchEnabled", "true");
    alert.add(std::move(back));
    // The timeline finds this node by the name "AnimaPanel", so a new name must be changed there
    // too. AlertBack is a sibling, which keeps the dark backdrop out of the scaling and fading.
    N panel("Panel", "AnimaPanel");
    panel.size(500, 250).anchor(0.5f, 0.5f).at(640, 360);
    panel.add(image("ToastBg", "ORBA_ToastBg.png", 250, 125));
    N tips = text("TipsText", "", 250, 150, 28, kDarkText);
    tips.size(440, 110).str("hAlign", "center").str("vAlign", "center");
    panel.add(std::move(tips));
    // Two sets of buttons share this row: SureButton1 alone in the middle, or SureButton2 with
    // CancelButton. At 160 wide the middle one overlaps both others, so the sets must not be shown
    // together.
    panel.add(button("SureButton1", "ORBA_ToastSure.png", 250, 52));
    panel.add(std::move(button("SureButton2", "ORBA_ToastSure.png", 150, 52).hidden()));
    panel.add(std::move(button("CancelButton", "ORBA_ToastCancel.png", 350, 52).hidden()));
    alert.add(std::move(panel));
    return alert;
}

// The order of the add calls is the order of the nodes in the file, from the background to the
// toast. Keep it when inserting a section.
N desk() {
    N root("Node", "ORBA_DeskLayer");
    root.size(1280, 720);
    root.add(std::move(image("DeskLayerBg", "ORBA_DeskBg_1.png", 640, 360).size(1280, 720)));
    N touch("Panel", "TouchPanel");
    // Unlike the full-screen panels of the chat, share and toast sections, this one sets
    // swallowTouches to false, as it spans the same area as the controls of the table.
    touch.size(1280, 720).raw("touchEnabled", "true").raw("swallowTouches", "false");
    root.add(std::move(touch));
    root.add(roomData());
    root.add(matchData());
    root.add(ciAndCounters());
    root.add(std::move(image("DeskWaiting", "ORBA_Waiting.png", 640, 362)));
    root.add(centre());
    // An empty group that holds a fixed place in the order for content added later; TotalEndNode
    // further down is the same.
    root.add(node("CardNode"));
    for (int p = 1; p <= 4; ++p) root.add(seatPanel(p));
    root.add(button("FunctionButton", "ORBA_FunctionBtn.png", 50, 676));
    // The chat buttons sit in the free strip left of the left seat's tiles: the claim prompt slides
    // in over the lower right corner, and a tap on a claim must not also press one of them.
    root.add(button("QuYuButton", "ORBA_QuYuBtn.png", 75, 305));
    root.add(button("YuYinButton", "ORBA_YuYinBtn.png", 75, 220));
    root.add(button("JieSanButton", "ORBA_JieSanBtn.png", 530, 262));
    root.add(button("InviteButton", "ORBA_InviteBtn.png", 750, 262));
    root.add(sameIp());
    root.add(dice());
    root.add(animations());
    auto [qu, yu] = bubbles();
    root.add(std::move(qu));
    root.add(std::move(yu));
    root.add(ipPanels());
    root.add(settingsList());
    root.add(chatPanel());
    root.add(shareChooser());
    root.add(node("TotalEndNode"));
    root.add(deskToast());
    return root;
}

// The desk toast: frames 0-8 pop it in, 9-15 take it away.
const char* const kTimeline = R"({
    "fps": 60, "duration": 15,
    "animations": [ { "name": "enter", "start": 0, "end": 8 }, { "name": "leave", "start": 9, "end": 15 } ],
    "tracks": [
      { "target": "AnimaPanel", "property": "scale",
        "keys": [ { "frame": 0, "value": [0.6, 0.6] }, { "frame": 6, "value": [1.04, 1.04] },
                  { "frame": 8, "value": [1, 1] }, { "frame": 9, "value": [1, 1] },
                  { "frame": 15, "value": [0.6, 0.6] } ] },
      { "target": "AnimaPanel", "property": "opacity",
        "keys": [ { "frame": 0, "value": 0 }, { "frame": 8, "value": 255 }, { "frame": 9, "value": 255 },
                  { "frame": 15, "value": 0 } ] }
    ] })";

}  // namespace

// Wraps the node tree and the timeline in one object. Depth 2 indents the root by four spaces to
// sit under its key.
std::string deskLayoutJson() {
    std::ostringstream o;
    o << "{\n  \"root\":\n";
    dump(o, desk(), 2);
    // The timeline text is pasted unchanged, so it must stay a complete JSON object. Scale passes
    // 1 at frame 6 and settles by frame 8; frames 8 and 9 hold equal values, so one range ends and
    // the next begins at rest.
    o << ",\n  \"timeline\": " << kTimeline << "\n}\n";
    return o.str();
}

// Each movement lists six pictures: 1, 2, 3, 3, 3, 3. The name is what a player asks for, while
// the word picks the picture files and may differ, as with GameStart1 and "baoci".
std::string operateAnimaJson() {
    struct Movement {
        const char* name;
        const char* word;
        float duration;
    };
    // Every word here needs an entry of the same name among the picture words, which supplies its
    // three numbered files.
    static const Movement kMovements[] = {{"GameStart", "start", 1.2f},
                                          {"GameStart1", "baoci", 1.2f},
                                          {"pen", "pen", 0.9f},
                                          {"gang", "gang", 0.9f},
                                          {"hu", "hu", 1.0f},
                                          {"ci", "ci", 1.0f},
                                          {"hu_huangzhuang", "huangzhuang", 1.2f}};
    std::ostringstream o;
    o << "{ \"armatures\": [ { \"name\": \"BQT_OperateAnima\", \"size\": [300, 140],\n    \"movements\": [\n";
    for (size_t i = 0; i < std::size(kMovements); ++i) {
        const Movement& m = kMovements[i];
        // Includes the opening quote; the closing one comes with each file ending below.
        const std::string stem = std::string("\"ORBA_Anima_") + m.word + "_";
        // Pop in over the first two frames, then hold.
        o << "      { \"name\": \"" << m.name << "\", \"duration\": " << N::num(m.duration)
          << ", \"loop\": false, \"frames\": [" << stem << "1.png\", " << stem << "2.png\", " << stem
          << "3.png\", " << stem << "3.png\", " << stem << "3.png\", " << stem << "3.png\"] }"
          << (i + 1 < std::size(kMovements) ? ",\n" : "\n");
    }
    o << "    ] } ] }\n";
    return o.str();
}

// Writes twelve movements, one for each die and face. BQT_DiceA4, for example, shows roll pictures
// 1, 2, 3, 1, 2 and then face 4 five times.
std::string diceJson() {
    std::ostringstream o;
    o << "{ \"armatures\": [ { \"name\": \"BQT_Dice\", \"size\": [60, 60],\n    \"movements\": [\n";
    // Both dice tumble for the first half and then show their face; B tumbles in another order.
    static const int kTumbleA[] = {1, 2, 3, 1, 2}, kTumbleB[] = {3, 1, 2, 3, 1};
    for (int die = 0; die < 2; ++die)
        for (int face = 1; face <= 6; ++face) {
            o << "      { \"name\": \"BQT_Dice" << (die ? 'B' : 'A') << face
              << "\", \"duration\": 1.5, \"loop\": false, \"frames\": [";
            // Each roll frame can end in a comma because the face frames follow in the same array;
            // only the last of those leaves it out.
            for (int t : die ? kTumbleB : kTumbleA) o << "\"ORBA_DiceRoll_" << t << ".png\", ";
            for (int k = 0; k < 5; ++k) o << "\"ORBA_Dice_" << face << ".png\"" << (k < 4 ? ", " : "");
            o << "] }" << (die == 1 && face == 6 ? "\n" : ",\n");
        }
    o << "    ] } ] }\n";
    return o.str();
}
