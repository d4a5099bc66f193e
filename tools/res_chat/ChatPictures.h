#pragma once
// The table's chat pictures, drawn from code: emoji faces, phrase strips and the push-to-talk
// overlay.

#include <functional>
#include <string>
#include <vector>

class Canvas;

struct ChatPicture {
    std::string file;  // relative to the res folder
    int w, h;
    std::function<void(Canvas&)> draw;
};

std::vector<ChatPicture> chatPictures();
