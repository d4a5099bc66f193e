// Writes the layouts and pictures of the screens before the table (loading, first login,
// agreement, the account dialog, notice, web page, lobby, create room, join room):
//   mj_res_lobby <res dir>
// Everything is drawn or written from code so that the committed files can be rebuilt at any time.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ui/Font.h"
#include "tools/res_common/Canvas.h"
#include "tools/res_common/LayoutWriter.h"
#include "tools/res_lobby/ScreenLayouts.h"
#include "tools/res_lobby/ScreenPictures.h"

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
    const auto layouts = screenLayouts();
    for (const LayoutFile& l : layouts) {
        const std::filesystem::path out = res / l.file;
        std::filesystem::create_directories(out.parent_path());
        if (!writeTextFile(out.string(), l.text)) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    }
    const auto pictures = screenPictures();
    for (const ScreenPicture& p : pictures) {
        Canvas canvas(p.w, p.h);
        p.draw(canvas);
        const std::filesystem::path out = res / p.file;
        std::filesystem::create_directories(out.parent_path());
        if (!canvas.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    }
    std::printf("%zu layouts, %zu pictures, %d failed\n", layouts.size(), pictures.size(), failed);
    return failed ? 1 : 0;
}
