/*
 * Builds three layout texts: the round result, the match result and the dissolve vote. Each
 * function assembles a tree of nodes from the leaves up, moves finished children into their
 * parents, and hands the root with a 15-frame enter and leave timeline to layoutFileText().
 * Positions are relative to the parent and y grows upward, so a distance from the top is written
 * as height minus offset. The sizes come from the geometry constants, so a changed picture size
 * shifts the nodes derived from it, but the literal coordinates have to be adjusted by hand. A
 * node must be complete before it is moved, since later changes to the local would not reach the
 * tree.
 */
#include "tools/res_results/ResultLayouts.h"

#include <array>
#include <string>
#include <vector>

#include "tools/res_common/LayoutWriter.h"
#include "tools/res_results/ResultGeometry.h"

namespace {

using namespace geometry;
using V = std::vector<double>;

// Text colours as red, green and blue, 0 to 255.
const V kDarkBrown{90, 58, 30};
const V kBrownText{110, 68, 32};
const V kGreyText{138, 106, 74};

LayoutNode image(const std::string& name, const std::string& texture, double x, double y) {
    LayoutNode n("ImageView", name);
    n.set("texture", texture).at(x, y);
    return n;
}

LayoutNode button(const std::string& name, const std::string& normal, double x, double y) {
    LayoutNode n("Button", name);
    n.set("normal", normal).at(x, y);
    return n;
}

// An empty string is a normal argument here: it gives a named node with its place, size and colour
// fixed but nothing to show yet.
LayoutNode text(const std::string& name, const std::string& s, double x, double y, int size, const V& rgb) {
    LayoutNode n("Text", name);
    n.set("text", s).set("fontSize", size).set("textColor", rgb).at(x, y);
    return n;
}

// Sets just the size, 1280 x 720; callers add the dimming colour or touch handling they need.
LayoutNode fullPanel(const std::string& name) {
    LayoutNode n("Panel", name);
    n.size(kScreenW, kScreenH);
    return n;
}

// Enter fades in and settles from a slight zoom; leave is the reverse.
TimelineTrack zoom(const std::string& target) {
    // Enter overshoots to 1.03 at frame 6 before resting at 1. Leave shrinks straight from 1 to
    // 0.85 with no overshoot. The equal values at frames 8 and 9 let one range end and the other
    // begin at rest.
    return {target,
            "scale",
            {{0, {0.85, 0.85}}, {6, {1.03, 1.03}}, {8, {1, 1}}, {9, {1, 1}}, {15, {0.85, 0.85}}}};
}
TimelineTrack fade(const std::string& target) {
    // Opacity runs from 0 to 255, with its end keys on the same frames as the ranges in
    // enterLeave().
    return {target, "opacity", {{0, {0}}, {8, {255}}, {9, {255}}, {15, {0}}}};
}

Timeline enterLeave(std::vector<TimelineTrack> tracks) {
    Timeline t;
    // The keys in zoom() and fade() are placed for these limits: 0 to 8 enters, 9 to 15 leaves.
    // Change a limit and those keys have to move with it.
    t.ranges = {{"enter", 0, 8}, {"leave", 9, 15}};
    t.tracks = std::move(tracks);
    return t;
}

// Self, next, opposite and previous player, for seats 1 to 4; the index is seat - 1.
const std::array<const char*, 4> kSeatCaptions = {"自己", "下家", "对家", "上家"};

}  // namespace

