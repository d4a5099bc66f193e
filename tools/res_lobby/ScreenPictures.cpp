/*
 * Paints the login, lobby, create-room and join-room bitmaps with plain shapes and text.
 * screenPictures() at the end is the only way in: it pairs an output path and a pixel size with a
 * painter, and the program then makes a Canvas of that size, runs the painter and saves the
 * result. Painters keep no state between calls, so entries can be drawn in any order. Within a
 * painter the order matters, because later shapes cover earlier ones: shadow first, then rim, face
 * and label. Canvas y grows downward, so shadows sit at a larger y than the shape that casts them.
 */
#include "tools/res_lobby/ScreenPictures.h"

#include <cmath>
#include <string>

#include "tools/res_common/Pieces.h"

namespace {

using pieces::kBrown;
using pieces::kWhite;

const Rgba kShadow{0, 0, 0, 50};
const Rgba kIvory = hex("#FFF8EA");
const Rgba kGold = hex("#F3C55B");

// A standing tile, face up, with its green back showing below the face.
void tile(Canvas& c, float x, float y, float w, float h, const std::string& face, Rgba ink) {
    // Five layers from back to front: shadow, green back, body, ivory face, glyph. The back
    // reaches down to y + h while the body stops at 0.9h, so a tile 180 high shows 18 px of green
    // at the bottom. The glyph size follows the width: 130 gives int(80.6) = 80.
    c.roundRect(x + 4, y + 8, w, h, w * 0.14f, Rgba{0, 0, 0, 60});
    c.roundRect(x, y + h * 0.12f, w, h * 0.88f, w * 0.14f, hex("#2E8B57"));
    c.roundRect(x, y, w, h * 0.9f, w * 0.14f, hex("#F4EEDC"));
    c.roundRect(x + w * 0.06f, y + h * 0.05f, w * 0.88f, h * 0.78f, w * 0.1f, kIvory);
    c.styledText(face, x + w / 2, y + h * 0.44f, int(w * 0.62f),
                 TextStyle{ink, mix(ink, hex("#000000"), 0.3f), 1.5f, 0, {}});
}

// A full-window backdrop: a vertical gradient, a soft light and faint rings.
void backdrop(Canvas& c, Rgba top, Rgba bottom, float light) {
    const float w = c.width(), h = c.height();
    c.roundRectGradient(0, 0, w, h, 0, top, bottom);
    c.radialLight(0, 0, w, h, light);
    // Six rings around one off-centre point, with radii 120, 190, 260, 330, 400 and 470. An alpha
    // of 10 keeps them barely visible over the gradient.
    for (int i = 0; i < 6; ++i) c.ring(w * 0.78f, h * 0.3f, 120.0f + 70 * i, 2, Rgba{255, 255, 255, 10});
}

void loginBackground(Canvas& c) {
    backdrop(c, hex("#8C2F1E"), hex("#3A110B"), 0.22f);
    const float w = c.width();
    // The tile pairs mirror each other: the left one covers x 110 to 240, so its twin starts at w
    // - 240. On both sides the smaller tile is drawn second and overlaps the larger one by 35 px.
    tile(c, 110, 120, 130, 180, "中", hex("#C0392B"));
    tile(c, 205, 170, 110, 152, "发", hex("#1E8449"));
    tile(c, w - 240, 120, 130, 180, "東", hex("#1F2A44"));
    tile(c, w - 315, 170, 110, 152, "白", hex("#2F6DB5"));
    c.styledText("四人麻将", w / 2, 210, 132,
                 TextStyle{hex("#FFF1B8"), hex("#E0A028"), 2.5f, 6, hex("#5A1A0E")});
    c.styledText("约上好友 · 私人房对局", w / 2, 330, 40,
                 TextStyle{hex("#FFE9C2"), hex("#F3C55B"), 0.5f, 2, hex("#4A1409")});
}

void lobbyBackground(Canvas& c) {
    backdrop(c, hex("#1D6E63"), hex("#0C3B36"), 0.2f);
    const float w = c.width(), h = c.height();
    // A light table edge where the big buttons stand.
    c.roundRect(w * 0.55f, h * 0.18f, w * 0.42f, h * 0.62f, 40, Rgba{255, 255, 255, 16});
    // Dark bands 120 px high along the top and bottom edges. The bottom one has the higher alpha
    // and so comes out darker.
    c.roundRect(0, 0, w, 120, 0, Rgba{0, 0, 0, 30});
    c.roundRect(0, h - 120, w, 120, 0, Rgba{0, 0, 0, 70});
}

// The lobby's character: three tiles leaning on each other.
void lobbyPeople(Canvas& c) {
    tile(c, 30, 150, 170, 236, "发", hex("#1E8449"));
    tile(c, 190, 130, 170, 236, "白", hex("#2F6DB5"));
    // Drawn after the other two so that it stands in front of them. It ends at y 518, just above
    // the ground shadow, which covers 520 to 538 of the 540 px picture. These coordinates are
    // fixed, so a new size in the table means moving the tiles by hand.
    tile(c, 95, 240, 200, 278, "中", hex("#C0392B"));
    c.roundRect(60, 520, 280, 18, 9, Rgba{0, 0, 0, 70});
}

void bottomStrip(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRectGradient(0, 0, w, h, 0, hex("#5C3418", 230), hex("#2E1A0C", 240));
    c.line(0, 2, w, 2, 3, hex("#D9B97A"));
}

void headFrame(Canvas& c) {
    // Only the width is read and it is used for both axes, so the picture has to stay square.
    const float w = c.width();
    // The shadow ends exactly at the bottom edge (4 + w - 4 = w); a larger offset would be cut
    // off.
    c.roundRect(2, 4, w - 4, w - 4, 18, kShadow);
    c.roundRect(2, 2, w - 4, w - 4, 18, hex("#F3C55B"));
    c.roundRect(7, 7, w - 14, w - 14, 14, hex("#6E8C84"));
    const float cx = w / 2;
    // Head and shoulders scale with w. At 110 px the head is centred at y 44 with radius 18.7, so
    // it ends near 63, and the shoulders start at 66, leaving a narrow gap between them.
    c.circle(cx, w * 0.4f, w * 0.17f, hex("#D9E4E1"));
    c.roundRect(cx - w * 0.28f, w * 0.6f, w * 0.56f, w * 0.3f, w * 0.15f, hex("#D9E4E1"));
}

void headDefault(Canvas& c) {
    const float w = c.width();
    c.roundRect(0, 0, w, w, 12, hex("#6E8C84"));
    c.circle(w / 2, w * 0.4f, w * 0.18f, hex("#D9E4E1"));
}

void cardBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    // A corner radius of half the height turns both ends into half circles, here and in the next
    // layer.
    c.roundRect(0, 2, w, h - 2, (h - 2) / 2, Rgba{0, 0, 0, 90});
    c.roundRect(2, 0, w - 4, h - 4, (h - 4) / 2, Rgba{0, 0, 0, 110});
    // A small room card at the left end.
    c.roundRect(10, 8, 30, h - 20, 5, hex("#F3C55B"));
    c.roundRect(14, 12, 22, h - 28, 3, hex("#C0392B"));
    // Centred on the small card: x is 10 + 30 / 2 = 25, and at a height of 52 the card covers y 8
    // to 40, whose middle is 24 = h / 2 - 2.
    c.text("房", 25, h / 2 - 2, 16, kWhite);
}

