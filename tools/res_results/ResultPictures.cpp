/*
 * Describes and draws the pictures of the three result screens. resultPictures() only builds a
 * list of file name, size and drawing function; the pixels appear later, when the caller makes a
 * canvas of that size and calls draw on it. The drawing functions work from the canvas size and
 * shared geometry constants and paint back to front: shadow, rim, body, then details and text. The
 * list outlives the function that builds it, so values from its loops are captured by copy.
 */
#include "tools/res_results/ResultPictures.h"

#include <string>

#include "tools/res_common/Pieces.h"
#include "tools/res_results/ResultGeometry.h"

namespace {

using namespace geometry;
using pieces::kBrown;
using pieces::kWhite;

const Rgba kIvory = hex("#FFFBF2");
const Rgba kRim = hex("#D8C08E");
const Rgba kShadow{0, 0, 0, 40};

// title() also uses edge for the outline of its letters.
struct Palette {
    Rgba top, bottom, edge;
};

// --- Round result ---

// A ribbon bar with a light inner rim and the title in outlined white.
void title(Canvas& c, const std::string& label, Palette p) {
    const float w = c.width(), h = c.height();
    // Shadow and edge are the same pill 4 px apart, with a radius of half their height so that the
    // ends are half circles. The body is inset 4 px from the edge all round, which leaves the rim:
    // with h = 100 the edge spans y 4 to 94 and the body 8 to 90.
    c.roundRect(2, 8, w - 4, h - 10, (h - 10) / 2, kShadow);
    c.roundRect(2, 4, w - 4, h - 10, (h - 10) / 2, p.edge);
    c.roundRectGradient(6, 8, w - 12, h - 18, (h - 18) / 2, p.top, p.bottom);
    c.roundRect(16, 11, w - 32, (h - 18) * 0.38f, (h - 18) * 0.19f, Rgba{255, 255, 255, 50});
    c.styledText(label, w / 2, h / 2 - 1, 50, TextStyle{kWhite, hex("#FFF1D0"), 1.0f, 3.5f, p.edge});
}

// At this size the widest digits with their outline keep a pixel clear of their cell's edges.
constexpr int kDigitSize = 46;

// Glyph cells "0" to "9" and the sign in the last cell, each centred in its cell.
void scoreFont(Canvas& c, bool win) {
    // win picks both the colours and the sign: the warm set gets a plus, the grey-green one a
    // minus.
    const TextStyle style = win ? TextStyle{hex("#FFE27A"), hex("#E2452B"), 1.2f, 2.5f, hex("#7A1E12")}
                                : TextStyle{hex("#D3DDD5"), hex("#6F8C7A"), 1.2f, 2.5f, hex("#2E4236")};
    const float cy = kGlyphH / 2.0f;
    for (int d = 0; d < 10; ++d)
        c.styledText(std::to_string(d), kGlyphW * d + kGlyphW / 2.0f, cy, kDigitSize, style);
    // The sign as bars: the font's own plus and minus are too thin next to the digits.
    const float cx = kGlyphW * 10 + kGlyphW / 2.0f, arm = 14, bar = 4;
    // With grow at 0 the horizontal bar is 28 by 8 px; an outline of 2.5, say, makes it 33 by 13
    // around the same centre. The radius grows too, so the ends stay round.
    auto bars = [&](float grow, Rgba top, Rgba bottom) {
        c.roundRectGradient(cx - arm - grow, cy - bar - grow, 2 * (arm + grow), 2 * (bar + grow), bar + grow,
                            top, bottom);
        if (win)
            c.roundRectGradient(cx - bar - grow, cy - arm - grow, 2 * (bar + grow), 2 * (arm + grow),
                                bar + grow, top, bottom);
    };
    // The outline pass covers both bars before the fill pass starts. Finishing one bar after the
    // other would draw the second bar's outline across the first bar's fill.
    bars(style.outline, style.outlineColor, style.outlineColor);
    bars(0, style.top, style.bottom);
}

// The body sits 3 px inside the rim on every side and its radius is 3 less, which keeps the rim
// even round the corners. The top band repeats the body's position, width and radius so that it
// fits the upper corners.
void scoreBox(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(2, 5, w - 4, h - 6, 16, kShadow);
    c.roundRect(2, 2, w - 4, h - 6, 16, kRim);
    c.roundRectGradient(5, 5, w - 10, h - 12, 13, kIvory, hex("#F1E4C8"));
    c.topBand(5, 5, w - 10, kScoreBand, 13, hex("#E8D3A6"), hex("#DCC390"));
}

void detailTable(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 3, w, h - 3, 16, kShadow);
    c.roundRect(0, 0, w, h - 3, 16, kRim);
    c.roundRect(3, 3, w - 6, h - 9, 13, kIvory);
    c.topBand(3, 3, w - 6, kDetailHeaderH, 13, hex("#E8D3A6"), hex("#DCC390"));
    // h - 9 is the height of the ivory body, and the rows share what the header leaves of it. With
    // a body of 300, a header of 50 and 5 rows, say, a row would be 50 high.
    const float rowH = (h - 9 - kDetailHeaderH) / float(kDetailRows);
    // Starts at 1 and stops before kDetailRows: lines go between rows only, since the header and
    // the rim already close the table at both ends.
    for (int r = 1; r < kDetailRows; ++r) {
        const float y = 3 + kDetailHeaderH + rowH * r;
        c.line(24, y, w - 24, y, 1.5f, hex("#E6D6B4"));
    }
}