std::string roundResultLayout() {
    LayoutNode background("Panel", "Background");
    // The centre anchor makes the zoom scale about the middle of the screen. All content hangs
    // below this node, so the timeline needs to target only this one.
    background.size(kScreenW, kScreenH)
        .anchor(0.5, 0.5)
        .at(kScreenW / 2, kScreenH / 2)
        .set("backgroundColor", V{0, 0, 0})
        .set("backgroundOpacity", 150)
        .set("touchEnabled", true);

    LayoutNode content("Node", "Content");
    content.add(image("PanelImage", "ORBA_End_Panel.png", 640, 350));
    content.add(image("TittleImage", "ORBA_End_ZiMo_Bg.png", 640, 620));

    LayoutNode scores("Node", "ScoreNode");
    for (int seat = 1; seat <= 4; ++seat) {
        // Centres fall at x 235, 505, 775 and 1045; with boxes 250 wide that leaves gaps of 20.
        LayoutNode box =
            image("ImageBg_" + std::to_string(seat), "ORBA_End_ScoreBox.png", 235 + 270 * (seat - 1), 470);
        // The caption is centred in the band at the top of the box: 150 - 5 - 17 = 128.
        box.add(text("SeatText", kSeatCaptions[size_t(seat - 1)], kScoreBoxW / 2.0,
                     kScoreBoxH - 5 - kScoreBand / 2.0, 22, kBrownText));
        scores.add(std::move(box));
    }
    content.add(std::move(scores));

    LayoutNode cards("Node", "CardNode");
    cards.add(LayoutNode("Node", "AddCard"));
    content.add(std::move(cards));

    // Columns of the detail table: the heading and the row text of each.
    struct Column {
        const char* heading;
        const char* node;
        double x;
    };
    // Heading and row text share one x, which keeps the columns aligned. The node name is
    // independent of the heading: 自摸 sits above GangCi. The heading loop below counts to 5, so a
    // new column must raise that bound too.
    const Column columns[] = {{"玩家", "NameText", 150},
                              {"明杠", "MingGang", 370},
                              {"暗杠", "AnGang", 540},
                              {"自摸", "GangCi", 710},
                              {"本局得分", "TotalText", 870}};
    LayoutNode table = image("DetailBg", "ORBA_End_DetailBg.png", 640, 372);
    // The middle of the header row: 400 - 3 - 36 = 361.
    const double headerY = kDetailH - 3 - kDetailHeaderH / 2.0;
    for (int i = 0; i < 5; ++i)
        table.add(
            text("Text_" + std::to_string(i), columns[i].heading, columns[i].x, headerY, 26, kDarkBrown));
    // The rows share what is left below the header: (400 - 9 - 72) / 4 = 79.75. The cast matters,
    // as integer division would give 79.
    const double rowH = (kDetailH - 9 - kDetailHeaderH) / double(kDetailRows);
    for (int seat = 1; seat <= kDetailRows; ++seat) {
        LayoutNode row("Node", "User_" + std::to_string(seat));
        // Seat - 0.5 picks the middle of the row, so row 1 lies at 285.125 and row 4 at 45.875.
        // The texts inside use y 0 and take their height from this node.
        row.at(0, kDetailH - 3 - kDetailHeaderH - rowH * (seat - 0.5));
        for (const Column& c : columns) row.add(text(c.node, "", c.x, 0, 26, kBrownText));
        table.add(std::move(row));
    }
    LayoutNode detail("Node", "DetailNode");
    detail.add(std::move(table));
    content.add(std::move(detail));

    content.add(button("ShareButton", "ORBA_End_BtnDetail.png", 420, 112));
    content.add(button("ContinueButton", "ORBA_End_BtnContinue.png", 860, 112));
    // Occupies the same spot as ContinueButton and starts hidden. Code that shows it has to hide
    // the other, or the two overlap.
    content.add(button("TotalButton", "ORBA_End_BtnTotal.png", 860, 112).hidden());
    background.add(std::move(content));

    LayoutNode root("Node", "WeChatGameSingleEndLayer");
    root.size(kScreenW, kScreenH).add(std::move(background));
    return layoutFileText(root, enterLeave({fade("Background"), zoom("Background")}));
}

std::string matchResultLayout() {
    LayoutNode touch = fullPanel("TouchPanel");
    touch.set("touchEnabled", true);

    LayoutNode bg = image("Image_Bg", "ORBA_Total_Bg.png", kScreenW / 2, kScreenH / 2);
    bg.add(text("TitleText", "总成绩", 640, kScreenH - kTopBand / 2.0, 34, V{255, 236, 196}));
    struct Row {
        const char* label;
        const char* node;
    };
    const Row rows[] = {{"自摸次数", "ZiMoText"},
                        {"明次次数", "MingCiText"},
                        {"暗次次数", "AnCiText"},
                        {"皮次次数", "PiCiText"},
                        {"包次次数", "BaoCiText"}};
    for (int seat = 1; seat <= 4; ++seat) {
        // Panel centres are 160, 480, 800 and 1120; at 290 wide they stand 30 apart with 15 px at
        // the screen edges.
        LayoutNode panel =
            image("UserImage_" + std::to_string(seat), "ORBA_Total_Player.png", 160 + 320 * (seat - 1), 375);
        // The constant is measured from the panel's top, so it is turned round here: 490 - 85 =
        // 405.
        const double faceY = kPlayerH - kFaceRingY;
        panel.add(image("FaceImage", "ORBA_Total_Face.png", kPlayerW / 2.0, faceY));
        panel.add(image("Fangzhu", "ORBA_Total_Fangzhu.png", 46, kPlayerH - 30).hidden());
        // The stamps stand left and right of the avatar ring.
        panel.add(image("Paowang", "ORBA_Total_Paowang.png", 48, faceY - 8).hidden());
        // Mirrors the left stamp: 48 px in from the other side, at x 242.
        panel.add(image("Dayingjia", "ORBA_Total_Dayingjia.png", kPlayerW - 48, faceY - 8).hidden());
        panel.add(text("NameText", "", kPlayerW / 2.0, 330, 26, kDarkBrown));
        panel.add(text("IDText", "", kPlayerW / 2.0, 296, 20, kGreyText));
        for (int r = 0; r < 5; ++r) {
            // Five lines going down from y 250 in steps of 36, the last at 106, clear of the total
            // at 44.
            const double y = 250 - 36 * r;
            panel.add(text("Label_" + std::to_string(r), rows[r].label, 36, y, 22, kGreyText).anchor(0, 0.5));
            // Anchored at its right edge, x 254, so a longer number grows to the left, towards the
            // label, which is anchored at its left edge.
            panel.add(text(rows[r].node, "0", kPlayerW - 36, y, 24, kDarkBrown).anchor(1, 0.5));
        }
        panel.add(text("TotalText", "+ 0", kPlayerW / 2.0, 44, 38, V{211, 19, 45}));
        bg.add(std::move(panel));
    }

    LayoutNode sharePanel = fullPanel("Panel_1");
    // The chooser is a child of this hidden panel, so showing the panel brings up the dimming, the
    // touch area and the icons together.
    sharePanel.set("backgroundColor", V{0, 0, 0})
        .set("backgroundOpacity", 150)
        .set("touchEnabled", true)
        .hidden();
    LayoutNode chooser = image("ShareBg", "ORBA_Total_SharePanel.png", 640, 360);
    chooser.add(text("ShareTitle", "分享到", kSharePanelW / 2.0, kSharePanelH - 37, 30, V{255, 255, 255}));
    // The icons are 150 wide and 170 apart, leaving gaps of 20, with the middle one at the centre
    // of the 640 px panel.
    chooser.add(button("weixinqun", "ORBA_Total_ShareWeChat.png", 150, 130));
    chooser.add(button("dingdingqun", "ORBA_Total_ShareDingTalk.png", 320, 130));
    chooser.add(button("ZFBqun", "ORBA_Total_ShareAlipay.png", 490, 130));
    sharePanel.add(std::move(chooser));
    LayoutNode shareTo("Node", "ShareToNode");
    shareTo.add(std::move(sharePanel));

    LayoutNode root("Node", "WeChatGameEndLayer");
    root.size(kScreenW, kScreenH)
        .add(std::move(touch))
        .add(std::move(bg))
        .add(button("BackButton", "ORBA_Total_BtnBack.png", 460, 62))
        .add(button("ShareButton", "ORBA_Total_BtnShare.png", 820, 62))
        .add(std::move(shareTo));
    // The two buttons are siblings of Image_Bg and not its children, so each needs a fade of its
    // own.
    return layoutFileText(root, enterLeave({fade("Image_Bg"), fade("BackButton"), fade("ShareButton")}));
}

