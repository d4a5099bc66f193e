// Draws the pictures of the replay panel and of the history, invitation and shop screens:
//   mj_res_screens <res dir>
// Every picture is drawn from code so that the committed PNGs can be rebuilt at any time.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "tools/res_common/Canvas.h"
#include "tools/res_common/Pieces.h"

namespace {

using pieces::button;
using pieces::kBrown;
using pieces::kWhite;
using pieces::panel;

// One picture to write. draw gets a fresh canvas of w by h. Painters that read the size back from
// it adapt; those with literal coordinates, like the replay board, only fit the size given beside
// them.
struct Job {
    std::string file;  // relative to the res dir
    int w, h;
    std::function<void(Canvas&)> draw;
};

// Each row is gradient top, gradient bottom and edge, in the order button() takes them. As
// namespace-scope constants they need no capture in the painters' lambdas.
const Rgba kGreenTop = hex("#5DBB63"), kGreenBottom = hex("#3C8F43"), kGreenEdge = hex("#2B6A31");
const Rgba kOrangeTop = hex("#E7AA4A"), kOrangeBottom = hex("#C5801F"), kOrangeEdge = hex("#8F5A12");
const Rgba kBlueTop = hex("#5B9BE0"), kBlueBottom = hex("#2F6DB5"), kBlueEdge = hex("#1F4C82");

void greenButton(Canvas& c, const std::string& label, int size) {
    button(c, label, kGreenTop, kGreenBottom, kGreenEdge, kWhite, size);
}

// Needs a square canvas, since only the width is read. At 64 px, r is 32 and d about 11.5, so the
// cross runs from 20.5 to 43.5 in both directions.
void closeButton(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 1, hex("#F7F0E1"));
    c.circle(r, r, r - 5, hex("#A0522D"));
    const float d = r * 0.36f;
    c.line(r - d, r - d, r + d, r + d, 6, kWhite);
    c.line(r - d, r + d, r + d, r - d, 6, kWhite);
}

// A round control of the replay panel with its symbol.
void roundControl(Canvas& c, const std::function<void(Canvas&, float, float, float)>& symbol) {
    const float r = c.width() / 2.0f;
    c.circle(r, r + 2, r - 1, Rgba{0, 0, 0, 70});
    c.circle(r, r, r - 2, hex("#F3E6C8"));
    c.circle(r, r, r - 6, hex("#7E4C26"));
    // The symbol gets the centre and the full radius and scales from those, so the same scheme
    // fits controls of 84 and 72 px. It has to stay within the dark disc of radius r - 6: 36 at 84
    // px, 30 at 72 px.
    symbol(c, r, r, r);
}

// The bars span -0.32r to -0.10r and 0.10r to 0.32r, mirrored about the centre. At 84 px that is
// two bars 9.2 px wide with 8.4 px between them.
void pauseSymbol(Canvas& c, float cx, float cy, float r) {
    c.roundRect(cx - r * 0.32f, cy - r * 0.38f, r * 0.22f, r * 0.76f, 3, kWhite);
    c.roundRect(cx + r * 0.1f, cy - r * 0.38f, r * 0.22f, r * 0.76f, 3, kWhite);
}

void playSymbol(Canvas& c, float cx, float cy, float r) {
    // A triangle from strokes that narrow towards the tip.
    for (float t = 0; t <= 1.0f; t += 0.02f) {
        // x moves from 0.28r left of the centre to 0.38r right of it in steps of 0.0132r. At r =
        // 42 a step is about 0.55 px and a stroke 2.2 px wide, so neighbours overlap and the
        // triangle is solid; gaps would open once r passed about 167.
        const float x = cx - r * 0.28f + t * r * 0.66f;
        const float half = (1 - t) * r * 0.38f;
        c.line(x, cy - half, x, cy + half, 2.2f, kWhite);
    }
}

