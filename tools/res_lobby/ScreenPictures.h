#pragma once
// The pictures of the screens before the table, drawn from code.

#include <functional>
#include <string>
#include <vector>

#include "tools/res_common/Canvas.h"

struct ScreenPicture {
    std::string file;  // relative to the res dir
    int w, h;
    std::function<void(Canvas&)> draw;
};

std::vector<ScreenPicture> screenPictures();
