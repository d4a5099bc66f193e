// Writes the layouts and pictures of the round result, the match result and the dissolve vote:
//   mj_res_results <res dir>
// Everything is drawn or written from code so that the committed files can be rebuilt at any time.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ui/Font.h"
#include "tools/res_common/Canvas.h"
#include "tools/res_common/LayoutWriter.h"
#include "tools/res_results/ResultLayouts.h"
#include "tools/res_results/ResultPictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <res dir>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path res = argv[1];
    // Labels without a CJK font would come out empty.
    if (!eng::FontManager::getInstance()->font("Helvetica", 24)) {
        std::fprintf(stderr, "no font: install fonts-wqy-zenhei\n");
        return 1;
    }
    int failed = 0;
    auto writeLayout = [&](const std::string& file, const std::string& text) {
        const std::filesystem::path out = res / file;
        std::filesystem::create_directories(out.parent_path());
        if (!writeTextFile(out.string(), text)) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    };
    writeLayout("ORBA_SignleEnd/ORBA_SingleEndLayer.csb", roundResultLayout());
    writeLayout("ORBA_TotalEnd/ORBA_GameEndLayer.csb", matchResultLayout());
    writeLayout("ORBA_QuitJieSan/ORBA_QuitJieSan.csb", voteLayout());

    const auto pictures = resultPictures();
    for (const ResultPicture& p : pictures) {
        Canvas canvas(p.w, p.h);
        p.draw(canvas);
        const std::filesystem::path out = res / p.file;
        std::filesystem::create_directories(out.parent_path());
        if (!canvas.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    }
    std::printf("3 layouts, %zu pictures, %d failed\n", pictures.size(), failed);
    return failed ? 1 : 0;
}
