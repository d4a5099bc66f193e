// Writes the desk layout, its animation descriptions and its pictures into one folder:
//   mj_res_desk <res/ORBA_DeskLayer>
// Everything is drawn or written from code so that the committed files can be rebuilt at any time.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/Font.h"
#include "tools/res_common/Canvas.h"
#include "tools/res_desk/DeskLayout.h"
#include "tools/res_desk/DeskPictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <desk folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Labels without a CJK font would come out empty.
    if (!eng::FontManager::getInstance()->font("Helvetica", 24)) {
        std::fprintf(stderr, "no font: install fonts-wqy-zenhei\n");
        return 1;
    }
    std::ofstream(dir / "ORBA_DeskLayer.csb") << deskLayoutJson();
    std::ofstream(dir / "BQT_OperateAnima.ExportJson") << operateAnimaJson();
    std::ofstream(dir / "BQT_Dice.ExportJson") << diceJson();
    int failed = 0;
    const auto pictures = deskPictures();
    for (const DeskPicture& p : pictures) {
        Canvas canvas(p.w, p.h);
        p.draw(canvas);
        if (!canvas.save((dir / p.file).string())) {
            std::fprintf(stderr, "cannot write %s\n", p.file.c_str());
            ++failed;
        }
    }
    std::printf("layout, 2 animation files, %zu pictures, %d failed\n", pictures.size(), failed);
    return failed ? 1 : 0;
}
