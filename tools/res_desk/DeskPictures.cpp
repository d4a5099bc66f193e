/*
 * Describes the pictures of the desk screen and paints them from simple shapes. deskPictures()
 * returns a list of file names, pixel sizes and callbacks; building the list draws nothing, and
 * each callback paints when it is given a canvas. The helpers above it work from back to front and
 * mostly take their measures from the canvas, so one helper serves several sizes. Here y grows
 * downwards, whereas the layout counts from the bottom, so a height has to be turned over when the
 * two are compared.
 */
#include "tools/res_desk/DeskPictures.h"

#include <cmath>

#include "tools/res_common/Canvas.h"

namespace {

const Rgba kWhite = hex("#FFFFFF");
const Rgba kGold = hex("#F6D37A");
const Rgba kBrown = hex("#6E4420");

// Felt colours by "DeskColor".
const char* const kFelts[] = {"#1F5E3B", "#1E4A6B", "#5E2A35"};

// Text with a dark outline, readable on any felt.
void outlined(Canvas& c, const std::string& s, float x, float y, int size, Rgba color, Rgba edge,
              float width = 2) {
    // Draws eight shifted copies around the middle and skips the middle itself, which the coloured
    // text covers afterwards. Drawing that text first would bury it under the outline.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) c.text(s, x + dx * width, y + dy * width, size, edge);
    c.text(s, x, y, size, color);
}

// Needs i from 0 to 2, the index into kFelts, which is not checked. Picture names count from 1, so
// ORBA_DeskBg_1 is index 0.
void felt(Canvas& c, int i) {
    const float w = c.width(), h = c.height();
    const Rgba base = hex(kFelts[i]);
    c.roundRectGradient(0, 0, w, h, 0, mix(base, kWhite, 0.04f), mix(base, Rgba{0, 0, 0, 255}, 0.22f));
    c.radialLight(w * 0.12f, h * 0.05f, w * 0.76f, h * 0.9f, 0.16f);
    // The rail of the table, drawn as two faint lines inset from the edge.
    const Rgba line = mix(base, kWhite, 0.25f);
    // In picture pixels: the layout stretches the 640 x 360 felt to 1280 x 720, so the rail ends
    // up 24 units from the edge.
    const float in = 12;
    // Only the red, green and blue of the mixed colour are used, so that the line can have its own
    // alpha of 90.
    c.line(in, in, w - in, in, 1.5f, Rgba{line.r, line.g, line.b, 90});
    c.line(in, h - in, w - in, h - in, 1.5f, Rgba{line.r, line.g, line.b, 90});
    c.line(in, in, in, h - in, 1.5f, Rgba{line.r, line.g, line.b, 90});
    c.line(w - in, in, w - in, h - in, 1.5f, Rgba{line.r, line.g, line.b, 90});
}

// A plate with rounded corners in translucent dark, for texts over the felt.
void plate(Canvas& c, float radius, uint8_t alpha = 150) {
    // The radius shrinks along with the inset so the corners stay nearly parallel; it must be at
    // least 2. The innermost layer has a third of the alpha, 50 for the default 150, and darkens
    // the middle over the thin light rim.
    c.roundRect(0, 0, c.width(), c.height(), radius, Rgba{0, 0, 0, alpha});
    c.roundRect(1.5f, 1.5f, c.width() - 3, c.height() - 3, radius - 1, Rgba{255, 255, 255, 18});
    c.roundRect(3, 3, c.width() - 6, c.height() - 6, radius - 2, Rgba{0, 0, 0, uint8_t(alpha / 3)});
}

// A light panel with a brown title band.
void panel(Canvas& c, float band) {
    // A band of 0 leaves out the title strip, as for the toast, list and chat backgrounds. Border
    // and body are drawn before the strip, which lies on the body with the same inset and radius.
    const float w = c.width(), h = c.height();
    c.roundRect(2, 4, w - 4, h - 4, 18, Rgba{0, 0, 0, 60});
    c.roundRect(2, 2, w - 4, h - 6, 18, hex("#CDB78C"));
    c.roundRect(5, 5, w - 10, h - 12, 15, hex("#F7F0E1"));
    if (band > 0) c.topBand(5, 5, w - 10, band, 15, hex("#7E4C26"), hex("#5C3418"));
}

// Needs no edge colour of its own: the lower edge is the bottom colour mixed 0.35 towards black.
// The label is centred near the face, not the canvas: on a 64 high button the face runs from 2 to
// 56 and the text sits at 28.
void button(Canvas& c, const std::string& label, Rgba top, Rgba bottom, int size) {
    const float w = c.width(), h = c.height();
    c.roundRect(2, 6, w - 4, h - 8, 16, mix(bottom, Rgba{0, 0, 0, 255}, 0.35f));
    c.roundRectGradient(2, 2, w - 4, h - 10, 16, top, bottom);
    c.roundRect(8, 5, w - 16, (h - 10) / 2.6f, 10, Rgba{255, 255, 255, 45});
    c.text(label, w / 2 + 1, (h - 8) / 2 + 2, size, Rgba{0, 0, 0, 80});
    c.text(label, w / 2, (h - 8) / 2, size, kWhite);
}

// A round icon button with a symbol drawn by `symbol` inside.
void roundIcon(Canvas& c, Rgba color, const std::function<void(Canvas&, float, float, float)>& symbol) {
    // Expects a square canvas, as the radius comes from the width alone. The shadow is two pixels
    // lower and two smaller than the full radius, so it just touches the bottom edge.
    const float r = c.width() / 2.0f;
    c.circle(r, r + 2, r - 2, Rgba{0, 0, 0, 70});
    c.circle(r, r, r - 2, hex("#F7F0E1"));
    c.circle(r, r, r - 6, color);
    c.circle(r, r * 0.7f, r * 0.55f, Rgba{255, 255, 255, 28});
    // The symbol gets the full radius and scales itself down. On a 72 pixel button the coloured
    // disc has radius 30 and the gear reaches about 22.
    symbol(c, r, r, r);
}

// Eight spokes, 45 degrees apart, run from 0.3 r to 0.62 r; the disc of 0.42 r then covers their
// inner ends and leaves the teeth.
void gear(Canvas& c, float cx, float cy, float r) {
    const float pi = 3.14159265f;
    for (int k = 0; k < 8; ++k) {
        const float a = k * pi / 4;
        c.line(cx + std::cos(a) * r * 0.3f, cy + std::sin(a) * r * 0.3f, cx + std::cos(a) * r * 0.62f,
               cy + std::sin(a) * r * 0.62f, r * 0.2f, kWhite);
    }
    c.circle(cx, cy, r * 0.42f, kWhite);
    // The hole is paint, not transparency, so this colour must stay equal to the one given to the
    // ORBA_FunctionBtn icon.
    c.circle(cx, cy, r * 0.18f, hex("#3E7CB1"));
}

void chatSymbol(Canvas& c, float cx, float cy, float r) {
    c.roundRect(cx - r * 0.5f, cy - r * 0.38f, r, r * 0.66f, r * 0.2f, kWhite);
    c.line(cx - r * 0.18f, cy + r * 0.22f, cx - r * 0.34f, cy + r * 0.48f, r * 0.14f, kWhite);
    // The three dots use the button's own colour, so they look like holes in the white bubble;
    // change both together.
    for (int k = -1; k <= 1; ++k) c.circle(cx + k * r * 0.24f, cy - r * 0.05f, r * 0.07f, hex("#D9822B"));
}

void micSymbol(Canvas& c, float cx, float cy, float r) {
    c.roundRect(cx - r * 0.17f, cy - r * 0.5f, r * 0.34f, r * 0.62f, r * 0.17f, kWhite);
    c.ring(cx, cy - r * 0.02f, r * 0.3f, r * 0.08f, kWhite);
    c.roundRect(cx - r * 0.33f, cy - r * 0.2f, r * 0.66f, r * 0.2f, 0, hex("#2E9A5B"));
    // The stem starts at 0.28 r, where the ring has its lowest point (-0.02 r + 0.3 r), so the
    // parts join.
    c.line(cx, cy + r * 0.28f, cx, cy + r * 0.45f, r * 0.08f, kWhite);
    c.line(cx - r * 0.2f, cy + r * 0.47f, cx + r * 0.2f, cy + r * 0.47f, r * 0.08f, kWhite);
}

// The compass of the centre: a dark square with a dim wedge toward each seat, and the lit wedge
// (frame 0 left, 1 right, 2 top, 3 bottom) drawn alone for the pointer.
void wedge(Canvas& c, int side, Rgba color) {
    // m is the margin and t the bar's thickness. On the 84 pixel compass each bar is 84 - 2 * 20 =
    // 44 long and starts at 20, so bars on neighbouring sides do not touch.
    const float s = c.width(), m = 6, t = 14;
    switch (side) {
        case 0:
            c.roundRect(m, m + t, t, s - 2 * (m + t), 5, color);
            break;
        case 1:
            c.roundRect(s - m - t, m + t, t, s - 2 * (m + t), 5, color);
            break;
        case 2:
            c.roundRect(m + t, m, s - 2 * (m + t), t, 5, color);
            break;
        // Side 3, the bottom; any other number would land here too.
        default:
            c.roundRect(m + t, s - m - t, s - 2 * (m + t), t, 5, color);
            break;
    }
}

void compass(Canvas& c) {
    const float s = c.width();
    c.roundRect(0, 0, s, s, 14, Rgba{0, 0, 0, 150});
    c.roundRect(3, 3, s - 6, s - 6, 12, Rgba{20, 40, 30, 200});
    // The dim bars come from the same function and canvas size as the pointer pictures, so the lit
    // bar covers its dim one exactly when both pictures share a middle.
    for (int side = 0; side < 4; ++side) wedge(c, side, Rgba{255, 255, 255, 40});
}

void compassPointer(Canvas& c, int side) {
    wedge(c, side, hex("#FFC940"));
    // A second, translucent white pass over the same bar makes the yellow brighter.
    wedge(c, side, Rgba{255, 255, 255, 60});
}

// A corner radius of half the height gives round ends, so the canvas should be at least as wide as
// it is high.
void badge(Canvas& c, const std::string& label, Rgba color, int size) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, h / 2, kWhite);
    c.roundRect(2, 2, w - 4, h - 4, h / 2 - 2, color);
    c.text(label, w / 2, h / 2, size, kWhite);
}

