/*
 * Hands one fuzz input at a time to one of the client's file readers. Where several readers share
 * an entry, the first byte picks one and the remaining bytes are the file. Readers that need a
 * path get the bytes through writeFile() in the folder from workDir(); others take them from
 * memory. Singletons and caches are reset around a run so that one input does not colour the next,
 * and check() aborts when a result contradicts itself.
 */
#include "fuzz/files/FileFormatFuzz.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/config/LB_GameCfg.h"
#include "app/data/DataTable.h"
#include "app/data/TableRecords.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/RecordFile.h"
#include "platform/SettingsFile.h"
#include "tiles/XmlParser.h"
#include "voice/WavFile.h"

namespace filefuzz {
namespace {

// Abort stops the process, which libFuzzer records as a crash along with the input. Unlike assert,
// it stays active when NDEBUG is defined.
void check(bool ok) {
    if (!ok) std::abort();
}

// A folder of its own for the files a reader must find on disk; quiet logs.
const std::string& workDir() {
    // The initialiser runs once per process, on the first call, and also sets the log level and
    // the writable path. The path ends in a slash because callers append bare file names to it.
    static const std::string dir = [] {
        eng::Log::setLevel(eng::LogLevel::Error);
        char tmpl[] = "/tmp/mj-filefuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        // If no folder can be made, the files go straight into /tmp.
        std::string path = d ? std::string(d) + "/" : std::string("/tmp/");
        eng::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a reader opens the file. Opening it also discards the previous input's contents.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

template <class T>
void loadTable(const uint8_t* data, size_t size) {
    auto& table = DataTable<T>::GetInstance();
    // The table is one shared instance, so records left from an earlier input would upset the size
    // check. With 100 bytes and a kSize of 40, at most 2 records pass.
    table.clear();
    const int result = table.LoadBytes(data, size);
    // A table that loads holds no more records than its bytes can carry.
    if (result == 0) check(table.size() * T::kSize <= size);
    table.clear();
}

// A white 64 x 64 RGBA PNG: the picture fuzzed atlases cut.
const char kAtlasPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x40\x00\x00\x00\x40\x08\x06"
    "\x00\x00\x00\xaa\x69\x71\xde\x00\x00\x00\x60\x49\x44\x41\x54\x78\xda\xed\xd0\x01\x0d\x00\x00\x0c\x02"
    "\x20\xfb\x97\xd6\x1c\xdf\x21\x02\xe9\x73\x11\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00"
    "\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20"
    "\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\x04"
    "\x08\x10\x20\x40\x80\x00\x01\x02\x04\x08\x10\x20\x40\x80\x00\x01\x02\xee\x1b\x46\xd0\xc3\xb2\xa8"
    "\xd9\x3b\xc0\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

}  // namespace

int dataTableOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A first byte of 9 gives 9 % 7 = 2, the GameEndMessage table.
    const uint8_t pick = data[0] % 7;
    ++data;
    --size;
    switch (pick) {
        case 0: loadTable<AiUser>(data, size); break;
        case 1: loadTable<LebelMessage>(data, size); break;
        case 2: loadTable<GameEndMessage>(data, size); break;
        case 3: loadTable<HelpMessage>(data, size); break;
        case 4: loadTable<GameRoles>(data, size); break;
        case 5: loadTable<ErrorCode>(data, size); break;
        default: loadTable<GameNotify>(data, size); break;
    }
    return 0;
}

int slotTableOne(const uint8_t* data, size_t size) {
    XmlParser::destroyInstance();
    XmlParser* parser = XmlParser::getInstance();
    // The explicit length keeps zero bytes inside the text instead of ending it there.
    parser->LoadXmlText(std::string(reinterpret_cast<const char*>(data), size));
    XmlParser::destroyInstance();
    return 0;
}

int layoutOne(const uint8_t* data, size_t size) {
    const std::string path = workDir() + "fuzz_layout.csb";
    writeFile(path, data, size);
    // The same path serves each input, so a layout cached from the last one must go before the new
    // bytes are loaded.
    eng::CSLoader::purgeCache();
    eng::Node* root = eng::CSLoader::createNode(path);
    // A null root is a fair answer to bad bytes, but it has to come with an error text.
    check(root || !eng::CSLoader::lastError().empty());
    eng::CSLoader::createTimeline(path);
    eng::CSLoader::purgeCache();
    // What the loader made is autoreleased; no frame loop drains the pool here.
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}

int settingsOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0] % 3;
    // The size check above keeps size - 1 from wrapping round.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (pick) {
        case 0: {
            LB_GameCfg::destroyInstance();
            LB_GameCfg::getInstance()->readCfgText(text);
            LB_GameCfg::destroyInstance();
            break;
        }
        case 1: {
            platform::SettingsFile file;
            if (file.loadFromText(text)) file.get("WebServicePassword");
            break;
        }
        default: {
            writeFile(workDir() + "UserDefault.json", data + 1, size - 1);
            // The file is written first and the old instance dropped next, so the new instance
            // starts with this input's file in place.
            eng::UserDefault::destroyInstance();
            eng::UserDefault* ud = eng::UserDefault::getInstance();
            ud->getBoolForKey("LOBBY_IS_HIDE_Pay");
            ud->getIntegerForKey("SiteID", 1);
            ud->getStringForKey("WECHAT_LOGIN_PASSWORD");
            eng::UserDefault::destroyInstance();
            break;
        }
    }
    return 0;
}

int resourceOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0] % 4;
    ++data;
    --size;
    switch (pick) {
        case 0: {
            const std::string path = workDir() + "fuzz_anim.ExportJson";
            writeFile(path, data, size);
            eng::ArmatureDataManager::destroyInstance();
            eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
            eng::ArmatureDataManager::destroyInstance();
            break;
        }
        case 1: {
            // The picture and the search path are set up once per process, as just the plist
            // changes between inputs. The length leaves out the literal's closing zero byte.
            static const bool pictureWritten = [] {
                writeFile(workDir() + "fuzz_atlas.png", reinterpret_cast<const uint8_t*>(kAtlasPng),
                          sizeof kAtlasPng - 1);
                eng::FileUtils::getInstance()->addSearchPath(workDir());
                return true;
            }();
            (void)pictureWritten;
            writeFile(workDir() + "fuzz_atlas.plist", data, size);
            eng::SpriteFrameCache::destroyInstance();
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(workDir() + "fuzz_atlas.plist");
            eng::SpriteFrameCache::destroyInstance();
            eng::AutoreleasePool::getInstance().clear();
            break;
        }
        case 2: {
            const std::vector<uint8_t> bytes(data, data + size);
            // No duration at all is accepted. One that is given must be zero or more, and NaN
            // fails too, since its comparisons are false.
            if (auto seconds = YVSDK::wavDuration(bytes)) check(*seconds >= 0 && *seconds == *seconds);
            break;
        }
        default: {
            workDir();
            // The reader below is given the bare name, while the file lies in workDir(), which is
            // also the writable path.
            writeFile(workDir() + "fuzz_records.jsonl", data, size);
            for (const eng::ValueMap& record : platform::readRecords("fuzz_records.jsonl")) (void)record.size();
            break;
        }
    }
    return 0;
}

}  // namespace filefuzz