// Points left: the step-back button; the step-forward one is the same picture mirrored.
void arrowSymbol(Canvas& c, float cx, float cy, float r) {
    // The shaft starts just inside the tip, where the two arms meet. Each arm runs 0.34r across
    // and 0.34r up or down, so it leaves the shaft at 45 degrees.
    c.line(cx - r * 0.34f, cy, cx + r * 0.3f, cy, 7, kWhite);
    c.line(cx - r * 0.36f, cy, cx - r * 0.02f, cy - r * 0.34f, 7, kWhite);
    c.line(cx - r * 0.36f, cy, cx - r * 0.02f, cy + r * 0.34f, 7, kWhite);
}

void banner(Canvas& c, const std::string& label, Rgba top, Rgba bottom, int size) {
    const float w = c.width(), h = c.height();
    c.roundRect(2, 6, w - 4, h - 8, 20, Rgba{0, 0, 0, 70});
    c.roundRectGradient(2, 2, w - 4, h - 8, 20, top, bottom);
    c.text(label, w / 2, (h - 6) / 2, size, kWhite);
}

// The border is the 2 px of the first shape that the second leaves uncovered, so the order
// matters. The inner radius is 2 less than the outer one, which keeps the border's width even
// round the corners.
void rowBackground(Canvas& c, Rgba body, Rgba edge) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 14, edge);
    c.roundRect(2, 2, w - 4, h - 4, 12, body);
}

void emptyHistory(Canvas& c) {
    const float w = c.width();
    // Offsets go from the horizontal centre but heights are fixed: the sheet covers y 20 to 130,
    // its lines lie at 56, 76 and 96, and the caption at 170 fits the 200 px canvas it is listed
    // with.
    c.roundRect(w / 2 - 70, 20, 140, 110, 16, hex("#E6D6B4"));
    c.roundRect(w / 2 - 58, 32, 116, 86, 10, hex("#FFFBF2"));
    for (int i = 0; i < 3; ++i) c.line(w / 2 - 40, 56 + i * 20, w / 2 + 40, 56 + i * 20, 4, hex("#CDB78C"));
    c.text("暂无战绩", w / 2, 170, 30, kBrown);
}

void digitKey(Canvas& c, const std::string& label) {
    const float w = c.width(), h = c.height();
    c.roundRect(2, 6, w - 4, h - 8, 14, hex("#B89B6A"));
    // The face ends 6 px above the base, at h - 8 against h - 2, which gives the key its lip. The
    // label moves up with the face: at 76 px it is centred at 34 rather than 38.
    c.roundRectGradient(2, 2, w - 4, h - 10, 14, hex("#FFFDF6"), hex("#EFE3C8"));
    c.text(label, w / 2, (h - 8) / 2, 40, kBrown);
}

// Both states fill the same outer shape and put the label at the same point, so swapping the two
// pictures changes the colours and nothing jumps.
void tab(Canvas& c, const std::string& label, bool chosen) {
    const float w = c.width(), h = c.height();
    if (chosen) {
        c.roundRectGradient(2, 2, w - 4, h - 4, 16, hex("#A8743F"), hex("#7A4A24"));
        c.text(label, w / 2, h / 2, 30, kWhite);
    } else {
        c.roundRect(2, 2, w - 4, h - 4, 16, hex("#8E5A2C"));
        c.roundRect(5, 5, w - 10, h - 10, 13, hex("#FFF8EA"));
        c.text(label, w / 2, h / 2, 30, kBrown);
    }
}

void badge(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 1, kWhite);
    c.circle(r, r, r - 3, hex("#D8342C"));
}

void rewardCard(Canvas& c, const std::string& title) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 16, hex("#E6D6B4"));
    c.roundRect(3, 3, w - 6, h - 6, 13, hex("#FFFBF2"));
    // The heading band ends at y 49 and its text is centred at 26, the middle of 3 to 49. Nothing
    // is drawn on the card below the band.
    c.roundRect(3, 3, w - 6, 46, 13, hex("#F0B429"));
    c.text(title, w / 2, 26, 24, kBrown);
}

