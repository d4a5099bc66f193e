#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Font.h"
#include "tests/support/Singletons.h"

namespace mjtest {

void resetEngine() {
    // The HTTP worker first: it hands finished requests to the director's scheduler. Then the
    // director: its scenes still hold nodes that reach the other singletons.
    eng::HttpClient::destroyInstance();
    eng::Director::destroyInstance();
    eng::ArmatureDataManager::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::FontManager::destroyInstance();
    eng::NotificationCenter::destroyInstance();
    eng::AudioEngine::destroyInstance();
    eng::UserDefault::destroyInstance();
    eng::SecureStore::destroyInstance();
    eng::CSLoader::purgeCache();
    eng::FileUtils::destroyInstance();
}

}  // namespace mjtest
