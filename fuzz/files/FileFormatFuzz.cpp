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
#include "engine/layout/LayoutLoader.h"
#include "platform/SettingsFile.h"
#include "tiles/XmlParser.h"

namespace filefuzz {
namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A folder of its own for the files a reader must find on disk; quiet logs.
const std::string& workDir() {
    static const std::string dir = [] {
        eng::Log::setLevel(eng::LogLevel::Error);
        char tmpl[] = "/tmp/mj-filefuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string path = d ? std::string(d) + "/" : std::string("/tmp/");
        eng::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

template <class T>
void loadTable(const uint8_t* data, size_t size) {
    auto& table = DataTable<T>::GetInstance();
    table.clear();
    const int result = table.LoadBytes(data, size);
    // A table that loads holds no more records than its bytes can carry.
    if (result == 0) check(table.size() * T::kSize <= size);
    table.clear();
}

}  // namespace

int dataTableOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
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
    parser->LoadXmlText(std::string(reinterpret_cast<const char*>(data), size));
    XmlParser::destroyInstance();
    return 0;
}

int layoutOne(const uint8_t* data, size_t size) {
    const std::string path = workDir() + "fuzz_layout.csb";
    writeFile(path, data, size);
    eng::CSLoader::purgeCache();
    eng::Node* root = eng::CSLoader::createNode(path);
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

}  // namespace filefuzz
