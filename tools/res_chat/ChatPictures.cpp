/*
 * Builds the list of chat pictures as recipes: a file name, a size and a function that paints on a
 * Canvas. chatPictures() paints nothing itself; its caller makes a canvas of the stated size, runs
 * the function and saves the result. The painters layer their shapes from back to front, so the
 * order of their calls matters. An emoji follows from its number alone, which picks the colour,
 * eyes, mouth and mark.
 */
#include "tools/res_chat/ChatPictures.h"

#include <cmath>
#include <cstdio>

#include "session/BQT_AppData.h"
#include "tools/res_common/Canvas.h"
#include "tools/res_common/Pieces.h"

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kInk = hex("#4A2E12");
const Rgba kWhite = hex("#FFFFFF");

// An arc of a circle from angle a0 to a1 (radians; y grows downwards, so 0..pi is the lower half).
void arc(Canvas& c, float cx, float cy, float r, float a0, float a1, float thickness, Rgba color) {
    // Fourteen chords stand in for the curve. Canvas::line rounds their ends, so neighbours
    // overlap without gaps; a translucent colour would look denser at those joints, and the
    // callers pass opaque ones.
    const int steps = 14;
    for (int i = 0; i < steps; ++i) {
        const float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
        c.line(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1),
               thickness, color);
    }
}

// --- Emoji: a round face; eyes, mouth and a mark vary with the number ---

const char* const kFaces[] = {"#FFCC33", "#FFB347", "#FF9EB5", "#9CD67A", "#84BDF2", "#BFA6F2"};

// Both eyes sit 16% of the width from the middle, with e as their unit of size: 4.32 on a 72 pixel
// canvas. Stroke widths are in pixels and do not grow with s.
void eyes(Canvas& c, int kind, float s) {
    const float y = s * 0.40f, l = s * 0.34f, r = s * 0.66f, e = s * 0.06f;
    switch (kind) {
        case 0:  // dots
            c.circle(l, y, e, kInk);
            c.circle(r, y, e, kInk);
            break;
        case 1:  // happy arches
            arc(c, l, y + e, e * 1.6f, kPi, 2 * kPi, 3, kInk);
            arc(c, r, y + e, e * 1.6f, kPi, 2 * kPi, 3, kInk);
            break;
        case 2:  // closed
            c.line(l - e * 1.6f, y, l + e * 1.6f, y, 3, kInk);
            c.line(r - e * 1.6f, y, r + e * 1.6f, y, 3, kInk);
            break;
        case 3:  // wide open
            for (float x : {l, r}) {
                c.circle(x, y, e * 1.9f, kWhite);
                c.ring(x, y, e * 1.9f, 1.5f, kInk);
                c.circle(x + e * 0.4f, y + e * 0.3f, e * 0.9f, kInk);
            }
            break;
        case 4:  // a wink
            c.circle(l, y, e, kInk);
            arc(c, r, y + e, e * 1.6f, kPi, 2 * kPi, 3, kInk);
            break;
        case 5:  // crosses
            for (float x : {l, r}) {
                c.line(x - e * 1.3f, y - e * 1.3f, x + e * 1.3f, y + e * 1.3f, 3, kInk);
                c.line(x - e * 1.3f, y + e * 1.3f, x + e * 1.3f, y - e * 1.3f, 3, kInk);
            }
            break;
        default:  // hearts
            for (float x : {l, r}) {
                const Rgba red = hex("#E0334A");
                c.circle(x - e * 0.8f, y - e * 0.4f, e * 0.95f, red);
                c.circle(x + e * 0.8f, y - e * 0.4f, e * 0.95f, red);
                // Five strokes form the heart's point, narrowing from 1.7e on either side to
                // nothing. On 72 pixels they lie 1.62 apart and are 2.2 thick, so no gap shows.
                // 0.25 is exact in binary, so k does reach 1.
                for (float k = 0; k <= 1.0f; k += 0.25f)
                    c.line(x - e * 1.7f * (1 - k), y + e * 0.1f + k * e * 1.5f, x + e * 1.7f * (1 - k),
                           y + e * 0.1f + k * e * 1.5f, 2.2f, red);
            }
            break;
    }
}