void roundIcon(Canvas& c, const std::string& label, Rgba top, Rgba bottom) {
    const float w = c.width(), h = c.height();
    // The 4 px margin leaves room for the shadow, which is centred 4 px below the disc. At 84 px r
    // is 38, the disc covers y 2 to 78 and the shadow ends at 82, still inside the picture.
    const float r = w / 2 - 4;
    c.circle(w / 2, r + 6, r, kShadow);
    c.circle(w / 2, r + 2, r, hex("#F3E3B5"));
    c.circle(w / 2, r + 2, r - 4, bottom);
    // The lighter disc is smaller and sits 4 px higher than the darker one. With r = 38 the darker
    // colour shows 2 px above it and 10 px below, which gives the button its raised look.
    c.circle(w / 2, r - 2, r - 10, top);
    c.text(label, w / 2, r + 2, int(r * 0.75f), kWhite);
    (void)h;
}

void plusButton(Canvas& c) {
    const float w = c.width();
    c.circle(w / 2, w / 2 + 2, w / 2 - 2, kShadow);
    c.circle(w / 2, w / 2, w / 2 - 2, hex("#F3C55B"));
    c.circle(w / 2, w / 2, w / 2 - 6, hex("#E08A1E"));
    // Two strokes of equal length crossing at the centre of the disc; they share the 0.3 and 0.7
    // limits, so change both together to keep the plus even.
    c.line(w * 0.3f, w / 2, w * 0.7f, w / 2, 6, kWhite);
    c.line(w / 2, w * 0.3f, w / 2, w * 0.7f, 6, kWhite);
}

