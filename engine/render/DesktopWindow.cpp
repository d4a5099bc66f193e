/*
 * Shows the software-rendered game in an SDL window and feeds mouse and keyboard input back to the
 * engine. open creates the SDL objects and installs the renderer in the Director; run then loops
 * over pumpEvents, present and the caller's own function. Frames are scaled to fit and centred,
 * and toDesign and toWindow convert between window and design coordinates. present and run share
 * the goal of doing little while the picture stands still.
 */
#include "engine/render/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/TextInput.h"

namespace eng {

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() {
    // The Director keeps a raw pointer, so it is cleared before renderer_ dies, but only if it
    // still points to ours. peekInstance may return null, hence the test.
    if (Director* d = Director::peekInstance(); d && d->getRenderer() == renderer_.get())
        d->setRenderer(nullptr);
    // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
    // to the window.
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool DesktopWindow::requested(int argc, char** argv) {
    // Starts at 1 to pass over the program name. The argument must match exactly.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcmp(argv[i], "--window") == 0) return true;
    return false;
}

bool DesktopWindow::open(const std::string& title, float scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENG_LOGE("window: no display (%s)", SDL_GetError());
        return false;
    }
    const Size design = Director::getInstance()->getWinSize();
    const int w = int(design.width * scale), h = int(design.height * scale);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        ENG_LOGE("window: cannot open (%s)", SDL_GetError());
        // With no window the destructor skips its cleanup, so the video subsystem is shut down
        // here. In the later failure window_ is set, and the destructor releases everything.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl_ = SDL_CreateRenderer(window_, -1, 0);
    if (sdl_) {
        // The texture has the design size, not the window size; scaling happens when it is copied
        // to the screen.
        texture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                     int(design.width), int(design.height));
    }
    if (!sdl_ || !texture_) {
        ENG_LOGE("window: no renderer (%s)", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SoftwareRenderer>(int(design.width), int(design.height));
    Director::getInstance()->setRenderer(renderer_.get());
    Director::getInstance()->setFrameSize(float(w), float(h));
    SDL_StartTextInput();
    return true;
}

// Converts window pixels, y down, to design units, y up. For a 400x200 design in an 800x600
// window, s = min(2, 3) = 2 and the bars above and below are 100 high, so window point (0, 100) is
// design point (0, 200). Points on the bars give coordinates outside the design area.
bool DesktopWindow::toDesign(int wx, int wy, float& x, float& y) const {
    if (!window_) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size design = Director::getInstance()->getWinSize();
    const float s = std::min(float(ww) / design.width, float(wh) / design.height);
    if (s <= 0) return false;
    const float ox = (float(ww) - design.width * s) / 2, oy = (float(wh) - design.height * s) / 2;
    x = (float(wx) - ox) / s;
    y = design.height - (float(wy) - oy) / s;
    return true;
}

bool DesktopWindow::toWindow(float x, float y, int& wx, int& wy) const {
    if (!window_) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size design = Director::getInstance()->getWinSize();
    const float s = std::min(float(ww) / design.width, float(wh) / design.height);
    if (s <= 0) return false;
    const float ox = (float(ww) - design.width * s) / 2, oy = (float(wh) - design.height * s) / 2;
    // Adding 0.5 rounds to the nearest pixel, where the cast alone would cut down.
    wx = int(ox + x * s + 0.5f);
    wy = int(oy + (design.height - y) * s + 0.5f);
    return true;
}

void DesktopWindow::setScreenshots(const std::string& dir, std::function<void(const std::string&)> written) {
    shotDir_ = dir;
    shotWritten_ = std::move(written);
}

std::string DesktopWindow::screenshot() {
    // The number goes up even if writing fails, so a number is not used twice by the same window.
    const std::string path = shotDir_ + "/screenshot-" + std::to_string(++shots_) + ".png";
    const std::string done = captureScreen(path);
    if (done.empty())
        ENG_LOGW("window: cannot write the screenshot %s", path.c_str());
    else
        ENG_LOGI("window: screenshot %s", done.c_str());
    // Called on failure as well, with an empty path.
    if (shotWritten_) shotWritten_(done);
    return done;
}

bool DesktopWindow::pumpEvents() {
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Counts every event, window events included; run compares the count to notice activity.
        ++inputs_;
        float x = 0, y = 0;
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                mustPresent_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && toDesign(e.button.x, e.button.y, x, y)) {
                    mouseDown_ = true;
                    ed->touchBegan(0, Vec2(x, y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_ && toDesign(e.motion.x, e.motion.y, x, y)) ed->touchMoved(0, Vec2(x, y));
                break;
            case SDL_MOUSEBUTTONUP:
                // An end is sent only after a matching begin, so a press that never became a touch
                // cannot end one.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ &&
                    toDesign(e.button.x, e.button.y, x, y)) {
                    mouseDown_ = false;
                    ed->touchEnded(0, Vec2(x, y));
                }
                break;
            case SDL_TEXTINPUT:
                if (ui::ImeTarget* t = ui::ImeTarget::getAttached()) t->insertText(e.text.text);
                break;
            case SDL_KEYDOWN: {
                ui::ImeTarget* t = ui::ImeTarget::getAttached();
                const SDL_Keycode k = e.key.keysym.sym;
                // The order of these tests matters. An attached text field gets Backspace and
                // Return first, and P is then a letter to type; without a field, P takes a
                // screenshot and Backspace means back. F12 and Escape act the same in both cases.
                if (t && k == SDLK_BACKSPACE) {
                    t->deleteBackward();
                } else if (t && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) {
                    t->finishInput();
                } else if (k == SDLK_F12 || (!t && k == SDLK_p)) {
                    screenshot();
                } else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE) {
                    ed->keyPressed(KeyCode::KEY_BACK);
                    ed->keyReleased(KeyCode::KEY_BACK);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Sends the pixels now in renderer_ to the window and returns true only if it did so; run reads
// false as an unchanged screen.
bool DesktopWindow::present() {
    if (!sdl_ || !texture_ || !renderer_) return false;
    // A frame like the last one is not sent again (a still screen costs only its drawing),
    // unless the window changed size or was exposed.
    const std::size_t bytes = std::size_t(renderer_->width()) * std::size_t(renderer_->height()) * 4;
    const auto* px = reinterpret_cast<const unsigned char*>(renderer_->pixels());
    if (!mustPresent_ && lastFrame_.size() == bytes && std::memcmp(lastFrame_.data(), px, bytes) == 0) return false;
    lastFrame_.assign(px, px + bytes);
    mustPresent_ = false;
    SDL_UpdateTexture(texture_, nullptr, renderer_->pixels(), renderer_->width() * 4);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    // Scaled to fit, centred, bars where the aspect differs (toDesign inverts this).
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl_, &ww, &wh);
    const float s = std::min(float(ww) / float(renderer_->width()), float(wh) / float(renderer_->height()));
    SDL_Rect dst{int((float(ww) - float(renderer_->width()) * s) / 2),
                 int((float(wh) - float(renderer_->height()) * s) / 2), int(float(renderer_->width()) * s),
                 int(float(renderer_->height()) * s)};
    SDL_RenderCopy(sdl_, texture_, nullptr, &dst);
    SDL_RenderPresent(sdl_);
    return true;
}

int DesktopWindow::run(const std::function<bool()>& perFrame) {
    if (!window_) return 1;
    Director* d = Director::getInstance();
    // Read once before the loop, because the loop itself changes the Director's interval and must
    // be able to restore this one.
    const double interval = d->getAnimationInterval();
    int still = 0;
    return Application::run([this, &perFrame, d, interval, &still] {
        const int inputs = inputs_;
        if (!pumpEvents()) return false;
        // A screen that has not changed for a second (and no input) is drawn a few times a
        // second only, until it changes again.
        still = present() || inputs_ != inputs ? 0 : still + 1;
        // At an interval of 0.25, four unchanged frames reach 1.0 and the slower rate sets in. max
        // keeps an interval that is already longer.
        d->setAnimationInterval(still * interval >= 1.0 ? std::max(interval, kStillInterval) : interval);
        return !perFrame || perFrame();
    });
}

}  // namespace eng