void roundBadge(Canvas& c, const std::string& label, Rgba color, int size) {
    const float r = c.width() / 2.0f;
    // Half a pixel is kept free at the edge; the coloured disc is two pixels smaller and leaves
    // the white as a rim.
    c.circle(r, r, r - 0.5f, kWhite);
    c.circle(r, r, r - 2.5f, color);
    c.text(label, r, r, size, kWhite);
}

void readyMark(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 0.5f, kWhite);
    c.circle(r, r, r - 2.5f, hex("#2E9A5B"));
    // The two strokes of the tick share the point (0.86 r, 1.38 r), its lowest corner; move it in
    // both lines.
    c.line(r * 0.5f, r * 1.02f, r * 0.86f, r * 1.38f, r * 0.22f, kWhite);
    c.line(r * 0.86f, r * 1.38f, r * 1.5f, r * 0.62f, r * 0.22f, kWhite);
}

// The frame stops two pixels above the bottom to show the shadow, which puts its middle at y 41
// from the top. The layout places the face at 43 from the bottom of the 84 pixel picture for that
// reason.
void avatarFrame(Canvas& c) {
    const float s = c.width();
    c.roundRect(0, 2, s, s - 2, 12, Rgba{0, 0, 0, 90});
    c.roundRect(0, 0, s, s - 2, 12, hex("#E9D9A9"));
    c.roundRect(4, 4, s - 8, s - 10, 9, hex("#3A4A44"));
}

