#pragma once
// System fonts. Screens ask for fonts by name ("Helvetica", "Arial", "微软雅黑", ...);
// every name maps to the CJK font so that Chinese texts render, falling back to DejaVu
// when it is missing. A name that is itself a font file found through FileUtils is used
// as it is. When no font can be opened the error is logged once and texts measure and
// draw as empty.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

struct _TTF_Font;

namespace eng {

class FontManager {
  public:
    static FontManager* getInstance();
    static void destroyInstance();

    // Candidates tried in order for every name that is not a font file.
    void setFallbackFonts(std::vector<std::string> paths);
    const std::vector<std::string>& getFallbackFonts() const { return fallbacks_; }
    // The font file used for `name`; "" when none exists.
    std::string resolve(const std::string& name);
    // Null when no font can be opened. Sizes are in design units (one pixel each).
    _TTF_Font* font(const std::string& name, int size);

    // Width of one line of UTF-8 text (0 without a font).
    int lineWidth(_TTF_Font* font, const std::string& text) const;
    int lineHeight(_TTF_Font* font) const;
    // Straight-alpha white glyphs on transparent, `w` x `h` (empty without a font or text).
    std::vector<uint32_t> renderLine(_TTF_Font* font, const std::string& text, int& w, int& h) const;

  private:
    FontManager();
    ~FontManager();
    bool ensureInit();

    std::vector<std::string> fallbacks_;
    std::map<std::pair<std::string, int>, _TTF_Font*> open_;
    std::map<std::string, std::string> resolved_;
    bool initTried_ = false, initOk_ = false;
    bool reportedMissing_ = false;
};

// UTF-8 helpers shared by labels and text fields.
size_t utf8Length(const std::string& s);
// The first `n` characters.
std::string utf8Prefix(const std::string& s, size_t n);
// Code points of a UTF-8 string (invalid bytes become U+FFFD).
std::vector<uint32_t> utf8Decode(const std::string& s);
std::string utf8Encode(const std::vector<uint32_t>& cps, size_t from = 0, size_t to = SIZE_MAX);

}  // namespace eng
