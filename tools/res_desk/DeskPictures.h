#pragma once
// The desk's pictures, drawn from code: one job per file.

#include <functional>
#include <string>
#include <vector>

class Canvas;

struct DeskPicture {
    std::string file;
    int w, h;
    std::function<void(Canvas&)> draw;
};

std::vector<DeskPicture> deskPictures();