void defaultFace(Canvas& c) {
    const float s = c.width();
    c.roundRect(0, 0, s, s, 8, hex("#8FA69C"));
    c.circle(s / 2, s * 0.4f, s * 0.2f, hex("#E8EFEA"));
    // The shoulders reach down to 1.14 s, past the canvas, so their lower rounding is cut off and
    // they end flat at the bottom edge.
    c.roundRect(s * 0.2f, s * 0.64f, s * 0.6f, s * 0.5f, s * 0.24f, hex("#E8EFEA"));
}

// Needs a face from 1 to 6. The pips are built up from shared groups rather than listed per face.
void die(Canvas& c, int face) {
    const float s = c.width();
    c.roundRect(1, 3, s - 2, s - 3, 10, Rgba{0, 0, 0, 80});
    c.roundRect(1, 1, s - 2, s - 4, 10, hex("#FBFAF5"));
    c.roundRect(4, s - 14, s - 8, 8, 4, Rgba{0, 0, 0, 18});
    const float q = s * 0.26f, m = s / 2, pip = s * 0.085f;
    // Faces 1 and 4 get red pips and the others black; the test on both faces is evaluated before
    // the choice of colour.
    const Rgba dot = face == 1 || face == 4 ? hex("#C8102E") : hex("#1C1C1C");
    auto at = [&](float x, float y) { c.circle(x, y, face == 1 ? pip * 1.6f : pip, dot); };
    // Odd faces have the middle pip, 2 and up one diagonal, 4 and up the other, and 6 the two side
    // pips. Face 5 takes the middle and both diagonals: 1 + 2 + 2.
    if (face % 2 == 1) at(m, m);
    if (face >= 2) {
        at(m - q, m - q);
        at(m + q, m + q);
    }
    if (face >= 4) {
        at(m + q, m - q);
        at(m - q, m + q);
    }
    if (face == 6) {
        at(m - q, m);
        at(m + q, m);
    }
}

