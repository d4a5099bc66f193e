// Draws the dialog pictures into the resource folders the launch registers:
//   mj_res_dialogs <res dir>
// Every picture is drawn from code so that the committed PNGs can be rebuilt at any time.

#include <cmath>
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
using pieces::kCardColors;
using pieces::kDeskColors;
using pieces::kWhite;
using pieces::panel;

// The size sits beside the drawing because main makes a canvas of w by h just before calling draw.
// Most drawing functions measure from the canvas, but a lambda that spells out its own numbers
// must be changed together with w and h.
struct Job {
    std::string file;  // relative to the res dir
    int w, h;
    std::function<void(Canvas&)> draw;
};

void closeButton(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 1, hex("#F7F0E1"));
    c.circle(r, r, r - 5, hex("#A0522D"));
    const float d = r * 0.36f;
    c.line(r - d, r - d, r + d, r + d, 6, kWhite);
    c.line(r - d, r + d, r + d, r - d, 6, kWhite);
}

// Knob and label swap sides with the state, so the label fills the half the knob leaves free. At
// 120 by 52 the knob centre is x 94 when on and 26 when off, while the label sits at 38 or 82.
void toggle(Canvas& c, bool on) {
    const float w = c.width(), h = c.height();
    c.roundRect(1, 1, w - 2, h - 2, (h - 2) / 2, on ? hex("#3E9B4F") : hex("#9A9A9A"));
    // The pale strip covers the upper half only. Its radius is half its own height (23 and 11.5 at
    // 52 high), which gives it fully round ends.
    c.roundRect(3, 3, w - 6, (h - 6) / 2, (h - 6) / 4, Rgba{255, 255, 255, 35});
    const float r = h / 2 - 5;
    const float knob = on ? w - h / 2 : h / 2;
    c.circle(knob, h / 2 + 1, r, Rgba{0, 0, 0, 50});
    c.circle(knob, h / 2, r, kWhite);
    c.text(on ? "开" : "关", on ? (w - h) / 2 + 4 : w - (w - h) / 2 - 4, h / 2, 24, kWhite);
}

// The two looks of a choice button: open (light, brown text) and chosen (brown, white text).
void choice(Canvas& c, const std::string& label, bool chosen) {
    const float w = c.width(), h = c.height();
    // This larger shape becomes the border. The fill starts 3 pixels further in and its radius is
    // 3 smaller (13 against 16), so the border keeps an even width round the corners.
    c.roundRect(1, 1, w - 2, h - 2, 16, hex("#8E5A2C"));
    if (chosen) {
        c.roundRectGradient(4, 4, w - 8, h - 8, 13, hex("#A8743F"), hex("#7A4A24"));
        c.text(label, w / 2, h / 2, 28, kWhite);
        c.circle(w - 18, 18, 9, hex("#F0B429"));
    } else {
        c.roundRect(4, 4, w - 8, h - 8, 13, hex("#FFF8EA"));
        c.text(label, w / 2, h / 2, 28, kBrown);
    }
}

// The index goes straight into kDeskColors without a range check; jobs() passes 0 to 2, so that
// table needs at least three entries.
void deskSwatch(Canvas& c, int i) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 14, hex("#F3E6C8"));
    c.roundRect(4, 4, w - 8, h - 8, 11, hex(kDeskColors[i]));
    c.radialLight(4, 4, w - 8, h - 8, 0.22f);
}

// Layers go from back to front. At 70 by 100 the cream body ends at y 97 and the coloured face at
// 87, so a 10 pixel cream strip shows below as the thickness of the tile. The index is unchecked,
// as in deskSwatch.
void cardBack(Canvas& c, int i) {
    const float w = c.width(), h = c.height();
    c.roundRect(1, 3, w - 2, h - 4, 9, Rgba{0, 0, 0, 60});
    c.roundRect(1, 1, w - 2, h - 4, 9, hex("#F4EEDC"));
    c.roundRect(1, 1, w - 2, h - 14, 9, hex(kCardColors[i]));
    c.roundRect(7, 7, w - 14, h - 26, 6, mix(hex(kCardColors[i]), kWhite, 0.18f));
}

