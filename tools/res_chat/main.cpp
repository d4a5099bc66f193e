// Writes the chat pictures into the resource folders the launch registers:
//   mj_res_chat <res dir>
// Everything is drawn from code so that the committed pictures can be rebuilt at any time.

#include <cstdio>
#include <filesystem>

#include "engine/ui/Font.h"
#include "tools/res_chat/ChatPictures.h"
#include "tools/res_common/Canvas.h"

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
    const auto pictures = chatPictures();
    for (const ChatPicture& p : pictures) {
        const std::filesystem::path out = res / p.file;
        std::filesystem::create_directories(out.parent_path());
        Canvas canvas(p.w, p.h);
        p.draw(canvas);
        if (!canvas.save(out.string())) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            ++failed;
        }
    }
    std::printf("%zu chat pictures, %d failed\n", pictures.size(), failed);
    return failed ? 1 : 0;
}