// A die caught mid-roll: a tilted, blurred cube.
void rollingDie(Canvas& c, int step) {
    const float s = c.width();
    const float pi = 3.14159265f;
    // Steps are 30 degrees. The picture list passes 2, 4 and 6, so the three roll pictures stand
    // at 60, 120 and 180 degrees.
    const float a = step * pi / 6;
    const float cx = s / 2, cy = s / 2, r = s * 0.38f;
    Rgba body = hex("#F4F1E8");
    for (int k = 0; k < 4; ++k) {
        const float a0 = a + k * pi / 2, a1 = a0 + pi / 2;
        c.line(cx + std::cos(a0) * r, cy + std::sin(a0) * r, cx + std::cos(a1) * r, cy + std::sin(a1) * r, 3,
               hex("#9A9A9A"));
    }
    // The edges come within about 0.71 r of the middle, so this disc of 0.9 r covers most of each
    // line and leaves the corners showing.
    c.circle(cx, cy, r * 0.9f, body);
    c.circle(cx + std::cos(a) * r * 0.4f, cy + std::sin(a) * r * 0.4f, s * 0.08f, hex("#1C1C1C"));
    c.circle(cx - std::cos(a) * r * 0.4f, cy - std::sin(a) * r * 0.4f, s * 0.08f, hex("#C8102E"));
}

// An animation word, drawn at `scale` of its full size for the pop-in frames.
void animaWord(Canvas& c, const std::string& word, Rgba color, float scale, int size) {
    // The canvas keeps its size and only the plate and word are scaled around its middle, so the
    // frames can follow each other without a jump. At scale 1 on 300 x 140 the plate is 270 wide.
    const float w = c.width(), h = c.height();
    const float bw = w * 0.9f * scale, bh = h * 0.78f * scale;
    c.roundRect((w - bw) / 2, (h - bh) / 2, bw, bh, bh / 2, Rgba{0, 0, 0, 110});
    // Rounded down to a whole font size: 62 at scale 0.6 gives 37. The outline is scaled too, so
    // small frames are not swamped by it.
    const int s = int(size * scale);
    outlined(c, word, w / 2, h / 2, s, color, Rgba{60, 20, 0, 230}, 3 * scale);
}