// The two strokes of the tick meet at (0.88r, 1.38r). That point is written in both calls and must
// be changed in both, or the tick breaks apart.
void mark(Canvas& c) {
    const float r = c.width() / 2.0f;
    c.circle(r, r, r - 1, kWhite);
    c.circle(r, r, r - 4, hex("#E8A317"));
    c.line(r * 0.52f, r * 1.02f, r * 0.88f, r * 1.38f, 5, kWhite);
    c.line(r * 0.88f, r * 1.38f, r * 1.5f, r * 0.66f, 5, kWhite);
}

// The icon square takes its side from the width alone, and the caption stands 20 above the bottom
// edge. The canvas must therefore be taller than wide: at 150 by 190 the square ends at y 145 and
// the caption is centred at 170.
void shareIcon(Canvas& c, bool moments) {
    const float w = c.width();
    const float s = w - 10;
    c.roundRect(5, 7, s, s, 30, Rgba{0, 0, 0, 40});
    c.roundRect(5, 5, s, s, 30, moments ? hex("#3B8ED8") : hex("#1AAD19"));
    const float cx = 5 + s / 2, cy = 5 + s / 2;
    if (moments) {
        c.ring(cx, cy, s * 0.26f, 10, kWhite);
        c.circle(cx, cy, s * 0.09f, kWhite);
    } else {
        c.circle(cx - s * 0.1f, cy - s * 0.04f, s * 0.24f, kWhite);
        c.circle(cx + s * 0.16f, cy + s * 0.12f, s * 0.19f, hex("#E6F6E6"));
        // The two dots repeat the green of the square behind, so they look like holes in the white
        // bubble. A new background colour has to be set here too.
        c.circle(cx - s * 0.18f, cy - s * 0.08f, s * 0.035f, hex("#1AAD19"));
        c.circle(cx - s * 0.02f, cy - s * 0.08f, s * 0.035f, hex("#1AAD19"));
    }
    c.text(moments ? "朋友圈" : "微信好友", w / 2, c.height() - 20, 28, kBrown);
}

void spinnerFrame(Canvas& c, int frame) {
    const float r = c.width() / 2.0f;
    const float pi = 3.14159265f;
    for (int k = 0; k < 8; ++k) {
        // The brightest dot leads clockwise, one step per frame.
        const int age = (frame - k + 8) % 8;
        // Dot 0 is at the top and the angle grows by an eighth of a turn per dot, clockwise
        // because y points down.
        const float a = -pi / 2 + k * pi / 4;
        // Age runs from 0 to 7, so alpha falls from 255 to 59 and stays within a byte. In frame 2,
        // dot 2 has 255, dot 1 has 227 and dot 3, with age 7, has 59.
        const uint8_t alpha = uint8_t(255 - age * 28);
        c.circle(r + std::cos(a) * r * 0.7f, r + std::sin(a) * r * 0.7f, r * 0.16f,
                 Rgba{255, 255, 255, alpha});
    }
}