// A face-down result tile: the tile back over an ivory edge, like the discard tile body.
void coveredTile(Canvas& c, int colour) {
    const float w = c.width(), h = c.height();
    const Rgba back = hex(pieces::kCardColors[colour]);
    // The ivory goes down to h - 0.5 and the back to h - 6.5, so 6 px of ivory stay visible along
    // the bottom as the tile's thickness.
    c.roundRect(0.5f, 0.5f, w - 1, h - 1, 5, hex("#EFE6CF"));
    c.roundRect(0.5f, 0.5f, w - 1, h - 7, 5, back);
    c.roundRect(4, 4, w - 8, h - 15, 3, mix(back, kWhite, 0.16f));
}

// --- Match result ---

void totalBackground(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRectGradient(0, 0, w, h, 0, hex("#F4EAD5"), hex("#E6D3AE"));
    c.roundRectGradient(0, 0, w, kTopBand, 0, hex("#4A2C16"), hex("#341E0E"));
    c.line(0, kTopBand, w, kTopBand, 2, hex("#D9B97A"));
}

void playerPanel(Canvas& c) {
    const float w = c.width(), h = c.height();
    // A soft shadow from four faint layers. Each next one is 1 px narrower on both sides and
    // starts 1 px lower, while its bottom stays at h - 2, so the layers add up from about 5
    // percent black at the rim to about 20 percent where all four overlap.
    for (int i = 0; i < 4; ++i) c.roundRect(2 + i, 6 + i, w - 4 - 2 * i, h - 8 - i, 20, Rgba{0, 0, 0, 14});
    c.roundRect(2, 2, w - 4, h - 8, 20, kRim);
    c.roundRect(5, 5, w - 10, h - 14, 17, kIvory);
    c.ring(w / 2, kFaceRingY, kFace / 2.0f + 5, 4, kRim);
    // Above the total.
    c.line(22, h - 88, w - 22, h - 88, 2, hex("#E6D6B4"));
}

// Everything scales with the width and the height isn't read, so the canvas has to be square. The
// list uses it at two sizes, kFace and kHeadFace.
void defaultFace(Canvas& c) {
    const float w = c.width();
    const float r = w / 2.0f;
    c.circle(r, r, r - 1, hex("#E3DCCD"));
    c.circle(r, r * 0.78f, r * 0.3f, hex("#B3A893"));
    // The shoulders stay inside the round face.
    c.roundRect(r - r * 0.5f, r * 1.18f, r, r * 0.57f, r * 0.28f, hex("#B3A893"));
}

void ownerTag(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 2, w, h - 2, 9, hex("#A85A14"));
    c.roundRectGradient(0, 0, w, h - 3, 9, hex("#F39B3C"), hex("#DD7420"));
    c.text("房主", w / 2, (h - 3) / 2, 20, kWhite);
}