void mouth(Canvas& c, int kind, float s, Rgba face) {
    const float x = s / 2, y = s * 0.64f;
    switch (kind) {
        case 0:  // smile
            arc(c, x, y - s * 0.08f, s * 0.17f, 0.15f * kPi, 0.85f * kPi, 3.2f, kInk);
            break;
        case 1:  // a big open laugh: a dark disc whose upper half the face covers again
            c.circle(x, y - s * 0.04f, s * 0.17f, kInk);
            c.roundRect(x - s * 0.2f, y - s * 0.25f, s * 0.4f, s * 0.21f, 0, face);
            c.circle(x, y + s * 0.07f, s * 0.07f, hex("#E86A6A"));
            break;
        case 2:  // frown
            arc(c, x, y + s * 0.12f, s * 0.15f, 1.2f * kPi, 1.8f * kPi, 3.2f, kInk);
            break;
        case 3:  // surprised
            c.circle(x, y, s * 0.075f, kInk);
            break;
        case 4:  // flat
            c.line(x - s * 0.13f, y, x + s * 0.13f, y, 3.2f, kInk);
            break;
        default:  // wavy
            // Each stroke starts where the last one ended: i = 0 rises from 0.03s below the middle
            // to 0.03s above it, and i = 1 goes back down.
            for (int i = 0; i < 4; ++i)
                c.line(x - s * 0.16f + i * s * 0.08f, y + (i % 2 ? -1 : 1) * s * 0.03f,
                       x - s * 0.08f + i * s * 0.08f, y + (i % 2 ? 1 : -1) * s * 0.03f, 3, kInk);
            break;
    }
}

// Seven eyes and six mouths give 42 faces: the eyes change at each step of i, the mouth after
// every seven. For n = 10, i is 9: eyes 2, mouth 1, colour (1 + 9) % 6 = 4. From n = 43 the same
// faces return in the same colours, so the mark is what tells 43 from 1.
void emoji(Canvas& c, int n) {
    const int i = n - 1;
    const float s = c.width();
    const Rgba face = hex(kFaces[(i / 7 + i) % 6]);
    // The shadow lies 1.5 pixels lower than the face, and the face is 2 pixels smaller than the
    // darker disc under it, which stays visible as a rim.
    c.circle(s / 2, s / 2 + 1.5f, s / 2 - 2, Rgba{0, 0, 0, 60});
    c.circle(s / 2, s / 2, s / 2 - 3, mix(face, Rgba{0, 0, 0, 255}, 0.18f));
    c.circle(s / 2, s / 2, s / 2 - 5, face);
    c.circle(s * 0.36f, s * 0.28f, s * 0.12f, Rgba{255, 255, 255, 70});
    eyes(c, i % 7, s);
    mouth(c, (i / 7) % 6, s, face);
    // The later numbers add a mark: blushing cheeks or a drop of sweat.
    if (i >= 42) {
        if (i % 2) {
            c.circle(s * 0.24f, s * 0.56f, s * 0.07f, Rgba{240, 90, 110, 120});
            c.circle(s * 0.76f, s * 0.56f, s * 0.07f, Rgba{240, 90, 110, 120});
        } else {
            const Rgba drop = hex("#5AB4F0");
            c.circle(s * 0.8f, s * 0.3f, s * 0.065f, drop);
            c.line(s * 0.8f, s * 0.18f, s * 0.8f, s * 0.28f, s * 0.05f, drop);
        }
    }
}

// --- Phrase strips: the number and the text; pressed ones are dark with light text ---

void phrase(Canvas& c, int k, const std::string& text, bool pressed) {
    const float w = c.width(), h = c.height();
    c.roundRect(0, 0, w, h, 8, pressed ? hex("#7E4C26") : hex("#E3CFA4"));
    c.roundRect(1.5f, 1.5f, w - 3, h - 3, 7, pressed ? hex("#9A6434") : hex("#FFF8EA"));
    const std::string line = std::to_string(k) + ". " + text;
    const int size = 20;
    const float width = float(Canvas::textWidth(line, size));
    c.text(line, 14 + width / 2, h / 2, size, pressed ? kWhite : kInk);
}

// --- Push-to-talk overlay ---

