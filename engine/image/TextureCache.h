#pragma once
// Decoded pictures by full path. A file that changed on disk since it was cached (size or
// modification time) is decoded again, so re-downloaded avatars show their new picture;
// a file that does not decode is never cached and yields null.

#include <string>
#include <unordered_map>

#include "engine/Ref.h"

namespace eng {

class Texture2D;

class TextureCache {
  public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Null (with a logged error) when the file is missing or does not decode.
    Texture2D* addImage(const std::string& file);
    // Registers an in-memory texture under a key of the caller's choosing.
    void addTexture(const std::string& key, Texture2D* tex);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* tex);
    void removeAllTextures();
    size_t count() const { return entries_.size(); }

  private:
    TextureCache() = default;
    ~TextureCache();
    struct Entry {
        RefPtr<Texture2D> tex;
        long long size = -1;
        long long mtime = -1;
    };
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace eng