// The two big lobby buttons: a panel with a tile and the label.
void bigButton(Canvas& c, const std::string& label, const std::string& face, Rgba top, Rgba bottom,
               Rgba edge) {
    const float w = c.width(), h = c.height();
    c.roundRect(4, 12, w - 8, h - 14, 30, Rgba{0, 0, 0, 70});
    // The edge colour lies under the face and shows as a rim. At 420 x 170 the edge ends at y 162
    // and the face at 154, which leaves 8 px below but only 4 px at each side.
    c.roundRect(4, 6, w - 8, h - 14, 30, edge);
    c.roundRectGradient(8, 4, w - 16, h - 20, 26, top, bottom);
    // A translucent white gloss over the upper 40% of the face, 60 px at this size. The tile and
    // label are drawn afterwards so that it does not wash them out.
    c.roundRect(18, 10, w - 36, (h - 20) * 0.4f, 20, Rgba{255, 255, 255, 45});
    tile(c, 26, 22, 84, 116, face, hex("#C0392B"));
    // The tile takes x 26 to 110, so the label is centred in what remains. For a width of 420 that
    // is x 262, about midway between 110 and the face's right edge at 412.
    c.styledText(label, w / 2 + 52, h / 2 - 4, 56, TextStyle{kWhite, hex("#FFE9C2"), 1.5f, 3, edge});
}

void bottomButton(Canvas& c, const std::string& label, const std::string& glyph, Rgba tint) {
    const float w = c.width(), h = c.height();
    c.roundRect(w / 2 - 28, 4, 56, 46, 14, Rgba{0, 0, 0, 60});
    c.roundRect(w / 2 - 28, 2, 56, 44, 14, tint);
    // y 24 is the middle of the badge, which runs from 2 to 46.
    c.text(glyph, w / 2, 24, 26, kWhite);
    c.text(label, w / 2, h - 16, 22, hex("#FFE9C2"));
}

void noticeStrip(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, h / 2, Rgba{0, 0, 0, 120});
    // A little horn at the left end, where the text does not run.
    c.circle(11, h / 2, 6, kGold);
    c.line(11, h / 2, 19, h / 2 - 6, 4, kGold);
    c.line(11, h / 2, 19, h / 2 + 6, 4, kGold);
}

void largePanel(Canvas& c) {
    // Binds the second argument so that the call fits the one-parameter draw function stored in
    // the table.
    pieces::panel(c, 70);
}

void wideButton(Canvas& c, const std::string& label, Rgba top, Rgba bottom, Rgba edge, int size) {
    pieces::button(c, label, top, bottom, edge, kWhite, size);
}

void tickBox(Canvas& c) {
    const float w = c.width();
    c.roundRect(1, 1, w - 2, w - 2, 6, hex("#F3E3B5"));
    c.roundRect(4, 4, w - 8, w - 8, 4, hex("#FFFFFF"));
}

