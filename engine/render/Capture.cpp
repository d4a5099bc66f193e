/*
 * Draws the current scene at once into a temporary software renderer and saves the pixels. The
 * callback overload does the same work immediately and defers only the report.
 */
#include "engine/render/Capture.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/render/SoftwareRenderer.h"

namespace eng {

std::string captureScreen(const std::string& path) {
    Director* d = Director::getInstance();
    const Size win = d->getWinSize();
    SoftwareRenderer r(int(win.width), int(win.height));
    d->drawScene(&r);
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->isAbsolutePath(path) ? path : fu->getWritablePath() + path;
    if (!r.saveToFile(full)) {
        ENG_LOGE("capture: cannot write %s", full.c_str());
        return "";
    }
    return full;
}

void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& filename) {
    std::string full = captureScreen(filename);
    if (!done) return;
    // The callback and path are stored in the lambda, because it runs after this function has
    // returned. An empty path means failure.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [done = std::move(done), full]() { done(!full.empty(), full); });
}

}  // namespace eng
