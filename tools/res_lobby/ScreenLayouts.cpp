/*
 * Builds the login, lobby, create-room and join-room screens as trees of layout nodes and turns
 * each tree, with its animation, into the text of one layout file. Small helpers make the common
 * nodes, one function per screen puts them together, and screenLayouts() pairs the finished texts
 * with their paths. Positions are in a 1280 by 720 window with y growing upwards, and a child is
 * placed in the space of its parent. A node is filled before it is added to its parent. Animation
 * tracks find their nodes by name, so a renamed node needs its tracks renamed too.
 */
#include "tools/res_lobby/ScreenLayouts.h"

#include <string>

#include "tools/res_common/LayoutWriter.h"

namespace {

using V = std::vector<double>;

// Size of the window the screens are laid out for. Only positions written with kW and kH follow a
// change here; many others are plain numbers that fit this size.
constexpr double kW = 1280, kH = 720;
const V kWhiteText{255, 255, 255};
const V kBrownText{110, 68, 32};
const V kDarkText{72, 52, 34};
const V kCream{255, 236, 190};

// An empty texture name leaves the property out altogether, which gives a placeholder without a
// picture, such as BackGround on the loading screen.
LayoutNode image(const std::string& name, const std::string& texture, double x, double y) {
    LayoutNode n("ImageView", name);
    if (!texture.empty()) n.set("texture", texture);
    n.at(x, y);
    return n;
}

LayoutNode button(const std::string& name, const std::string& normal, double x, double y) {
    LayoutNode n("Button", name);
    n.set("normal", normal).at(x, y);
    return n;
}

LayoutNode text(const std::string& name, const std::string& s, double x, double y, int size, const V& rgb) {
    LayoutNode n("Text", name);
    n.set("text", s).set("fontSize", size).set("textColor", rgb).at(x, y);
    return n;
}

// A plain group. Placed at (0, 0) it leaves its children in the coordinates of the parent, while
// hiding it hides them together.
LayoutNode node(const std::string& name, double x, double y) {
    LayoutNode n("Node", name);
    n.at(x, y);
    return n;
}

// A full-window dark panel that takes the touches meant for what lies below.
LayoutNode shade(const std::string& name, int opacity = 150) {
    LayoutNode n("Panel", name);
    n.size(kW, kH)
        .set("backgroundColor", V{0, 0, 0})
        .set("backgroundOpacity", opacity)
        .set("touchEnabled", true);
    return n;
}

// The anchor in the middle matters for enterLeave(): the panel scales about its anchor, so it
// grows from the window centre and not from a corner.
LayoutNode centredPanel(const std::string& name, double w, double h) {
    LayoutNode n("Panel", name);
    n.size(w, h).anchor(0.5, 0.5).at(kW / 2, kH / 2);
    return n;
}

LayoutNode rootNode(const std::string& name) {
    LayoutNode n("Node", name);
    n.size(kW, kH);
    return n;
}

// Enter grows out of a slight zoom and fades in; leave is the reverse.
Timeline enterLeave(const std::string& panel, const std::string& shadeName) {
    Timeline t;
    // Frames 8 and 9 carry the same values in the tracks below, so enter ends exactly where leave
    // begins. The scale goes from 0.6 past its goal to 1.04 at frame 6 and settles at 1 at frame
    // 8.
    t.ranges = {{"enter", 0, 8}, {"leave", 9, 15}};
    t.tracks.push_back(
        {panel, "scale", {{0, {0.6, 0.6}}, {6, {1.04, 1.04}}, {8, {1, 1}}, {9, {1, 1}}, {15, {0.6, 0.6}}}});
    t.tracks.push_back({panel, "opacity", {{0, {0}}, {8, {255}}, {9, {255}}, {15, {0}}}});
    // Opacity 255 on the shade does not make it solid black: this is the opacity of the node,
    // while its backgroundOpacity stays at the value given in shade(). An empty shade name skips
    // that track.
    if (!shadeName.empty())
        t.tracks.push_back({shadeName, "opacity", {{0, {0}}, {8, {255}}, {9, {255}}, {15, {0}}}});
    return t;
}

// For screens that stand still: no ranges, no tracks and a length of zero.
Timeline none() {
    Timeline t;
    t.duration = 0;
    return t;
}

// --- Loading and first login ---

std::string loadingLayout() {
    LayoutNode root = rootNode("BQTF_LoadingScene");
    root.add(image("BackGround", "", kW / 2, kH / 2));
    root.add(text("LoadingTip", "正在加载…", kW / 2, 70, 28, kCream));
    return layoutFileText(root, none());
}

// The pieces join into one string, and only the \n marks start a new paragraph. The text has to
// fit the 760 by 300 box of MianZeText at font size 26, so longer wording may need a smaller font
// or a larger box.
const char* const kDisclaimer =
    "本游戏仅供好友之间娱乐，房卡只用于开设房间，不能兑换现金或任何实物。\n"
    "游戏中的积分只在本局内有效，不代表任何财产价值。\n"
    "严禁利用本游戏进行赌博、诈骗等违法活动，一经发现，立即封停账号并配合公安机关调查。\n"
    "请合理安排游戏时间，适度游戏，享受健康生活。";

const char* const kAgreement =
    "一、本协议是您与游戏运营方之间关于使用本游戏服务的约定。\n"
    "二、您应使用本人的微信账号登录，妥善保管账号，不得出借、转让。\n"
    "三、房卡是开设私人房间的凭证，仅限本账号使用，不可兑换现金。\n"
    "四、您承诺遵守法律法规，不利用本游戏从事赌博、诈骗等违法行为。\n"
    "五、运营方保护您的个人信息，仅为提供服务而使用，不向第三方出售。\n"
    "六、违反本协议的，运营方有权暂停或终止服务。";

// The pop-ups UpdatePanel, ExitPanel and MianZePanel come after the login controls so that they
// lie above them, and all three start hidden.
std::string loginLayout() {
    LayoutNode root = rootNode("BQTF_LoginScene");
    root.add(image("BackGround", "BQTF_LoginBg1.png", kW / 2, kH / 2));
    root.add(node("BtnNode2", 640, 220));
    root.add(node("BtnNode3", 840, 220));
    root.add(button("TouristBtn", "LB_btn_guest.png", 440, 220));
    root.add(button("RegisteredBtn", "LB_btn_wechat.png", 840, 220));

    // The mark is a child of the box, so (18, 18) counts from the corner of the box and not of the
    // window. It starts hidden, which shows the agreement as not yet ticked.
    LayoutNode tick = image("ImageCK", "LB_tick_box.png", 430, 120);
    tick.set("touchEnabled", true);
    tick.add(image("SelectImage", "LB_tick_mark.png", 18, 18).hidden());
    root.add(tick);
    LayoutNode link = text("UserTextBG", "我已阅读并同意《用户使用协议》", 456, 120, 24, kCream);
    // Anchored at its left edge, the sentence starts at x 456 beside the tick box however long the
    // wording is.
    link.anchor(0, 0.5).set("touchEnabled", true);
    root.add(link);

    LayoutNode version = text("VersionText", "", 1262, 16, 20, V{230, 210, 170});
    // Anchored at the lower right corner, so a version text of any length grows to the left and
    // keeps its distance from the window edge.
    version.anchor(1, 0);
    root.add(version);
    root.add(text("LoadingText", "正在加载资源…", kW / 2, 60, 24, kCream).hidden());

    LayoutNode update("Panel", "UpdatePanel");
    update.size(kW, kH)
        .set("backgroundColor", V{0, 0, 0})
        .set("backgroundOpacity", 150)
        .set("touchEnabled", true);
    LayoutNode updateBox = image("UpdateBg", "BQT_dlg_panel_alert.png", kW / 2, kH / 2);
    // Positions inside the box count from its lower left corner. The alert picture is drawn 600 by
    // 340, so x 300 is its middle; a picture of another size would need new numbers in each screen
    // that uses it.
    updateBox.add(text("UpdateTitle", "更新", 300, 307, 30, kWhiteText));
    updateBox.add(text("UpdateText", "发现新版本，正在更新，请稍候…", 300, 172, 28, kDarkText));
    update.add(updateBox);
    update.hidden();
    root.add(update);

    LayoutNode exit = node("ExitPanel", 0, 0);
    exit.add(shade("ExitPanel"));
    LayoutNode box = image("ImageBg", "BQT_dlg_panel_alert.png", kW / 2, kH / 2);
    box.add(text("ExitTitle", "提示", 300, 307, 30, kWhiteText));
    box.add(text("ExitText", "确定要退出游戏吗？", 300, 180, 30, kDarkText));
    // The two buttons stand 130 to either side of the middle at 300. With pictures 200 wide they
    // cover 70 to 270 and 330 to 530.
    box.add(button("ConfirmBtn", "BQT_dlg_btn_sure.png", 170, 58));
    box.add(button("CancleBtn", "BQT_dlg_btn_cancel.png", 430, 58));
    exit.add(box);
    exit.hidden();
    root.add(exit);

    LayoutNode disclaimer = shade("MianZePanel", 170);
    LayoutNode board = image("MianZeBg", "LB_panel_large.png", kW / 2, kH / 2);
    board.add(text("MianZeTitle", "免责声明", 430, 500, 32, kWhiteText));
    LayoutNode body = text("MianZeText", kDisclaimer, 430, 290, 26, kDarkText);
    // The text gets a fixed box, and the alignment works inside it: short text starts at the top
    // left and does not float in the middle of the board.
    body.size(760, 300).set("hAlign", "left").set("vAlign", "top");
    board.add(body);
    board.add(button("AgreeButton", "LB_btn_agree.png", 430, 62));
    disclaimer.add(board);
    disclaimer.hidden();
    root.add(disclaimer);
    return layoutFileText(root, none());
}

std::string agreementLayout() {
    LayoutNode root = rootNode("BQTF_AgreementLayer");
    root.add(shade("BackPanel", 170));
    LayoutNode board = image("AgreementBg", "LB_panel_large.png", kW / 2, kH / 2);
    board.add(text("AgreementTitle", "用户使用协议", 430, 500, 32, kWhiteText));
    LayoutNode panel("Panel", "XieYiPanel");
    // The panel starts at x 40 and is 780 wide, so its middle is 40 + 390 = 430, the same x as the
    // title and the button. The text inside is placed at the panel's own middle, (390, 170).
    panel.size(780, 340).at(40, 110).set("touchEnabled", true);
    LayoutNode body = text("XieYiText", kAgreement, 390, 170, 24, kDarkText);
    body.size(760, 330).set("hAlign", "left").set("vAlign", "top");
    panel.add(body);
    board.add(panel);
    board.add(button("SureButton", "BQT_dlg_btn_sure.png", 430, 62));
    root.add(board);
    return layoutFileText(root, none());
}

std::string accountAlertLayout() {
    LayoutNode root = rootNode("LB_AlertLayerView");
    root.add(shade("TipsPanel"));
    LayoutNode box = image("ImageBG", "BQT_dlg_panel_alert.png", kW / 2, kH / 2);
    box.add(text("TitleText", "提示", 300, 307, 30, kWhiteText));
    LayoutNode tips = text("TipsText", "", 300, 172, 28, kDarkText);
    // The message is empty here, so the box is sized for text of unknown length and centred both
    // ways to keep one line or several in the middle of the alert.
    tips.size(540, 150).set("hAlign", "center").set("vAlign", "center");
    box.add(tips);
    box.add(button("SureButton", "BQT_dlg_btn_sure.png", 300, 58));
    root.add(box);
    Timeline t;
    t.duration = 14;
    // This animation counts from frame 1, unlike enterLeave(), and names its ranges open and
    // close. Only the box is scaled; the shade behind has no track and keeps its look. Frames 7
    // and 8 both hold scale 1, so the ranges join without a jump.
    t.ranges = {{"open", 1, 7}, {"close", 8, 14}};
    t.tracks.push_back({"ImageBG",
                        "scale",
                        {{1, {0.6, 0.6}}, {5, {1.05, 1.05}}, {7, {1, 1}}, {8, {1, 1}}, {14, {0.6, 0.6}}}});
    return layoutFileText(root, t);
}

std::string noticeLayout() {
    LayoutNode root = rootNode("BQTF_NoticeScene");
    root.add(shade("NotePanel", 170));
    LayoutNode board = image("NoticeImage", "LB_panel_large.png", kW / 2, kH / 2);
    board.set("touchEnabled", true);
    board.add(text("NoticeTitle", "公告", 430, 500, 32, kWhiteText));
    LayoutNode panel("ScrollView", "NoticePanel");
    panel.size(780, 410).at(40, 40).set("direction", "vertical").set("touchEnabled", true);
    LayoutNode body = text("NoticeText", "", 0, 410, 26, kDarkText);
    // The top left corner of the text is pinned to y 410, the top edge of the view. A longer
    // notice therefore grows downwards from its first line.
    body.anchor(0, 1);
    panel.add(body);
    board.add(panel);
    board.add(node("NoticeNode", 40, 40));
    board.add(button("CloseButton", "BQT_dlg_btn_close.png", 822, 500));
    root.add(board);
    return layoutFileText(root, none());
}

std::string webViewLayout() {
    LayoutNode root = rootNode("LB_WebViewLayer");
    LayoutNode bg = image("ImageBG", "LB_web_bg.png", kW / 2, kH / 2);
    // The page fills the window below the title bar (9.375 % of its height).
    LayoutNode page("Panel", "WebPanel");
    // The page is 720 * 0.90625 = 652.5 high, which leaves 67.5 for the title bar. Half of that is
    // about 34, hence the kH - 34 that centres the buttons in the bar.
    page.size(kW, kH * (1 - 0.09375)).at(0, 0);
    bg.add(page);
    bg.add(image("LoadImage", "", kW / 2, kH - 34));
    root.add(bg);
    root.add(button("BackButton", "LB_btn_back.png", 50, kH - 34));
    root.add(button("CloseButton", "BQT_dlg_btn_close.png", kW - 50, kH - 34));
    return layoutFileText(root, none());
}

// --- Lobby ---

std::string lobbyLayout() {
    LayoutNode root = rootNode("LobbyLayer");
    LayoutNode bg = image("Image_Bg", "ORBA_Lobby_Bg.png", kW / 2, kH / 2);
    LayoutNode people = image("Image_people", "ORBA_Lobby_People.png", 60, 0);
    people.anchor(0, 0).set("touchEnabled", true);
    bg.add(people);
    root.add(bg);
    root.add(image("DownImage", "ORBA_Lobby_Down.png", kW / 2, 48));

    LayoutNode head = image("HeadImage", "ORBA_Lobby_HeadFrame.png", 80, 648);
    LayoutNode avatar = image("HeadFrame", "ORBA_Lobby_HeadDefault.png", 55, 55);
    avatar.size(96, 96).hidden();
    head.add(avatar);
    root.add(head);
    // Left anchors on the name and the ID keep both lines starting at x 150 whatever their length.
    root.add(text("UserNameText", "", 150, 668, 28, kWhiteText).anchor(0, 0.5));
    root.add(text("UserIDText", "ID:", 150, 630, 22, V{255, 226, 160}).anchor(0, 0.5));
    root.add(image("CardBG", "ORBA_Lobby_CardBg.png", 470, 648));
    root.add(text("RoomCardText", "0", 492, 648, 28, kWhiteText));

    // The group sits at (0, 0), so the button positions are window positions. The bottom row runs
    // from x 640 to 1200 in steps of 140, at the same height as DownImage.
    LayoutNode buttons = node("ButtonNode", 0, 0);
    buttons.add(button("AddRoomBtn", "ORBA_Lobby_BtnAdd.png", 566, 648));
    buttons.add(button("RuleBtn", "ORBA_Lobby_BtnRule.png", 1100, 654));
    buttons.add(button("SettingButton", "ORBA_Lobby_BtnSetting.png", 1206, 654));
    buttons.add(button("JoinRoomBtn", "ORBA_Lobby_BtnJoin.png", 1010, 445));
    buttons.add(button("CreateRoomBtn", "ORBA_Lobby_BtnCreate.png", 1010, 266));
    buttons.add(button("ShareGameBtn", "ORBA_Lobby_BtnShare.png", 640, 48));
    buttons.add(button("RecordBtn", "ORBA_Lobby_BtnRecord.png", 780, 48));
    buttons.add(button("AwardBtn", "ORBA_Lobby_BtnAward.png", 920, 48));
    buttons.add(button("AddGoldBtn", "ORBA_Lobby_BtnShop.png", 1060, 48));
    buttons.add(button("QuitBtn", "ORBA_Lobby_BtnQuit.png", 1200, 48));
    root.add(buttons);

    LayoutNode buy = node("BuyCardNode", 0, 0);
    buy.add(shade("BuyCardPanel"));
    LayoutNode box = image("BuyCardBg", "BQT_dlg_panel_alert.png", kW / 2, kH / 2);
    box.add(text("BuyCardTitle", "购买房卡", 300, 307, 30, kWhiteText));
    LayoutNode info =
        text("BuyCardText", "如需购买房卡，请联系客服微信：mj-kefu\n或关注官方公众号「四人麻将」购买。", 300,
             180, 26, kDarkText);
    info.size(540, 130).set("hAlign", "center").set("vAlign", "center");
    box.add(info);
    buy.add(box);
    // This button is a child of the group and not of the box, so it needs window coordinates. The
    // box is 340 high and centred: 360 - 170 = 190 is its lower edge, and 58 more gives 248, the
    // button height used inside the other alerts.
    buy.add(button("SureBuyBtn", "BQT_dlg_btn_sure.png", kW / 2, kH / 2 - 170 + 58));
    buy.hidden();
    root.add(buy);

    // A cover without a background that takes touches like shade() does. Being added last it lies
    // above the buttons and the purchase box, so they can be reached only once it is switched off
    // or hidden.
    LayoutNode touch("Panel", "TouchPanel");
    touch.size(kW, kH).set("touchEnabled", true);
    root.add(touch);

    Timeline t;
    t.duration = 15;
    t.ranges = {{"enter", 0, 15}};
    // Position tracks must end on the position given in the layout above, here (60, 0). If a node
    // is moved in one place only, it comes to rest at the key of the track.
    t.tracks.push_back({"Image_people", "position", {{0, {-200, 0}}, {10, {60, 0}}, {15, {60, 0}}}});
    // Slides in from x 1511, beyond the right edge at 1280, runs 20 too far to 990 and is back at
    // 1010 by frame 12. The last key holds it there until the range ends.
    t.tracks.push_back({"JoinRoomBtn",
                        "position",
                        {{0, {1511, 445}}, {9, {990, 445}}, {12, {1010, 445}}, {15, {1010, 445}}}});
    t.tracks.push_back({"CreateRoomBtn", "position", {{0, {1010, 266}}, {15, {1010, 266}}}});
    // Grows in place while the button above slides: from 0.3 past full size to 1.06 at frame 11,
    // then back to 1.
    t.tracks.push_back({"CreateRoomBtn", "scale", {{0, {0.3, 0.3}}, {11, {1.06, 1.06}}, {15, {1, 1}}}});
    t.tracks.push_back({"CreateRoomBtn", "opacity", {{0, {0}}, {9, {255}}, {15, {255}}}});
    // These fade in evenly over the whole range. AwardBtn and QuitBtn have no track and are
    // visible from the first frame.
    for (const char* b :
         {"RuleBtn", "SettingButton", "ShareGameBtn", "RecordBtn", "AddRoomBtn", "AddGoldBtn"})
        t.tracks.push_back({b, "opacity", {{0, {0}}, {15, {255}}}});
    return layoutFileText(root, t);
}

// --- Create room ---

LayoutNode radioGroup(const std::string& name, const std::string& title, double y) {
    LayoutNode g = node(name, 110, y);
    g.add(text("GroupTitle", title, 40, 0, 30, kBrownText));
    // The tag repeats the number in the name, so a choice can be told by value without reading the
    // name. The layout marks neither box as chosen and does not tie them together. With the group
    // at x 110 the boxes stand at 360 and 650 in the panel.
    for (int tag = 0; tag < 2; ++tag) {
        LayoutNode box("CheckBox", "CheckBox" + std::to_string(tag));
        box.set("background", "ORBA_Create_Check.png")
            .set("cross", "ORBA_Create_CheckOn.png")
            .set("tag", tag);
        box.at(250 + 290 * tag, 0);
        g.add(box);
    }
    return g;
}

LayoutNode pageGroup(const std::string& name, const std::string& title, int pages, double x, double y) {
    LayoutNode g = node(name, x, y);
    g.add(text("GroupTitle", title, 0, 56, 28, kBrownText));
    // The arrows stand 104 to either side of the middle. The view is 128 wide and reaches 64, so
    // 40 remain between its edge and the centre of an arrow.
    LayoutNode up = button("Up_Fan", "ORBA_Create_ArrowL.png", -104, 0);
    up.set("disabled", "ORBA_Create_ArrowL_Off.png");
    g.add(up);
    LayoutNode view("PageView", "PageView");
    view.size(128, 64)
        .anchor(0.5, 0.5)
        .at(0, 0)
        .set("backgroundImage", "ORBA_Create_PageBg.png")
        .set("touchEnabled", true);
    // Pages count from 1, so the page name and the number shown agree: Page_3 shows 3. Each page
    // has the size of the view, and its label sits at the middle, (64, 32).
    for (int p = 1; p <= pages; ++p) {
        LayoutNode page("Panel", "Page_" + std::to_string(p));
        page.size(128, 64);
        page.add(text("PageText", std::to_string(p), 64, 32, 36, V{150, 62, 20}));
        view.add(page);
    }
    g.add(view);
    LayoutNode next = button("Next_Fan", "ORBA_Create_ArrowR.png", 104, 0);
    next.set("disabled", "ORBA_Create_ArrowR_Off.png");
    g.add(next);
    return g;
}

std::string createRoomLayout() {
    LayoutNode root = rootNode("CreateRoomLayer");
    root.add(shade("ExitPanel"));
    LayoutNode panel = centredPanel("AnimaPanel", 1000, 620);
    panel.add(image("Image_Bg", "ORBA_Create_Panel.png", 500, 310));
    panel.add(text("TitleText", "创建房间", 500, 578, 34, kWhiteText));
    panel.add(button("CloseButton", "BQT_dlg_btn_close.png", 958, 578));
    // The three choice rows are 85 apart. Below them the page groups stand at 200, 500 and 800,
    // evenly about the middle of the 1000 wide panel; the last right arrow is centred at 904,
    // still inside.
    panel.add(radioGroup("FengDing", "次型", 470));
    panel.add(radioGroup("JuShu", "局数", 385));
    panel.add(radioGroup("WanFa", "玩法", 300));
    panel.add(node("POS_Node", 500, 185));
    panel.add(pageGroup("GangDi", "杠底", 3, 200, 185));
    panel.add(pageGroup("CiDi", "次底", 10, 500, 185));
    panel.add(pageGroup("ZiMo", "自摸番", 5, 800, 185));
    panel.add(button("SureButton", "ORBA_Create_BtnSure.png", 500, 62));
    root.add(panel);
    // The two names must match the panel and the shade made above, since the tracks reach them by
    // name only.
    return layoutFileText(root, enterLeave("AnimaPanel", "ExitPanel"));
}

// --- Join room ---

std::string joinRoomLayout() {
    LayoutNode root = rootNode("JoinGameLayer");
    root.add(shade("ExitPanel"));
    LayoutNode panel = centredPanel("AnimaPanel", 720, 600);
    LayoutNode bg = image("Image_Bg", "ORBA_Join_Panel.png", 360, 300);
    bg.add(text("TitleText", "加入房间", 360, 563, 34, kWhiteText));
    bg.add(button("CloseButton", "BQT_dlg_btn_close.png", 680, 563));
    LayoutNode input = image("InputBg", "ORBA_Join_InputBg.png", 360, 452);
    // Six slots, 100 apart: Image_1 is at x 60 and Image_6 at 560, counted inside the input
    // picture.
    for (int k = 1; k <= 6; ++k)
        input.add(image("Image_" + std::to_string(k), "ORBA_Join_Slot.png", 60 + (k - 1) * 100, 52));
    bg.add(input);
    LayoutNode pad = node("NumButton", 0, 0);
    const double xs[] = {150, 360, 570};
    // Digits fill rows of three from the top, using the remainder for the column and whole-number
    // division for the row. Digit 5 gives column 1 and row 1, so (360, 244); digit 9 gives (570,
    // 156). The row with 0 follows 88 lower, at 68.
    for (int d = 1; d <= 9; ++d)
        pad.add(button("Button_" + std::to_string(d), "ORBA_Join_Key.png", xs[(d - 1) % 3],
                       332 - 88 * ((d - 1) / 3)));
    pad.add(button("ReputButton", "ORBA_Join_KeyReput.png", xs[0], 68));
    pad.add(button("Button_0", "ORBA_Join_Key.png", xs[1], 68));
    pad.add(button("DeleteButton", "ORBA_Join_KeyDelete.png", xs[2], 68));
    bg.add(pad);
    panel.add(bg);
    root.add(panel);
    return layoutFileText(root, enterLeave("AnimaPanel", "ExitPanel"));
}

}  // namespace

// A new screen needs its own function and an entry here. The path decides where the text belongs
// and is independent of the root node's name: LB_AlertLayer.csb holds a root called
// LB_AlertLayerView.
std::vector<LayoutFile> screenLayouts() {
    return {
        {"BQTF_Login/BQTF_LoadingScene.csb", loadingLayout()},
        {"BQTF_Login/BQTF_LoginScene.csb", loginLayout()},
        {"BQTF_Login/BQTF_AgreementLayer.csb", agreementLayout()},
        {"BQTF_Login/LB_AlertLayer.csb", accountAlertLayout()},
        {"BQTF_Login/BQTF_NoticeScene.csb", noticeLayout()},
        {"BQTF_Login/LB_WebViewLayer.csb", webViewLayout()},
        {"ORBA_Lobby/ORBA_LobbyScene.csb", lobbyLayout()},
        {"ORBA_CreateRoom/ORBA_CreateRoomLayer.csb", createRoomLayout()},
        {"ORBA_JoinGame/ORBA_JoinGameLayer.csb", joinRoomLayout()},
    };
}