void tickMark(Canvas& c) {
    const float w = c.width();
    // Both strokes share the point (0.42w, 0.74w), about (15, 27) at 36 px, so the tick has no gap
    // at its corner. Move that point in both lines or neither.
    c.line(w * 0.2f, w * 0.52f, w * 0.42f, w * 0.74f, 5, hex("#1E8449"));
    c.line(w * 0.42f, w * 0.74f, w * 0.82f, w * 0.24f, 5, hex("#1E8449"));
}

void webBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    // The white page goes down first; the 68 px title band and its border line are painted over
    // it.
    c.roundRect(0, 0, w, h, 0, hex("#FFFFFF"));
    c.roundRectGradient(0, 0, w, 68, 0, pieces::kBandTop, pieces::kBandBottom);
    c.line(0, 68, w, 68, 2, hex("#D9B97A"));
}

void activityTitle(Canvas& c) {
    c.styledText("精彩活动", c.width() / 2.0f, c.height() / 2.0f, 40,
                 TextStyle{kWhite, hex("#FFE9C2"), 1.0f, 2.5f, hex("#5C3418")});
}

void backButton(Canvas& c) {
    const float w = c.width();
    c.circle(w / 2, w / 2, w / 2 - 1, hex("#F7F0E1"));
    c.circle(w / 2, w / 2, w / 2 - 5, hex("#A0522D"));
    // The two strokes meet at x 0.36w, left of the centre, so the chevron points left.
    c.line(w * 0.58f, w * 0.28f, w * 0.36f, w * 0.5f, 6, kWhite);
    c.line(w * 0.36f, w * 0.5f, w * 0.58f, w * 0.72f, 6, kWhite);
}

// --- Create room ---

void checkBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(1, 3, w - 2, h - 4, 14, Rgba{0, 0, 0, 30});
    c.roundRect(1, 1, w - 2, h - 4, 14, hex("#F3E3B5"));
    c.roundRect(4, 4, w - 8, h - 10, 11, hex("#FFFBF2"));
    // The tick box is a 40 px square at x 14, centred vertically: at height 64 it starts at y 12.
    // checkCross() repeats the same numbers, so the two must change together.
    c.roundRect(14, (h - 40) / 2, 40, 40, 8, hex("#D8C08E"));
    c.roundRect(17, (h - 40) / 2 + 3, 34, 34, 6, kWhite);
}

void checkCross(Canvas& c) {
    const float h = c.height();
    // The same corner as the box in checkBackground(). Both pictures are 64 high, so the corner is
    // (14, 12) in each and the tick, running from (22, 33) through (31, 42) to (47, 22), falls
    // inside the white square at 17 to 51 by 15 to 49.
    const float x0 = 14, y0 = (h - 40) / 2;
    c.line(x0 + 8, y0 + 21, x0 + 17, y0 + 30, 6, hex("#1E8449"));
    c.line(x0 + 17, y0 + 30, x0 + 33, y0 + 10, 6, hex("#1E8449"));
}

void arrow(Canvas& c, bool right, bool on) {
    const float w = c.width();
    const Rgba body = on ? hex("#E08A1E") : hex("#B7AA94");
    c.circle(w / 2, w / 2 + 2, w / 2 - 2, kShadow);
    c.circle(w / 2, w / 2, w / 2 - 2, on ? hex("#F3C55B") : hex("#D6CDBD"));
    c.circle(w / 2, w / 2, w / 2 - 6, body);
    // The sign mirrors the chevron about the centre, so one routine serves both directions. At 60
    // px the tip is at x 37.2 for right and 22.8 for left.
    const float d = right ? 1 : -1;
    c.line(w / 2 - d * w * 0.12f, w * 0.28f, w / 2 + d * w * 0.12f, w / 2, 6, kWhite);
    c.line(w / 2 + d * w * 0.12f, w / 2, w / 2 - d * w * 0.12f, w * 0.72f, 6, kWhite);
}

void pageBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 12, hex("#D8C08E"));
    c.roundRect(3, 3, w - 6, h - 6, 10, kWhite);
}

// --- Join room ---