// A round stamp with a double rim and its word.
void stamp(Canvas& c, const std::string& label, Rgba ink, int size) {
    // The label isn't fitted here: the caller picks the size, 21 for a word of three characters
    // and 27 for one of two.
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 1, Rgba{ink.r, ink.g, ink.b, 40});
    c.ring(r, r, r - 3, 4, ink);
    c.ring(r, r, r - 11, 2, ink);
    c.styledText(label, r, r, size, TextStyle{ink, mix(ink, Rgba{0, 0, 0, 255}, 0.2f), 0.6f, 2.0f, kIvory});
}

void shareIcon(Canvas& c, const std::string& letter, const std::string& label, Rgba colour) {
    const float w = c.width();
    // The coloured square ends at w - 12 and the label is centred at h - 18, so the canvas must be
    // taller than it is wide or the label lands on the square.
    const float s = w - 20;
    c.roundRect(10, 12, s, s, 28, kShadow);
    c.roundRect(10, 8, s, s, 28, colour);
    c.text(letter, w / 2, 8 + s / 2, 64, kWhite);
    c.text(label, w / 2, c.height() - 18, 26, kBrown);
}

// --- Dissolve vote ---

void headFrame(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r + 2, r - 1, kShadow);
    c.circle(r, r, r - 1, kRim);
    c.circle(r, r, r - 5, hex("#E3DCCD"));
    c.circle(r, r * 0.78f, r * 0.28f, hex("#B3A893"));
    c.roundRect(r - r * 0.46f, r * 1.16f, r * 0.92f, r * 0.52f, r * 0.26f, hex("#B3A893"));
}

void green(Canvas& c, const std::string& label, int size) {
    pieces::button(c, label, hex("#5DBB63"), hex("#3C8F43"), hex("#2B6A31"), kWhite, size);
}
void orange(Canvas& c, const std::string& label, int size) {
    pieces::button(c, label, hex("#E7AA4A"), hex("#C5801F"), hex("#8F5A12"), kWhite, size);
}
void blue(Canvas& c, const std::string& label, int size) {
    pieces::button(c, label, hex("#5AA8E0"), hex("#2F7BC0"), hex("#1F5688"), kWhite, size);
}
void red(Canvas& c, const std::string& label, int size) {
    pieces::button(c, label, hex("#DE5B57"), hex("#B8302C"), hex("#85201D"), kWhite, size);
}

}  // namespace

