/*
 * Turns font names into open SDL_ttf fonts, measures and renders single lines with them, and
 * supplies the UTF-8 helpers. A request passes from font() through resolve(), which maps the name
 * to a file, to a cache of open fonts keyed by file and size. Failures are cached as well, so a
 * missing font costs one attempt rather than one per label.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {
FontManager* g_fonts = nullptr;

bool looksLikeFontFile(const std::string& name) {
    const char* exts[] = {".ttf", ".ttc", ".otf"};
    for (const char* e : exts) {
        const size_t n = strlen(e);
        // The name must be longer than the extension, so a bare ".ttf" does not count; case is
        // ignored.
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, e) == 0) return true;
    }
    return false;
}
}  // namespace

FontManager* FontManager::getInstance() {
    if (!g_fonts) g_fonts = new FontManager;
    return g_fonts;
}

// Closes every open font, so pointers obtained from font() are dead afterwards. The next
// getInstance() starts again with empty caches and the default fallbacks.
void FontManager::destroyInstance() {
    delete g_fonts;
    g_fonts = nullptr;
}

FontManager::FontManager()
    : fallbacks_{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"} {}

FontManager::~FontManager() {
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(f);
}

void FontManager::setFallbackFonts(std::vector<std::string> paths) {
    fallbacks_ = std::move(paths);
    // Names may now lead to other files, so their cached paths are dropped. Open fonts can stay
    // because they are keyed by path, not by name.
    resolved_.clear();
    reportedMissing_ = false;
}

bool FontManager::ensureInit() {
    if (!initTried_) {
        initTried_ = true;
        // SDL_ttf may already have been started elsewhere; it is then used as it is. The outcome
        // is remembered and a failed start is not retried.
        initOk_ = TTF_WasInit() || TTF_Init() == 0;
        if (!initOk_) ENG_LOGE("font: SDL_ttf does not start: %s", TTF_GetError());
    }
    return initOk_;
}

std::string FontManager::resolve(const std::string& name) {
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    std::string path;
    if (looksLikeFontFile(name)) path = FileUtils::getInstance()->fullPathForFilename(name);
    // Runs only while no path has been found, so a font file that exists wins over every fallback,
    // and a font file name that cannot be found still gets one.
    for (size_t i = 0; path.empty() && i < fallbacks_.size(); ++i)
        if (FileUtils::getInstance()->isFileExist(fallbacks_[i])) path = fallbacks_[i];
    if (path.empty() && !reportedMissing_) {
        reportedMissing_ = true;
        ENG_LOGE("font: no font file for \"%s\" (tried the CJK font and DejaVu); texts stay empty",
                 name.c_str());
    }
    // An empty result is stored too, which means a font file added later goes unnoticed until
    // setFallbackFonts() clears the cache.
    resolved_[name] = path;
    return path;
}

_TTF_Font* FontManager::font(const std::string& name, int size) {
    if (size <= 0 || !ensureInit()) return nullptr;
    const std::string path = resolve(name);
    if (path.empty()) return nullptr;
    // Different names that resolve to the same file share one open font per size.
    auto key = std::make_pair(path, size);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), size, 0);
    if (!f) ENG_LOGE("font: %s does not open: %s", path.c_str(), TTF_GetError());
    // A null from a failed open is cached, so the error is logged once for this file and size. The
    // manager owns the font; callers must not close it.
    open_[key] = f;
    return f;
}

int FontManager::lineWidth(_TTF_Font* font, const std::string& text) const {
    if (!font || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontManager::lineHeight(_TTF_Font* font) const {
    return font ? TTF_FontLineSkip(font) : 0;
}

std::vector<uint32_t> FontManager::renderLine(_TTF_Font* font, const std::string& text, int& w,
                                              int& h) const {
    // Zeroed first so that every early return reports an empty picture.
    w = h = 0;
    std::vector<uint32_t> out;
    if (!font || text.empty()) return out;
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return out;
    // Converts to a fixed 32-bit layout so that each pixel fits one uint32_t of the result.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return out;
    w = s->w;
    h = s->h;
    out.resize(size_t(w) * size_t(h));
    SDL_LockSurface(s);
    // Copied row by row because a surface row may be padded: pitch can exceed w * 4, while the
    // output is tightly packed.
    for (int y = 0; y < h; ++y)
        memcpy(&out[size_t(y) * size_t(w)], static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
               size_t(w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

// --- UTF-8 ---

std::vector<uint32_t> utf8Decode(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start a character.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For E4 B8 AD, len is 3 and the mask 0x0f,
        // leaving 4; adding six bits from each following byte gives 0x138, then 0x4E2D.
        uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only the lead byte is skipped, so C3 41 yields U+FFFD and then "A"
        // instead of losing the letter.
        i += ok ? size_t(len) : 1;
    }
    return out;
}

std::string utf8Encode(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string out;
    // The range is half-open and its end is clamped, so the default SIZE_MAX means up to the last
    // character.
    to = std::min(to, cps.size());
    for (size_t i = from; i < to; ++i) {
        const uint32_t c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), which is one per character in
    // valid text.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string utf8Prefix(const std::string& s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Cuts where character n + 1 begins, so the last kept character stays whole: for C3 A9
            // 61 and n = 1 the first two bytes are returned.
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

}  // namespace eng