void keyPicture(Canvas& c, const std::string& label, Rgba top, Rgba bottom) {
    const float w = c.width(), h = c.height();
    // The brown base ends 6 px below the face, at 74 against 68 for a key 76 high, so the key
    // looks raised.
    c.roundRect(2, 6, w - 4, h - 8, 16, hex("#8E5A2C"));
    c.roundRectGradient(2, 2, w - 4, h - 10, 16, top, bottom);
    // An empty label leaves a blank key face, which the plain key in the table relies on.
    if (!label.empty()) c.text(label, w / 2, (h - 8) / 2, 30, kWhite);
}

void inputBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 18, hex("#E6D6B4"));
    c.roundRect(3, 3, w - 6, h - 6, 16, hex("#FFFBF2"));
}

void slotPicture(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 12, hex("#D8C08E"));
    c.roundRect(3, 3, w - 6, h - 6, 10, kWhite);
    c.line(14, h - 14, w - 14, h - 14, 3, hex("#D8C08E"));
}

// Glyph cells "0" to "9", 30 x 38 each, for the keys' bitmap-digit labels.
void joinDigits(Canvas& c) {
    // Digit d is centred in its own cell: 3 sits at x 105, in the cell from 90 to 120. The 300 x
    // 38 size in the table is exactly ten such cells, so cell size, centres and picture size must
    // change together.
    for (int d = 0; d < 10; ++d)
        c.styledText(std::to_string(d), 30 * d + 15.0f, 19, 34,
                     TextStyle{kWhite, hex("#FFF1D0"), 1.2f, 2, hex("#6E4420")});
}

}  // namespace