void microphone(Canvas& c) {
    const float w = c.width();
    c.roundRect(w / 2 - 15, 4, 30, 62, 15, kWhite);
    for (int i = 0; i < 4; ++i) c.line(w / 2 - 9, 18 + i * 10, w / 2 + 9, 18 + i * 10, 1.5f, hex("#B0B0B0"));
    // The lower half circle around the capsule reaches down to 44 + 26 = 70, which is where the
    // stem starts.
    arc(c, w / 2, 44, 26, 0, kPi, 4, kWhite);
    c.line(w / 2, 70, w / 2, 96, 4, kWhite);
    c.line(w / 2 - 17, 98, w / 2 + 17, 98, 5, kWhite);
}

void warning(Canvas& c) {
    const float s = c.width();
    c.circle(s / 2, s / 2, s / 2 - 4, hex("#F0A030"));
    c.roundRect(s / 2 - 5, s * 0.2f, 10, s * 0.42f, 5, kWhite);
    c.circle(s / 2, s * 0.76f, 6, kWhite);
}

void cancelMark(Canvas& c) {
    const float s = c.width();
    c.circle(s / 2, s / 2, s / 2 - 4, hex("#D9443A"));
    const float d = s * 0.2f;
    c.line(s / 2 - d, s / 2 - d, s / 2 + d, s / 2 + d, 8, kWhite);
    c.line(s / 2 - d, s / 2 + d, s / 2 + d, s / 2 - d, 8, kWhite);
}

void forbidden(Canvas& c) {
    const float s = c.width();
    c.circle(s / 2, s / 2, s / 2 - 2, Rgba{60, 60, 60, 150});
    c.ring(s / 2, s / 2, s / 2 - 6, 5, hex("#D9443A"));
    // 0.7 is close to 1 / sqrt(2), which splits a length along the diagonal into x and y. On 72
    // pixels d is 19.6, so the bar ends about 27.7 from the centre, at the ring's inner edge of 30
    // - 2.5.
    const float d = (s / 2 - 8) * 0.7f;
    c.line(s / 2 - d, s / 2 - d, s / 2 + d, s / 2 + d, 5, hex("#D9443A"));
}

}  // namespace

std::vector<ChatPicture> chatPictures() {
    std::vector<ChatPicture> j;
    auto add = [&](std::string file, int w, int h, std::function<void(Canvas&)> draw) {
        j.push_back({std::move(file), w, h, std::move(draw)});
    };
    for (int n = 1; n <= 78; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "ORBA_Emoji/emotion_%03d.png", n);
        // n is captured by value because the painter runs after this function has returned. The
        // call copies the name buffer into a std::string, so each round can reuse it.
        add(name, 72, 72, [n](Canvas& c) { emoji(c, n); });
    }
    for (int language : {1, 0}) {
        const std::vector<std::string> texts = BQT_AppData::chatPhrases(language);
        // k starts at 1 since it appears in the file name and on the strip. Each phrase gives two
        // pictures, and an empty list gives none.
        for (int k = 1; k <= int(texts.size()); ++k)
            for (bool pressed : {false, true}) {
                char name[64];
                std::snprintf(name, sizeof name, "ORBA_QuYu/ORBA_QuYu_Text_%s_%s_%d.png", pressed ? "S" : "U",
                              language == 1 ? "P" : "L", k);
                const std::string text = texts[size_t(k - 1)];
                add(name, 396, 32, [k, text, pressed](Canvas& c) { phrase(c, k, text, pressed); });
            }
    }
    // This painter uses literal sizes instead of asking the canvas, so they must change together
    // with the 320 x 320 passed here.
    add("BQT/Head/BQT_head_audio_frame.png", 320, 320, [](Canvas& c) {
        c.roundRect(0, 0, 320, 320, 26, Rgba{0, 0, 0, 170});
        c.roundRect(3, 3, 314, 314, 24, Rgba{255, 255, 255, 16});
    });
    add("BQT/Head/BQT_head_audio_microphone.png", 70, 110, microphone);
    add("BQT/Head/BQT_head_audio_warnning.png", 100, 100, warning);
    add("BQT/Head/BQT_head_audio_cancel.png", 100, 100, cancelMark);
    add("BQT/Head/BQT_head_audio_volume.png", 60, 14,
        [](Canvas& c) { c.roundRect(0, 0, 60, 14, 7, hex("#7BE07B")); });
    add("BQT/Head/BQT_head_forbid.png", 72, 72, forbidden);
    return j;
}