void product(Canvas& c) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 4, w, h - 4, 18, Rgba{0, 0, 0, 50});
    c.roundRect(0, 0, w, h - 4, 18, hex("#E6D6B4"));
    c.roundRect(3, 3, w - 6, h - 10, 15, hex("#FFFBF2"));
    // A stack of room cards.
    for (int i = 0; i < 3; ++i) {
        // Each card is 14 px right of and 8 px below the one before and is painted over it. At 300
        // px wide the cards start at x 100, 114 and 128, and the last one is in front.
        const float x = w / 2 - 50 + i * 14, y = 40 + i * 8;
        c.roundRect(x, y, 72, 96, 8, hex("#C99A2E"));
        c.roundRect(x + 4, y + 4, 64, 88, 6, hex("#F7E2A8"));
    }
    c.text("房卡", w / 2 + 4, 96, 26, hex("#8F5A12"));
}

void channel(Canvas& c, const std::string& label, Rgba top, Rgba bottom, Rgba edge) {
    button(c, label, top, bottom, edge, kWhite, 32);
}

void bingo(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 2, hex("#F0B429"));
    c.circle(r, r, r - 10, hex("#FFF3C4"));
    // The two strokes share the point (0.88r, 1.34r), which joins them into a tick. At 120 px it
    // goes from (33, 61) down to (53, 80) and up to (88, 42).
    c.line(r * 0.55f, r * 1.02f, r * 0.88f, r * 1.34f, 10, hex("#3C8F43"));
    c.line(r * 0.88f, r * 1.34f, r * 1.46f, r * 0.7f, 10, hex("#3C8F43"));
}