// Builds the whole list without drawing anything; a painter runs only when the caller invokes its
// draw function. Each entry gives path, width, height and painter.
std::vector<ScreenPicture> screenPictures() {
    const std::string login = "BQTF_Login/", big = "BQTF_BigImage/", lobby = "ORBA_Lobby/",
                      create = "ORBA_CreateRoom/", join = "ORBA_JoinGame/";
    // The button lambdas capture these colours by value. That is required, because the lambdas are
    // returned in the list and run after these locals are gone.
    const Rgba green = hex("#5DBB63"), greenDark = hex("#3C8F43"), greenEdge = hex("#2B6A31");
    const Rgba orange = hex("#E7AA4A"), orangeDark = hex("#C5801F"), orangeEdge = hex("#8F5A12");
    // Many painters hold pixel coordinates that fit only the size given here, so check the painter
    // before changing a width or height.
    std::vector<ScreenPicture> p = {
        {big + "BQTF_LoginBg1.png", 1280, 720, loginBackground},
        {login + "LB_btn_wechat.png", 340, 96,
         [=](Canvas& c) { wideButton(c, "微信登录", hex("#3CC35A"), hex("#1F9E3C"), hex("#157030"), 38); }},
        {login + "LB_btn_guest.png", 340, 96,
         [=](Canvas& c) { wideButton(c, "游客登录", orange, orangeDark, orangeEdge, 38); }},
        {login + "LB_btn_agree.png", 220, 74,
         [=](Canvas& c) { wideButton(c, "同意", green, greenDark, greenEdge, 32); }},
        {login + "LB_tick_box.png", 36, 36, tickBox},
        {login + "LB_tick_mark.png", 36, 36, tickMark},
        {login + "LB_panel_large.png", 860, 560, largePanel},
        {login + "LB_web_bg.png", 1280, 720, webBackground},
        {login + "LB_ActiveTittle.png", 260, 56, activityTitle},
        {login + "LB_btn_back.png", 64, 64, backButton},
        {lobby + "ORBA_Lobby_Bg.png", 1280, 720, lobbyBackground},
        {lobby + "ORBA_Lobby_People.png", 400, 540, lobbyPeople},
        {lobby + "ORBA_Lobby_Down.png", 1280, 96, bottomStrip},
        {lobby + "ORBA_Lobby_HeadFrame.png", 110, 110, headFrame},
        {lobby + "ORBA_Lobby_HeadDefault.png", 96, 96, headDefault},
        {lobby + "ORBA_Lobby_CardBg.png", 200, 52, cardBackground},
        {lobby + "ORBA_Lobby_BtnAdd.png", 48, 48, plusButton},
        {lobby + "ORBA_Lobby_BtnRule.png", 84, 84,
         [](Canvas& c) { roundIcon(c, "规", hex("#E0A028"), hex("#A8641A")); }},
        {lobby + "ORBA_Lobby_BtnSetting.png", 84, 84,
         [](Canvas& c) { roundIcon(c, "设", hex("#4F9FD9"), hex("#2F6DB5")); }},
        {lobby + "ORBA_Lobby_BtnJoin.png", 420, 170,
         [](Canvas& c) { bigButton(c, "加入房间", "入", hex("#F2A93B"), hex("#D0701E"), hex("#8F4A12")); }},
        {lobby + "ORBA_Lobby_BtnCreate.png", 420, 170,
         [](Canvas& c) { bigButton(c, "创建房间", "开", hex("#4DBE6A"), hex("#23894A"), hex("#145C2E")); }},
        {lobby + "ORBA_Lobby_BtnShare.png", 120, 90,
         [](Canvas& c) { bottomButton(c, "分享", "享", hex("#3B8ED8")); }},
        {lobby + "ORBA_Lobby_BtnRecord.png", 120, 90,
         [](Canvas& c) { bottomButton(c, "战绩", "绩", hex("#8E5A2C")); }},
        {lobby + "ORBA_Lobby_BtnAward.png", 120, 90,
         [](Canvas& c) { bottomButton(c, "邀请", "邀", hex("#D9534F")); }},
        {lobby + "ORBA_Lobby_BtnShop.png", 120, 90,
         [](Canvas& c) { bottomButton(c, "商城", "购", hex("#E0A028")); }},
        {lobby + "ORBA_Lobby_BtnQuit.png", 120, 90,
         [](Canvas& c) { bottomButton(c, "退出", "退", hex("#7A7A7A")); }},
        {lobby + "BQT_GongGaoBg.png", 564, 35, noticeStrip},
        {create + "ORBA_Create_Panel.png", 1000, 620, [](Canvas& c) { pieces::panel(c, 74); }},
        {create + "ORBA_Create_Check.png", 240, 64, checkBackground},
        {create + "ORBA_Create_CheckOn.png", 240, 64, checkCross},
        {create + "ORBA_Create_ArrowL.png", 60, 60, [](Canvas& c) { arrow(c, false, true); }},
        {create + "ORBA_Create_ArrowR.png", 60, 60, [](Canvas& c) { arrow(c, true, true); }},
        {create + "ORBA_Create_ArrowL_Off.png", 60, 60, [](Canvas& c) { arrow(c, false, false); }},
        {create + "ORBA_Create_ArrowR_Off.png", 60, 60, [](Canvas& c) { arrow(c, true, false); }},
        {create + "ORBA_Create_PageBg.png", 128, 64, pageBackground},
        {create + "ORBA_Create_BtnSure.png", 280, 84,
         [=](Canvas& c) { wideButton(c, "创建房间", green, greenDark, greenEdge, 34); }},
        {join + "ORBA_Join_Panel.png", 720, 600, [](Canvas& c) { pieces::panel(c, 74); }},
        {join + "ORBA_Join_InputBg.png", 620, 104, inputBackground},
        {join + "ORBA_Join_Slot.png", 80, 84, slotPicture},
        {join + "ORBA_Join_Key.png", 180, 76,
         [](Canvas& c) { keyPicture(c, "", hex("#C98A4B"), hex("#A0652E")); }},
        {join + "ORBA_Join_KeyReput.png", 180, 76,
         [](Canvas& c) { keyPicture(c, "重输", hex("#E7AA4A"), hex("#C5801F")); }},
        {join + "ORBA_Join_KeyDelete.png", 180, 76,
         [](Canvas& c) { keyPicture(c, "删除", hex("#DE5B57"), hex("#B8302C")); }},
        {join + "WeChatBQT_joinNumfnt.png", 300, 38, joinDigits},
    };
    return p;
}