// With an empty state the label moves to the middle, no pill is drawn and `on` has no effect.
// Otherwise the pill covers 0.64 to 0.94 of the width, and its text sits at 0.79, the middle.
void listEntry(Canvas& c, const std::string& label, const std::string& state, bool on) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 12, hex("#5C3A1E"));
    c.roundRectGradient(2, 2, w - 4, h - 4, 10, hex("#FFF6E2"), hex("#EBD9B4"));
    c.text(label, state.empty() ? w / 2 : w * 0.36f, h / 2, 24, kBrown);
    if (!state.empty()) {
        const Rgba pill = on ? hex("#2E9A5B") : hex("#9A9A9A");
        c.roundRect(w * 0.64f, h * 0.2f, w * 0.3f, h * 0.6f, h * 0.3f, pill);
        c.text(state, w * 0.79f, h / 2, 20, kWhite);
    }
}

void bubble(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 2, w, h - 2, 14, Rgba{0, 0, 0, 60});
    c.roundRect(0, 0, w, h - 3, 14, hex("#FFFDF6"));
}

void horn(Canvas& c) {
    const float s = c.width();
    c.circle(s / 2, s / 2, s / 2 - 1, Rgba{0, 0, 0, 120});
    c.roundRect(s * 0.22f, s * 0.38f, s * 0.18f, s * 0.24f, 2, kWhite);
    // These two lines start at the corners of the small box, at 0.38 and 0.62 of the height, and
    // flare out to 0.22 and 0.78, where the upright line closes the cone.
    c.line(s * 0.4f, s * 0.38f, s * 0.58f, s * 0.22f, 4, kWhite);
    c.line(s * 0.4f, s * 0.62f, s * 0.58f, s * 0.78f, 4, kWhite);
    c.line(s * 0.58f, s * 0.22f, s * 0.58f, s * 0.78f, 4, kWhite);
    c.ring(s * 0.6f, s / 2, s * 0.2f, 2.5f, kWhite);
}

void tab(Canvas& c, const std::string& label, bool on) {
    const float w = c.width(), h = c.height();
    // The chosen tab is bright: its label (dark, a child of the box) must stay readable on both.
    if (on) {
        c.roundRect(0, 0, w, h, 12, hex("#B07A2E"));
        c.roundRect(2, 2, w - 4, h - 4, 10, hex("#F6CF72"));
    } else {
        c.roundRect(0, 0, w, h, 12, hex("#CDB78C"));
    }
    // Both tab pictures are made with an empty label, because the layout puts the word on top as a
    // child of the check box.
    c.text(label, w / 2, h / 2, 24, on ? kWhite : kBrown);
}

}  // namespace

