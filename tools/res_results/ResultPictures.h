#pragma once
// The pictures of the round result, the match result and the dissolve vote, each drawn from code.

#include <functional>
#include <string>
#include <vector>

#include "tools/res_common/Canvas.h"

struct ResultPicture {
    std::string file;  // relative to the res folder
    int w = 0, h = 0;
    std::function<void(Canvas&)> draw;
};

std::vector<ResultPicture> resultPictures();
