/*
 * Keeps textures in one map that holds two kinds of entry. Pictures loaded from disk sit under
 * their full path with the file's size and modification time, which addImage compares on each
 * request to choose between reuse and a new decode. Textures registered by the caller sit under
 * the caller's key with a size of -1 and are returned without a look at the disk. Lookup and
 * removal by key try the key as given first, then the full path it resolves to.
 */
#include "engine/image/TextureCache.h"

#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"

namespace eng {

namespace {
TextureCache* g_cache = nullptr;

bool statFile(const std::string& path, long long& size, long long& mtime) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!g_cache) g_cache = new TextureCache;
    return g_cache;
}

void TextureCache::destroyInstance() {
    delete g_cache;
    g_cache = nullptr;
}

TextureCache::~TextureCache() = default;

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    // A negative size marks an entry from addTexture. A file entry found here, when the caller
    // passes a full path, must still go through the stat check below.
    if (auto it = entries_.find(file); it != entries_.end() && it->second.size < 0)
        return it->second.tex.get();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        ENG_LOGE("texture %s: file not found", file.c_str());
        return nullptr;
    }
    long long size = 0, mtime = 0;
    statFile(path, size, mtime);
    auto it = entries_.find(path);
    if (it != entries_.end()) {
        if (it->second.size == size && it->second.mtime == mtime) return it->second.tex.get();
        // Dropped before decoding, so a changed file that no longer decodes leaves no stale
        // picture behind.
        entries_.erase(it);
    }
    Image* img = Image::create();
    if (!img->initWithImageFile(path)) return nullptr;
    Texture2D* tex = Texture2D::createWithImage(img);
    if (!tex) return nullptr;
    entries_[path] = Entry{RefPtr<Texture2D>(tex), size, mtime};
    return tex;
}

void TextureCache::addTexture(const std::string& key, Texture2D* tex) {
    if (!tex || key.empty()) return;
    if (tex->getPath().empty()) tex->setPath(key);
    entries_[key] = Entry{RefPtr<Texture2D>(tex), -1, -1};
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.find(FileUtils::getInstance()->fullPathForFilename(key));
        if (it == entries_.end()) return nullptr;
    }
    return it->second.tex.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (entries_.erase(key) == 0) entries_.erase(FileUtils::getInstance()->fullPathForFilename(key));
}

void TextureCache::removeTexture(Texture2D* tex) {
    // One texture may be registered under several keys, so the scan goes on after a match.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.tex.get() == tex)
            it = entries_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    entries_.clear();
}

}  // namespace eng