std::vector<ResultPicture> resultPictures() {
    std::vector<ResultPicture> p;
    // The layouts are written to these same folders, ORBA_SignleEnd with just this spelling
    // included, so a change on one side separates a layout from its pictures.
    const std::string end = "ORBA_SignleEnd/", fnt = "ORBA_NumberFnt/", total = "ORBA_TotalEnd/",
                      vote = "ORBA_QuitJieSan/";

    const struct {
        const char* file;
        const char* label;
        Palette palette;
    } titles[] = {
        {"ORBA_End_ZiMo_Bg.png", "自摸", {hex("#F2B33D"), hex("#D9472B"), hex("#8A2A14")}},
        {"ORBA_End_MingCi_Bg.png", "明次", {hex("#F59E52"), hex("#D4622A"), hex("#86391A")}},
        {"ORBA_End_AnCi_Bg.png", "暗次", {hex("#A57BD6"), hex("#6A45A8"), hex("#3F2868")}},
        {"ORBA_End_PiCi_Bg.png", "皮次", {hex("#4CC2B4"), hex("#23877E"), hex("#145650")}},
        {"ORBA_End_Huang_Bg.png", "荒庄", {hex("#B9B4AA"), hex("#7F786C"), hex("#4E493F")}},
    };
    for (const auto& t : titles) {
        // The copies are needed because titles is a local array, gone by the time the picture is
        // drawn; a captured reference to t would dangle.
        const Palette palette = t.palette;
        const std::string label = t.label;
        p.push_back(
            {end + t.file, kTitleW, kTitleH, [label, palette](Canvas& c) { title(c, label, palette); }});
    }
    p.push_back(
        {end + "ORBA_End_Panel.png", kEndPanelW, kEndPanelH, [](Canvas& c) { pieces::panel(c, kEndBand); }});
    p.push_back({end + "ORBA_End_ScoreBox.png", kScoreBoxW, kScoreBoxH, scoreBox});
    p.push_back({end + "ORBA_End_DetailBg.png", kDetailW, kDetailH, detailTable});
    p.push_back(
        {end + "ORBA_End_BtnDetail.png", kEndButtonW, kEndButtonH, [](Canvas& c) { blue(c, "详情", 32); }});
    p.push_back({end + "ORBA_End_BtnContinue.png", kEndButtonW, kEndButtonH,
                 [](Canvas& c) { green(c, "继续游戏", 32); }});
    p.push_back({end + "ORBA_End_BtnTotal.png", kEndButtonW, kEndButtonH,
                 [](Canvas& c) { orange(c, "总成绩", 32); }});
    // One index picks both the colour and the number in the file name, so cover board 2 has
    // kCardColors[2].
    for (int colour = 0; colour < 3; ++colour)
        p.push_back({end + "south_discard_cover_board_" + std::to_string(colour) + ".png", kCoverW, kCoverH,
                     [colour](Canvas& c) { coveredTile(c, colour); }});

    // scoreFont draws cells 0 to 10, so kGlyphs has to be at least 11 or the sign falls off the
    // right edge.
    p.push_back(
        {fnt + "ORBA_End_WinFnt.png", kGlyphW * kGlyphs, kGlyphH, [](Canvas& c) { scoreFont(c, true); }});
    p.push_back(
        {fnt + "ORBA_End_LoseFnt.png", kGlyphW * kGlyphs, kGlyphH, [](Canvas& c) { scoreFont(c, false); }});

    p.push_back({total + "ORBA_Total_Bg.png", kScreenW, kScreenH, totalBackground});
    p.push_back({total + "ORBA_Total_Player.png", kPlayerW, kPlayerH, playerPanel});
    p.push_back({total + "ORBA_Total_Face.png", kFace, kFace, defaultFace});
    p.push_back({total + "ORBA_Total_Fangzhu.png", kOwnerW, kOwnerH, ownerTag});
    p.push_back({total + "ORBA_Total_Dayingjia.png", kStamp, kStamp,
                 [](Canvas& c) { stamp(c, "大赢家", hex("#D23A2E"), 21); }});
    p.push_back({total + "ORBA_Total_Paowang.png", kStamp, kStamp,
                 [](Canvas& c) { stamp(c, "炮王", hex("#2C6E8C"), 27); }});
    p.push_back({total + "ORBA_Total_BtnBack.png", kTotalButtonW, kTotalButtonH,
                 [](Canvas& c) { orange(c, "返回大厅", 32); }});
    p.push_back({total + "ORBA_Total_BtnShare.png", kTotalButtonW, kTotalButtonH,
                 [](Canvas& c) { green(c, "分享战绩", 32); }});
    p.push_back({total + "ORBA_Total_SharePanel.png", kSharePanelW, kSharePanelH,
                 [](Canvas& c) { pieces::panel(c, 60); }});
    p.push_back({total + "ORBA_Total_ShareWeChat.png", kShareIconW, kShareIconH,
                 [](Canvas& c) { shareIcon(c, "微", "微信", hex("#1AAD19")); }});
    p.push_back({total + "ORBA_Total_ShareDingTalk.png", kShareIconW, kShareIconH,
                 [](Canvas& c) { shareIcon(c, "钉", "钉钉", hex("#3296FA")); }});
    p.push_back({total + "ORBA_Total_ShareAlipay.png", kShareIconW, kShareIconH,
                 [](Canvas& c) { shareIcon(c, "支", "支付宝", hex("#1677FF")); }});

    p.push_back({vote + "ORBA_JieSan_Panel.png", kVotePanelW, kVotePanelH,
                 [](Canvas& c) { pieces::panel(c, kVoteBand); }});
    p.push_back({vote + "ORBA_JieSan_Head.png", kHead, kHead, headFrame});
    p.push_back({vote + "ORBA_JieSan_Face.png", kHeadFace, kHeadFace, defaultFace});
    p.push_back({vote + "ORBA_JieSan_BtnSure.png", kVoteButtonW, kVoteButtonH,
                 [](Canvas& c) { green(c, "同意", 32); }});
    p.push_back({vote + "ORBA_JieSan_BtnCancel.png", kVoteButtonW, kVoteButtonH,
                 [](Canvas& c) { red(c, "拒绝", 32); }});
    return p;
}