// Builds the full list anew on each call and has no side effects, which main() relies on, as it
// calls this twice. The order of entries only decides the order of writing.
std::vector<Job> jobs() {
    std::vector<Job> j;
    const std::string rp = "BQT/Replay/", hs = "HistoryScore/", hd = "HistoryScoreDetail/",
                      aw = "ORBA_AwardRoom/", rc = "ORBA_Recharge/";
    // Replay panel.
    j.push_back({rp + "BQT_Replay_board.png", 320, 100, [](Canvas& c) {
                     // A radius of 48 is half of the 96 px height, so the board has round ends;
                     // the remaining 4 px are room for the shadow. These literals belong to the
                     // 320 by 100 canvas and have to change with it.
                     c.roundRect(0, 4, 320, 96, 48, Rgba{0, 0, 0, 60});
                     c.roundRect(0, 0, 320, 96, 48, Rgba{30, 20, 10, 170});
                 }});
    j.push_back({rp + "BQT_Replay_over.png", 360, 84,
                 [](Canvas& c) { banner(c, "回放结束", hex("#D8342C"), hex("#A61F19"), 34); }});
    j.push_back({rp + "BQT_Replay_stop.png", 84, 84, [](Canvas& c) { roundControl(c, pauseSymbol); }});
    j.push_back({rp + "BQT_Replay_play.png", 84, 84, [](Canvas& c) { roundControl(c, playSymbol); }});
    j.push_back({rp + "BQT_Replay_arrow.png", 72, 72, [](Canvas& c) { roundControl(c, arrowSymbol); }});
    j.push_back({rp + "BQT_Replay_close.png", 64, 64, closeButton});
    // Match history and playback-code entry.
    j.push_back({hs + "hs_bg.png", 1200, 680, [](Canvas& c) { panel(c, 70); }});
    j.push_back({hs + "hs_btn_back.png", 64, 64, closeButton});
    j.push_back({hs + "hs_btn_lookother.png", 240, 70, [](Canvas& c) {
                     button(c, "查看他人回放", kOrangeTop, kOrangeBottom, kOrangeEdge, kWhite, 28);
                 }});
    j.push_back({hs + "hs_nullhistory.png", 300, 200, emptyHistory});
    j.push_back({hs + "hs_cell_bg.png", 1124, 150,
                 [](Canvas& c) { rowBackground(c, hex("#FFFBF2"), hex("#E6D6B4")); }});
    j.push_back({hs + "hs_cell_btn_detail.png", 150, 64, [](Canvas& c) { greenButton(c, "详情", 30); }});
    j.push_back({hs + "vt_bg.png", 560, 600, [](Canvas& c) { panel(c, 66); }});
    j.push_back(
        {hs + "vt_output_bg.png", 460, 70, [](Canvas& c) { rowBackground(c, kWhite, hex("#CDB78C")); }});
    // d is captured by copy: the painter runs after the loop variable is gone.
    for (int d = 0; d <= 9; ++d)
        j.push_back({hs + "vt_btn_num" + std::to_string(d) + ".png", 140, 76,
                     [d](Canvas& c) { digitKey(c, std::to_string(d)); }});
    j.push_back({hs + "vt_btn_delete.png", 140, 76,
                 [](Canvas& c) { button(c, "删除", kOrangeTop, kOrangeBottom, kOrangeEdge, kWhite, 30); }});
    j.push_back({hs + "vt_btn_ok.png", 140, 76, [](Canvas& c) { greenButton(c, "确定", 30); }});
    // Round list.
    j.push_back({hd + "scoredetail_bg.png", 1260, 680, [](Canvas& c) { panel(c, 70); }});
    j.push_back({hd + "scoredetail_info_bg.png", 1222, 70,
                 [](Canvas& c) { rowBackground(c, hex("#F3E6C8"), hex("#CDB78C")); }});
    j.push_back({hd + "scoredetail_cell1.png", 1222, 96,
                 [](Canvas& c) { rowBackground(c, hex("#FFFBF2"), hex("#E6D6B4")); }});
    j.push_back({hd + "scoredetail_cell2.png", 1222, 96,
                 [](Canvas& c) { rowBackground(c, hex("#F6ECD6"), hex("#E6D6B4")); }});
    const char* looks[3] = {"1", "2", "3"};
    // k = 0 is the gradient button, k = 1 a flat one in the darker colour and k = 2 a grey one.
    // The file names count from 1, so the grey ones are play3.png and share3.png.
    for (int k = 0; k < 3; ++k) {
        const Rgba dim = hex("#9A9A9A");
        j.push_back({hd + "play" + looks[k] + ".png", 120, 60, [k, dim](Canvas& c) {
                         if (k == 2)
                             button(c, "回放", dim, dim, hex("#707070"), kWhite, 26);
                         else
                             button(c, "回放", k == 0 ? kGreenTop : kGreenBottom, kGreenBottom, kGreenEdge,
                                    kWhite, 26);
                     }});
        j.push_back({hd + "share" + looks[k] + ".png", 120, 60, [k, dim](Canvas& c) {
                         if (k == 2)
                             button(c, "分享", dim, dim, hex("#707070"), kWhite, 26);
                         else
                             button(c, "分享", k == 0 ? kBlueTop : kBlueBottom, kBlueBottom, kBlueEdge,
                                    kWhite, 26);
                     }});
    }
    j.push_back({hd + "btn_hisdetail_back.png", 64, 64, closeButton});
    // Invitation rewards.
    j.push_back({aw + "BQT_Award_bg.png", 1100, 640, [](Canvas& c) { panel(c, 70); }});
    j.push_back({aw + "BQT_Award_close.png", 64, 64, closeButton});
    j.push_back({aw + "BQT_Award_tab_share.png", 220, 64, [](Canvas& c) { tab(c, "邀请好友", false); }});
    j.push_back({aw + "BQT_Award_tab_share_on.png", 220, 64, [](Canvas& c) { tab(c, "邀请好友", true); }});
    j.push_back({aw + "BQT_Award_tab_award.png", 220, 64, [](Canvas& c) { tab(c, "领取奖励", false); }});
    j.push_back({aw + "BQT_Award_tab_award_on.png", 220, 64, [](Canvas& c) { tab(c, "领取奖励", true); }});
    j.push_back({aw + "BQT_Award_badge.png", 40, 40, badge});
    j.push_back(
        {aw + "BQT_Award_logo1.png", 440, 150, [](Canvas& c) { rewardCard(c, "绑定邀请码 / 首局完成"); }});
    j.push_back({aw + "BQT_Award_logo2.png", 440, 150, [](Canvas& c) { rewardCard(c, "好友对局达标"); }});
    j.push_back(
        {aw + "BQT_Award_code_bg.png", 360, 70, [](Canvas& c) { rowBackground(c, kWhite, hex("#CDB78C")); }});
    j.push_back({aw + "BQT_Award_wechat.png", 200, 70, [](Canvas& c) { greenButton(c, "微信好友", 28); }});
    j.push_back({aw + "BQT_Award_moments.png", 200, 70,
                 [](Canvas& c) { button(c, "朋友圈", kBlueTop, kBlueBottom, kBlueEdge, kWhite, 28); }});
    j.push_back({aw + "BQT_Award_bind.png", 180, 70,
                 [](Canvas& c) { button(c, "绑定", kOrangeTop, kOrangeBottom, kOrangeEdge, kWhite, 30); }});
    j.push_back({aw + "BQT_Award_claim.png", 180, 70, [](Canvas& c) { greenButton(c, "领取", 30); }});
    j.push_back({aw + "BQT_Award_claim_off.png", 180, 70, [](Canvas& c) {
                     button(c, "领取", hex("#B0B0B0"), hex("#8A8A8A"), hex("#6A6A6A"), kWhite, 30);
                 }});
    j.push_back({aw + "BQT_Award_header.png", 1000, 150,
                 [](Canvas& c) { rowBackground(c, hex("#F3E6C8"), hex("#CDB78C")); }});
    j.push_back(
        {aw + "BQT_0BG.png", 1000, 70, [](Canvas& c) { rowBackground(c, hex("#FFFBF2"), hex("#E6D6B4")); }});
    j.push_back(
        {aw + "BQT_1BG.png", 1000, 70, [](Canvas& c) { rowBackground(c, hex("#F6ECD6"), hex("#E6D6B4")); }});
    j.push_back({aw + "BQT_TanChuKuangbg.png", 560, 380, [](Canvas& c) { panel(c, 60); }});
    j.push_back({aw + "BQT_BingoIcon.png", 120, 120, bingo});
    j.push_back({aw + "BQT_ERROR.png", 120, 120, [](Canvas& c) {
                     // 60 is the middle of the 120 px canvas, and the cross reaches 24 px from it
                     // each way.
                     c.circle(60, 60, 58, hex("#D8342C"));
                     c.line(36, 36, 84, 84, 12, kWhite);
                     c.line(36, 84, 84, 36, 12, kWhite);
                 }});
    j.push_back({aw + "BQT_Award_confirm.png", 200, 74, [](Canvas& c) { greenButton(c, "确定", 32); }});
    // Room-card shop.
    j.push_back({rc + "LB_Recharge_bg.png", 1100, 600, [](Canvas& c) { panel(c, 70); }});
    j.push_back({rc + "LB_Recharge_close.png", 64, 64, closeButton});
    j.push_back({rc + "LB_Recharge_product.png", 300, 300, product});
    j.push_back({rc + "LB_Recharge_panel.png", 620, 340, [](Canvas& c) { panel(c, 60); }});
    j.push_back({rc + "LB_Recharge_wechat.png", 240, 80,
                 [](Canvas& c) { channel(c, "微信支付", kGreenTop, kGreenBottom, kGreenEdge); }});
    j.push_back({rc + "LB_Recharge_alipay.png", 240, 80,
                 [](Canvas& c) { channel(c, "支付宝支付", kBlueTop, kBlueBottom, kBlueEdge); }});
    return j;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 for a missing font or at least one failed picture, 0 when
// all were written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <res dir>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path res = argv[1];
    // Checked before anything is written: without a font the labels would come out empty, and
    // existing pictures would be replaced by blank-labelled ones.
    if (!eng::FontManager::getInstance()->font("Helvetica", 24)) {
        std::fprintf(stderr, "no font: install fonts-wqy-zenhei\n");
        return 1;
    }
    int failed = 0;
    // A picture that can't be saved is counted and the rest still get written.
    for (const Job& job : jobs()) {
        Canvas canvas(job.w, job.h);
        job.draw(canvas);
        const std::filesystem::path out = res / job.file;
        // With an error code the call reports failure without throwing. A folder that can't be
        // made then shows up as a failed save.
        std::error_code ec;
        std::filesystem::create_directories(out.parent_path(), ec);
        if (!canvas.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    }
    std::printf("%zu pictures, %d failed\n", jobs().size(), failed);
    return failed ? 1 : 0;
}
