#include "tools/res_tiles/TilePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/res_tiles/Canvas.h"

namespace {

// "CardColor" 0..2: green, blue, gold backs.
const Rgb kBacks[3] = {hexColor(0x2E8B57), hexColor(0x2F6DB5), hexColor(0xC99A2E)};
const Rgb kIvory = hexColor(0xFFFCF2), kIvoryLow = hexColor(0xF1E8D2), kIvoryEdge = hexColor(0xE4D9BE);
const Rgb kBorder = hexColor(0xB3A78A), kShadow = hexColor(0x000000);
const Rgb kNavy = hexColor(0x1D2B53), kRed = hexColor(0xC8102E), kGreen = hexColor(0x14803A),
          kBlue = hexColor(0x1F5BB5), kWhite = hexColor(0xFFFFFF), kGold = hexColor(0xFFC933);

Rgb lighter(Rgb c, float t) {
    return mix(c, kWhite, t);
}
Rgb darker(Rgb c, float t) {
    return mix(c, kShadow, t);
}

struct Writer {
    int written = 0;
    bool failed = false;
    void operator()(const Canvas& c, const std::string& path) {
        if (c.save(path))
            ++written;
        else {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            failed = true;
        }
    }
};

// --- Bodies (w x h includes one pixel of shadow at the right and bottom) ---

// Lying face up, seen from the front: the face on top, the near edge (`t` high) below it.
Canvas flatUp(int w, int h, int t, Rgb back) {
    Canvas c(w, h);
    const float r = w / 7.0f;
    c.fillRoundRect(1, 1, w - 1, h - 1, r, kShadow, 0.3f);
    c.fillRoundRect(0, 0, w - 1, h - 1, r, back);
    c.fillRoundRect(0, 0, w - 1, h - 1 - t * 0.45f, r, kIvoryEdge);
    c.gradientRoundRect(0, 0, w - 1, h - 1 - t, r, kIvory, kIvoryLow);
    c.strokeRoundRect(0, 0, w - 1, h - 1 - t, r, 1, kBorder, 0.8f);
    return c;
}

// Lying face down: the back on top, the ivory face layer at the bottom of the near edge.
Canvas flatDown(int w, int h, int t, Rgb back) {
    Canvas c(w, h);
    const float r = w / 7.0f;
    c.fillRoundRect(1, 1, w - 1, h - 1, r, kShadow, 0.3f);
    c.fillRoundRect(0, 0, w - 1, h - 1, r, kIvoryEdge);
    c.fillRoundRect(0, 0, w - 1, h - 1 - t * 0.45f, r, darker(back, 0.15f));
    c.gradientRoundRect(0, 0, w - 1, h - 1 - t, r, lighter(back, 0.18f), back);
    c.strokeRoundRect(0, 0, w - 1, h - 1 - t, r, 1, darker(back, 0.35f), 0.8f);
    return c;
}

// Standing, facing the viewer: the top edge in the back colour, the face below it.
Canvas standFront(int w, int h, int top, Rgb back) {
    Canvas c(w, h);
    const float r = w / 8.0f;
    c.fillRoundRect(1, 1, w - 1, h - 1, r, kShadow, 0.3f);
    c.gradientRoundRect(0, 0, w - 1, h - 1, r, lighter(back, 0.15f), back);
    c.gradientRoundRect(0, top, w - 1, h - 1 - top, r, kIvory, kIvoryLow);
    c.strokeRoundRect(0, top, w - 1, h - 1 - top, r, 1, kBorder, 0.8f);
    return c;
}

// Standing, seen from behind: the back, with the ivory face layer showing along the top edge.
Canvas standBack(int w, int h, Rgb back) {
    Canvas c(w, h);
    const float r = w / 7.0f;
    c.fillRoundRect(1, 1, w - 1, h - 1, r, kShadow, 0.3f);
    c.fillRoundRect(0, 0, w - 1, h - 1, r, kIvoryEdge);
    c.gradientRoundRect(0, 4, w - 1, h - 5, r, lighter(back, 0.12f), darker(back, 0.12f));
    c.strokeRoundRect(0, 0, w - 1, h - 1, r, 1, darker(back, 0.35f), 0.7f);
    return c;
}

// Standing, seen from the side: the back layer toward the centre, the face layer toward the owner
// (at the right when `ownerRight`).
Canvas standSide(int w, int h, Rgb back, bool ownerRight) {
    Canvas c(w, h);
    const float r = 4;
    const float ivoryW = w * 0.36f;
    c.fillRoundRect(1, 1, w - 1, h - 1, r, kShadow, 0.3f);
    c.gradientRoundRect(0, 0, w - 1, h - 1, r, lighter(back, 0.12f), darker(back, 0.1f));
    c.gradientRoundRect(ownerRight ? w - 1 - ivoryW : 0, 0, ivoryW, h - 1, r, kIvory, kIvoryEdge);
    c.fillRoundRect(0, 0, w - 1, 5, 2, kWhite, 0.25f);
    c.strokeRoundRect(0, 0, w - 1, h - 1, r, 1, darker(back, 0.35f), 0.7f);
    return c;
}

// --- Faces (upright, transparent around the drawing) ---

const char* kNumbers[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* kHonours[7] = {"东", "南", "西", "北", "中", "发", "白"};

Canvas face(int value, int w, int h) {
    Canvas c(w, h);
    const int colour = value >> 4, f = value & 0x0F;
    const bool big = h >= 60;
    if (colour == 3) {
        const Rgb ink = f == 5 ? kRed : f == 6 ? kGreen : f == 7 ? kBlue : kNavy;
        if (f == 7)
            c.strokeRoundRect(w * 0.1f, h * 0.1f, w * 0.8f, h * 0.8f, w * 0.08f, big ? 3 : 1.5f, kBlue);
        const float box = f == 7 ? 0.6f : 0.9f;
        const int size = Canvas::fitSize("南", w * box, h * box, 200);
        c.drawText(kHonours[f - 1], w / 2.0f, h / 2.0f, size, ink, big);
        return c;
    }
    // Number above, suit below.
    const float half = h * 0.46f;
    Rgb top = kNavy, bottom = kRed;
    std::string number = kNumbers[f - 1], suit = "万";
    if (colour == 1) top = bottom = kGreen, number = std::to_string(f), suit = "条";
    if (colour == 2) top = bottom = kBlue, number = std::to_string(f), suit = "筒";
    const int numberSize = colour == 0 ? Canvas::fitSize("八", w * 0.88f, half * 0.9f, 200)
                                       : Canvas::fitSize("8", w * 0.9f, half * 0.98f, 200);
    const int suitSize = Canvas::fitSize("筒", w * 0.88f, half * 0.92f, 200);
    c.drawText(number, w / 2.0f, h * 0.26f, numberSize, top, big);
    c.drawText(suit, w / 2.0f, h * 0.74f, suitSize, bottom, big);
    return c;
}

// --- Marks ---

// An arrow in the top half of its picture: the tile places the picture's centre on its edge, so
// the arrow stands just outside the tile, clear of the face.
Canvas arrow(int pointing) {  // 0 left, 1 up, 2 right, 3 down
    Canvas c(20, 24);
    std::vector<float> shape;
    switch (pointing) {
        case 0:
            shape = {1, 6, 8, 0, 8, 3.5f, 19, 3.5f, 19, 8.5f, 8, 8.5f, 8, 12};
            break;
        case 2:
            shape = {19, 6, 12, 0, 12, 3.5f, 1, 3.5f, 1, 8.5f, 12, 8.5f, 12, 12};
            break;
        case 1:
            shape = {10, 0, 17, 7, 12.5f, 7, 12.5f, 12, 7.5f, 12, 7.5f, 7, 3, 7};
            break;
        default:
            shape = {10, 12, 17, 5, 12.5f, 5, 12.5f, 0, 7.5f, 0, 7.5f, 5, 3, 5};
            break;
    }
    // Outline, then the same shape drawn 1.5 units smaller about its centre.
    float cx = 0, cy = 0;
    for (size_t i = 0; i < shape.size(); i += 2) cx += shape[i], cy += shape[i + 1];
    cx /= float(shape.size() / 2), cy /= float(shape.size() / 2);
    c.fillPolygon(shape, darker(kGold, 0.55f));
    std::vector<float> inner = shape;
    for (size_t i = 0; i < inner.size(); i += 2) {
        const float dx = inner[i] - cx, dy = inner[i + 1] - cy, len = std::max(std::hypot(dx, dy), 0.01f);
        inner[i] -= dx / len * 1.5f, inner[i + 1] -= dy / len * 1.5f;
    }
    c.fillPolygon(inner, kGold);
    return c;
}

Canvas pointerFrames() {
    Canvas c(216, 33);
    const int lift[6] = {0, 2, 4, 6, 4, 2};
    for (int i = 0; i < 6; ++i) {
        const float x0 = i * 36.0f, y0 = 2.0f + lift[i];
        const std::vector<float> outer = {x0 + 5, y0, x0 + 30, y0, x0 + 17.5f, y0 + 24};
        const std::vector<float> inner = {x0 + 9, y0 + 2.5f, x0 + 26, y0 + 2.5f, x0 + 17.5f, y0 + 19.5f};
        c.fillPolygon(outer, darker(kRed, 0.4f));
        c.fillPolygon(inner, hexColor(0xFF5A3C));
    }
    return c;
}

Canvas tint(int w, int h, float top, float bottom, float radius, Rgb colour, float alpha, bool frame) {
    Canvas c(w, h);
    c.fillRoundRect(0.5f, top, w - 1.0f, h - top - bottom, radius, colour, alpha);
    if (frame) c.strokeRoundRect(0.5f, top, w - 1.0f, h - top - bottom, radius, 2, colour, 0.95f);
    return c;
}

// Small enough to stay clear of the face's number.
Canvas ciFlag() {
    Canvas c(16, 16);
    c.fillRoundRect(0, 0, 16, 16, 4, darker(kRed, 0.2f));
    c.fillRoundRect(1, 1, 14, 14, 3, kRed);
    c.drawText("次", 8, 8, Canvas::fitSize("次", 12, 12, 40), kWhite);
    return c;
}

// --- Prompt buttons ---

Canvas bigButton(const char* text, Rgb top, Rgb bottom) {
    Canvas c(200, 100);
    c.fillRoundRect(2, 4, 196, 94, 20, kShadow, 0.35f);
    c.gradientRoundRect(0, 0, 196, 94, 20, top, bottom);
    c.strokeRoundRect(0, 0, 196, 94, 20, 3, kWhite, 0.9f);
    c.drawText(text, 72, 47, Canvas::fitSize("碰", 70, 70, 120), kWhite, true);
    // The well the tile picture sits in (its top-left corner is 20 below the button's top, at 144).
    c.fillRoundRect(139, 15, 44, 58, 6, kShadow, 0.25f);
    return c;
}

Canvas smallButton(const char* text, Rgb top, Rgb bottom) {
    Canvas c(120, 120);
    c.fillCircle(61, 63, 57, kShadow, 0.35f);
    c.fillCircle(59, 59, 57, bottom);
    c.fillCircle(59, 57, 53, top, 0.85f);
    c.strokeCircle(59, 59, 57, 3, kWhite, 0.9f);
    c.drawText(text, 59, 58, Canvas::fitSize("胡", 60, 60, 120), kWhite, true);
    return c;
}

}  // namespace

std::vector<int> faceValues() {
    std::vector<int> v;
    for (int colour = 0; colour < 3; ++colour)
        for (int f = 1; f <= 9; ++f) v.push_back(colour << 4 | f);
    for (int f = 1; f <= 7; ++f) v.push_back(0x30 | f);
    return v;
}

int paintTilePictures(const std::string& cardDir, const std::string& operateDir) {
    Writer write;
    auto at = [&cardDir](const std::string& name) { return cardDir + "/" + name; };

    for (int i = 0; i < 3; ++i) {
        const Rgb back = kBacks[i];
        const std::string n = "_" + std::to_string(i) + ".png";
        write(standFront(70, 100, 11, back), at("south_hand_board" + n));
        write(flatUp(52, 76, 10, back), at("south_meld_board" + n));
        write(flatDown(52, 76, 10, back), at("south_meld_cover_board" + n));
        write(flatUp(34, 48, 8, back), at("south_table_board" + n));
        write(flatUp(90, 128, 14, back), at("south_big_board" + n));
        write(standBack(34, 48, back), at("north_hand_board" + n));
        write(flatUp(34, 48, 8, back), at("north_meld_board" + n));
        write(flatDown(34, 48, 8, back), at("north_meld_cover_board" + n));
        write(flatUp(34, 48, 8, back), at("north_table_board" + n));
        write(flatDown(34, 48, 8, back), at("north_kou_board" + n));
        for (const char* side : {"east", "west"}) {
            const std::string s = side;
            write(standSide(30, 44, back, s == "east"), at(s + "_hand_board" + n));
            write(flatUp(48, 34, 7, back), at(s + "_meld_board" + n));
            write(flatDown(48, 34, 7, back), at(s + "_meld_cover_board" + n));
            write(flatUp(48, 34, 7, back), at(s + "_table_board" + n));
            write(flatDown(48, 34, 7, back), at(s + "_kou_board" + n));
        }
    }

    for (int v : faceValues()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x.png", v);
        write(face(v, 60, 78), at(std::string("south_hand_tile_") + hex));
        write(face(v, 44, 56), at(std::string("south_meld_tile_") + hex));
        write(face(v, 30, 36), at(std::string("south_table_tile_") + hex));
        write(face(v, 80, 100), at(std::string("south_big_tile_") + hex));
        // Side seats read their tiles with the top toward the centre of the table.
        const Canvas upright = face(v, 24, 40);
        write(upright.rotatedCounterClockwise(), at(std::string("east_table_tile_") + hex));
        write(upright.rotatedClockwise(), at(std::string("west_table_tile_") + hex));
    }

    const char* arrows[4] = {"ORBA_Dir_Left.png", "ORBA_Dir_Up.png", "ORBA_Dir_Right.png",
                             "ORBA_Dir_Down.png"};
    for (int i = 0; i < 4; ++i) write(arrow(i), at(arrows[i]));
    // Highlights: transparent padding puts the tint exactly over the face of a discard.
    write(tint(32, 48, 8, 0, 4, kGold, 0.4f, true), at("ORBA_DisCardZhe1.png"));
    write(tint(46, 37, 10, 0, 4, kGold, 0.4f, true), at("ORBA_DisCardZhe2.png"));
    // Shading of meld tiles (the name of each seat's overlay is fixed by the code).
    write(tint(52, 76, 0, 10, 7, kShadow, 0.42f, false), at("south_card_zhe.png"));
    write(tint(34, 48, 0, 8, 5, kShadow, 0.42f, false), at("north_card_zhe.png"));
    write(tint(48, 34, 0, 7, 6, kShadow, 0.42f, false), at("east_card_zhe.png"));
    write(tint(48, 34, 0, 7, 6, kShadow, 0.42f, false), at("west_card_zhe.png"));
    write(ciFlag(), at("ORBA_CiFlag.png"));
    write(pointerFrames(), at("dsic_icon-hd.png"));

    auto op = [&operateDir](const std::string& name) { return operateDir + "/" + name; };
    write(bigButton("碰", hexColor(0xF5A623), hexColor(0xC4660C)), op("BQT_game_peng_normal.png"));
    write(bigButton("杠", hexColor(0x7B61D9), hexColor(0x4A2FA8)), op("BQT_game_gang_normal.png"));
    write(smallButton("胡", hexColor(0xE8413A), hexColor(0xA8161A)), op("BQT_game_hu_normal.png"));
    write(smallButton("次", hexColor(0xE9A21B), hexColor(0xA0600A)), op("BQT_game_ci_normal.png"));
    write(smallButton("过", hexColor(0x8A96A3), hexColor(0x505A66)), op("BQT_game_cancel_normal.png"));
    return write.failed ? -1 : write.written;
}