// Building the list draws nothing; the lambdas are only stored. Those made in loops capture the
// index by value, because the loop variable is gone by the time main calls draw.
std::vector<Job> jobs() {
    std::vector<Job> j;
    const std::string alert = "ORBA_AlertLayer/", setting = "ORBA_Setting/", rule = "ORBA_RuleLayer/",
                      select = "ORBA_SelectLayer/", share = "ORBA_Share/", anim = "BQT/Animation/";
    j.push_back({alert + "BQT_dlg_panel_alert.png", 600, 340, [](Canvas& c) { panel(c, 60); }});
    j.push_back({alert + "BQT_dlg_btn_sure.png", 200, 74, [](Canvas& c) {
                     button(c, "确定", hex("#5DBB63"), hex("#3C8F43"), hex("#2B6A31"), kWhite, 32);
                 }});
    j.push_back({alert + "BQT_dlg_btn_cancel.png", 200, 74, [](Canvas& c) {
                     button(c, "取消", hex("#E7AA4A"), hex("#C5801F"), hex("#8F5A12"), kWhite, 32);
                 }});
    j.push_back({alert + "BQT_dlg_btn_close.png", 64, 64, closeButton});
    j.push_back({alert + "BQT_dlg_prompt_bg.png", 760, 96, [](Canvas& c) {
                     c.roundRect(0, 0, 760, 96, 26, Rgba{0, 0, 0, 175});
                 }});
    j.push_back({setting + "BQT_dlg_panel_setting.png", 720, 460, [](Canvas& c) { panel(c, 66); }});
    j.push_back({setting + "BQT_setting_switch_on.png", 120, 52, [](Canvas& c) { toggle(c, true); }});
    j.push_back({setting + "BQT_setting_switch_off.png", 120, 52, [](Canvas& c) { toggle(c, false); }});
    j.push_back(
        {setting + "BQT_dlg_btn_mandarin.png", 180, 64, [](Canvas& c) { choice(c, "普通话", false); }});
    j.push_back(
        {setting + "BQT_dlg_btn_mandarin_on.png", 180, 64, [](Canvas& c) { choice(c, "普通话", true); }});
    j.push_back({setting + "BQT_dlg_btn_dialect.png", 180, 64, [](Canvas& c) { choice(c, "方言", false); }});
    j.push_back(
        {setting + "BQT_dlg_btn_dialect_on.png", 180, 64, [](Canvas& c) { choice(c, "方言", true); }});
    j.push_back({setting + "BQT_dlg_btn_quit.png", 240, 74, [](Canvas& c) {
                     button(c, "退出登录", hex("#DE5B57"), hex("#B8302C"), hex("#85201D"), kWhite, 30);
                 }});
    j.push_back({rule + "BQT_dlg_panel_help.png", 1040, 640, [](Canvas& c) { panel(c, 66); }});
    // Drawn at the size the rule list shows it: stretched corners would look stepped.
    j.push_back({rule + "BQT_dlg_rule_item.png", 940, 600, [](Canvas& c) {
                     c.roundRect(0, 0, 940, 600, 14, hex("#E6D6B4"));
                     c.roundRect(2, 2, 936, 596, 12, hex("#FFFBF2"));
                 }});
    j.push_back({select + "BQT_dlg_panel_select.png", 820, 500, [](Canvas& c) { panel(c, 66); }});
    for (int i = 0; i < 3; ++i) {
        j.push_back({select + "BQT_dlg_desk_" + std::to_string(i) + ".png", 200, 120,
                     [i](Canvas& c) { deskSwatch(c, i); }});
        j.push_back({select + "BQT_dlg_card_" + std::to_string(i) + ".png", 70, 100,
                     [i](Canvas& c) { cardBack(c, i); }});
    }
    j.push_back({select + "BQT_dlg_mark.png", 44, 44, mark});
    j.push_back({share + "BQT_dlg_panel_share.png", 620, 340, [](Canvas& c) { panel(c, 60); }});
    j.push_back({share + "BQT_dlg_share_wechat.png", 150, 190, [](Canvas& c) { shareIcon(c, false); }});
    j.push_back({share + "BQT_dlg_share_moments.png", 150, 190, [](Canvas& c) { shareIcon(c, true); }});
    // Eight frames make one full turn of the eight dots, so going from frame 7 back to frame 0 is
    // one more even step.
    for (int f = 0; f < 8; ++f)
        j.push_back({anim + "BQT_dlg_spin_" + std::to_string(f) + ".png", 72, 72,
                     [f](Canvas& c) { spinnerFrame(c, f); }});
    return j;
}

}  // namespace

// Exit code 2 means wrong arguments, 1 a missing font or at least one picture that could not be
// written, and 0 full success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <res dir>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path res = argv[1];
    // Labels without a CJK font would come out empty.
    if (!eng::FontManager::getInstance()->font("Helvetica", 24)) {
        std::fprintf(stderr, "no font: install fonts-wqy-zenhei\n");
        return 1;
    }
    int failed = 0;
    for (const Job& job : jobs()) {
        Canvas canvas(job.w, job.h);
        job.draw(canvas);
        const std::filesystem::path out = res / job.file;
        // With an error code the call does not throw when a folder cannot be made. Such a failure
        // shows up in the save below and is counted there, and the remaining pictures are still
        // tried.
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
