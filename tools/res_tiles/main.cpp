// mj_res_tiles: writes the tile slot table "CardInfoBQT.xml" and every tile picture.
//   mj_res_tiles <res dir>   (the repository's res/ folder)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/Font.h"
#include "tools/res_tiles/SlotLayout.h"
#include "tools/res_tiles/TilePictures.h"

// Creates the output folders, then writes the slot table and after it the pictures. The CJK font
// is looked up before any file is written, so without it existing output stays untouched. Exit
// codes are 2 for wrong usage and 1 for a missing font or a failed picture.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <res dir>\n", argv[0]);
        return 2;
    }
    const std::string res = argv[1];
    const std::string cardDir = res + "/BQT/CardPic", operateDir = res + "/BQT/GameOperate",
                      tableDir = res + "/BQT/Card";
    for (const std::string& d : {cardDir, operateDir, tableDir}) std::filesystem::create_directories(d);

    if (eng::FontManager::getInstance()->resolve("CJK").empty()) {
        std::fprintf(stderr, "no CJK font found\n");
        return 1;
    }
    const std::vector<SlotRow> rows = buildSlotTable();
    std::ofstream(tableDir + "/CardInfoBQT.xml") << slotTableXml(rows);
    const int pictures = paintTilePictures(cardDir, operateDir);
    // One failed picture does not stop the painting: the others are still tried, and -1 comes back
    // at the end.
    if (pictures < 0) return 1;
    std::printf("%zu slot rows, %d pictures\n", rows.size(), pictures);
    return 0;
}