std::string voteLayout() {
    LayoutNode exit = fullPanel("ExitPanel");
    // The dimming is a separate node from the dialog so that it can fade without zooming; scaled
    // with AnimaPanel, it would uncover the screen edges.
    exit.set("backgroundColor", V{0, 0, 0}).set("backgroundOpacity", 150);
    LayoutNode touch = fullPanel("TouchPanel");
    touch.set("touchEnabled", true);

    LayoutNode anima("Panel", "AnimaPanel");
    anima.size(kVotePanelW, kVotePanelH).anchor(0.5, 0.5).at(kScreenW / 2, kScreenH / 2);
    anima.add(image("Image_Bg", "ORBA_JieSan_Panel.png", kVotePanelW / 2.0, kVotePanelH / 2.0));
    // Centred in the title band and then lowered by 2 px: 520 - 5 - 32 - 2 = 481.
    anima.add(text("TitleText", "申请解散房间", kVotePanelW / 2.0, kVotePanelH - 5 - kVoteBand / 2.0 - 2, 30,
                   V{255, 255, 255}));
    anima.add(text("RoomText", "房间号: ", kVotePanelW / 2.0, 414, 24, kBrownText));
    // Names count from 0 here, unlike the 1-based seats of the result screens. The heads stand at
    // x 130, 330, 530 and 730, evenly placed in the 860 px panel.
    for (int s = 0; s < 4; ++s) {
        const double x = 130 + 200 * s;
        LayoutNode head = image("Img_head_" + std::to_string(s), "ORBA_JieSan_Head.png", x, 320);
        head.add(image("UserFaceBg", "ORBA_JieSan_Face.png", kHead / 2.0, kHead / 2.0).hidden());
        anima.add(std::move(head));
        anima.add(text("User_Name_" + std::to_string(s), "", x, 244, 22, kDarkBrown));
        anima.add(text("User_States_" + std::to_string(s), "", x, 210, 22, V{140, 140, 140}));
    }
    anima.add(text("DaoJiText", "解散倒计时:", kVotePanelW / 2.0, 150, 26, V{160, 82, 45}));
    anima.add(button("SureButton", "ORBA_JieSan_BtnSure.png", 290, 68));
    anima.add(button("CancelButton", "ORBA_JieSan_BtnCancel.png", 570, 68));
    // Lies on the buttons' row, centred in the 80 px gap between them, so a longer text overlaps
    // the buttons unless they are hidden first.
    anima.add(text("JieSanText", "", kVotePanelW / 2.0, 68, 26, V{224, 67, 36}).hidden());

    LayoutNode root("Node", "ORBA_QuitJieSanLayer");
    root.size(kScreenW, kScreenH).add(std::move(exit)).add(std::move(touch)).add(std::move(anima));
    return layoutFileText(root, enterLeave({zoom("AnimaPanel"), fade("AnimaPanel"), fade("ExitPanel")}));
}