// File names must match those written by the layout and the armature texts, odd spellings
// included. Pictures are only listed here, so a new one needs an entry with its pixel size as well
// as its use in the layout.
std::vector<DeskPicture> deskPictures() {
    std::vector<DeskPicture> j;
    // Captures j by reference, which is fine for a helper used only inside this function. The draw
    // callbacks outlive it, so they must capture loop variables by value.
    auto add = [&](std::string file, int w, int h, std::function<void(Canvas&)> draw) {
        j.push_back({std::move(file), w, h, std::move(draw)});
    };
    // Felts are stretched to the window: their light and gradient stay smooth at half size.
    for (int i = 0; i < 3; ++i)
        add("ORBA_DeskBg_" + std::to_string(i + 1) + ".png", 640, 360, [i](Canvas& c) { felt(c, i); });

    // Seat panels.
    add("ORBA_SeatHead.png", 84, 84, avatarFrame);
    add("ORBA_SeatFace.png", 74, 74, defaultFace);
    add("ORBA_SeatBg.png", 112, 46, [](Canvas& c) { plate(c, 10, 170); });
    add("ORBA_Zhuang.png", 32, 32, [](Canvas& c) { roundBadge(c, "庄", hex("#D1342B"), 20); });
    add("ORBA_Ready.png", 34, 34, readyMark);
    add("ORBA_OffLine.png", 72, 30, [](Canvas& c) { badge(c, "离线", hex("#6B6B6B"), 20); });
    add("ORBA_Piao.png", 30, 30, [](Canvas& c) { roundBadge(c, "飘", hex("#3E7CB1"), 18); });
    add("ORBA_Ming.png", 30, 30, [](Canvas& c) { roundBadge(c, "明", hex("#8E44AD"), 18); });

    // The centre.
    add("ORBA_DeskDirction.png", 84, 84, compass);
    // Counted from 0, unlike the dice and words below, because the number is also the side given
    // to the pointer.
    for (int f = 0; f < 4; ++f)
        add("ORBA_DeskDirctionTo_" + std::to_string(f) + ".png", 84, 84,
            [f](Canvas& c) { compassPointer(c, f); });
    for (int f = 1; f <= 6; ++f)
        add("ORBA_Dice_" + std::to_string(f) + ".png", 60, 60, [f](Canvas& c) { die(c, f); });
    for (int s = 1; s <= 3; ++s)
        add("ORBA_DiceRoll_" + std::to_string(s) + ".png", 60, 60, [s](Canvas& c) { rollingDie(c, s * 2); });

    // Animation words, three pop-in sizes each.
    struct Word {
        const char* name;
        const char* text;
        const char* color;
        int size;
    };
    // The name becomes part of the file name and must equal a word in operateAnimaJson(). Single
    // characters use a larger font than the longer words so that both fill the same 300 x 140
    // canvas.
    static const Word kWords[] = {{"start", "开始游戏", "#FFE08A", 62},  {"baoci", "包次开始", "#FF9F5A", 62},
                                  {"pen", "碰", "#8FE3FF", 92},          {"gang", "杠", "#B4FF8F", 92},
                                  {"hu", "胡", "#FFD25A", 92},           {"ci", "次", "#FF7A7A", 92},
                                  {"huangzhuang", "荒庄", "#E0E0E0", 80}};
    // Small, slightly too large, then full size: files 1, 2 and 3 make the word spring in, and the
    // movement repeats file 3 to hold it.
    static const float kScales[] = {0.6f, 1.12f, 1.0f};
    // The capture of w copies the whole Word, whose pointers lead to string literals, so it stays
    // valid later. kScales is static and needs no capture. Seven words give 21 pictures.
    for (const Word& w : kWords)
        for (int f = 0; f < 3; ++f)
            add(std::string("ORBA_Anima_") + w.name + "_" + std::to_string(f + 1) + ".png", 300, 140,
                [w, f](Canvas& c) { animaWord(c, w.text, hex(w.color), kScales[f], w.size); });

    // Buttons.
    add("ORBA_FunctionBtn.png", 72, 72, [](Canvas& c) { roundIcon(c, hex("#3E7CB1"), gear); });
    add("ORBA_QuYuBtn.png", 72, 72, [](Canvas& c) { roundIcon(c, hex("#D9822B"), chatSymbol); });
    add("ORBA_YuYinBtn.png", 72, 72, [](Canvas& c) { roundIcon(c, hex("#2E9A5B"), micSymbol); });
    add("ORBA_JieSanBtn.png", 190, 68,
        [](Canvas& c) { button(c, "解散房间", hex("#E7AA4A"), hex("#C5801F"), 28); });
    add("ORBA_InviteBtn.png", 190, 68,
        [](Canvas& c) { button(c, "邀请好友", hex("#5DBB63"), hex("#3C8F43"), 28); });
    add("ORBA_ShareWeiXin.png", 150, 64,
        [](Canvas& c) { button(c, "微信群", hex("#4CC152"), hex("#2F9135"), 26); });
    add("ORBA_ShareDingDing.png", 150, 64,
        [](Canvas& c) { button(c, "钉钉群", hex("#4A9BE8"), hex("#2A6FB8"), 26); });
    add("ORBA_ShareZfb.png", 150, 64,
        [](Canvas& c) { button(c, "支付宝", hex("#3FA9F5"), hex("#1D7FC6"), 26); });
    add("ORBA_ToastSure.png", 160, 64,
        [](Canvas& c) { button(c, "确定", hex("#5DBB63"), hex("#3C8F43"), 28); });
    add("ORBA_ToastCancel.png", 160, 64,
        [](Canvas& c) { button(c, "取消", hex("#E7AA4A"), hex("#C5801F"), 28); });
    add("ORBA_SendBtn.png", 100, 48,
        [](Canvas& c) { button(c, "发送", hex("#5DBB63"), hex("#3C8F43"), 24); });

    // The settings list.
    add("ORBA_ListBg.png", 184, 330, [](Canvas& c) { panel(c, 0); });
    // The on and off pictures have the same size, so one can replace the other in the list without
    // moving anything. The layout starts with the on version.
    add("ORBA_SettingeMusicONBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "音乐", "开", true); });
    add("ORBA_SettingeMusicOFFBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "音乐", "关", false); });
    add("ORBA_SettingEffectONBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "音效", "开", true); });
    add("ORBA_SettingEffectOFFBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "音效", "关", false); });
    add("ORBA_SettingPutongBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "语音", "普通", true); });
    // Both voice choices pass true and so have the green pill, since neither one means off.
    add("ORBA_SettingLocalBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "语音", "方言", true); });
    add("ORBA_SettingPiFuBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "换肤", "", false); });
    add("ORBA_SettingJieSanBtn1.png", 164, 54, [](Canvas& c) { listEntry(c, "解散房间", "", false); });

    // Panels and plates.
    add("ORBA_RoomBg.png", 460, 150, [](Canvas& c) { plate(c, 18, 150); });
    add("ORBA_Waiting.png", 420, 60, [](Canvas& c) {
        // The text position is written as numbers: (210, 30) is the middle of 420 x 60 and must
        // follow a change of size.
        plate(c, 30, 140);
        outlined(c, "等待其他玩家加入…", 210, 30, 28, kGold, Rgba{0, 0, 0, 200}, 1.5f);
    });
    add("ORBA_SameIpBg.png", 460, 170, [](Canvas& c) {
        plate(c, 16, 170);
        // The strip covers y 6 to 42, hence the text at 24. The layout starts its name rows below
        // it.
        c.roundRect(6, 6, 448, 36, 12, Rgba{200, 40, 30, 160});
        c.text("注意：以下玩家IP地址相同", 230, 24, 22, kWhite);
    });
    add("ORBA_DataBg.png", 210, 58, [](Canvas& c) { plate(c, 12, 140); });
    add("ORBA_CounterBg.png", 124, 86, [](Canvas& c) { plate(c, 12, 140); });
    add("ORBA_IpPanel.png", 260, 104, [](Canvas& c) { plate(c, 14, 200); });
    add("ORBA_Bubble.png", 240, 56, bubble);
    add("ORBA_Horn.png", 40, 40, horn);
    add("ORBA_ToastBg.png", 500, 250, [](Canvas& c) { panel(c, 0); });
    add("ORBA_SharePanel.png", 560, 220, [](Canvas& c) {
        panel(c, 54);
        // The band runs from y 5 to 59, so 32 is its middle.
        c.text("邀请好友", 280, 32, 28, kWhite);
    });
    add("ORBA_WiseckBg.png", 440, 480, [](Canvas& c) { panel(c, 0); });
    add("ORBA_Tab.png", 180, 48, [](Canvas& c) { tab(c, "", false); });
    add("ORBA_TabOn.png", 180, 48, [](Canvas& c) { tab(c, "", true); });
    add("ORBA_FieldBg.png", 300, 44, [](Canvas& c) {
        // The 300 x 44 size is repeated here as numbers, with a border two pixels wide; change it
        // together with the entry above.
        c.roundRect(0, 0, 300, 44, 10, hex("#CDB78C"));
        c.roundRect(2, 2, 296, 40, 8, kWhite);
    });
    return j;
}
