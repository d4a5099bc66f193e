#pragma once
// The desktop window mode: the running scene drawn by the software renderer into an SDL
// window, scaled to fit with bars where the aspect differs. The mouse is the touch (id 0);
// Escape and Backspace are the back key, except that while a text field takes typing,
// Backspace deletes and Enter finishes the input. F12 (or P while no text field takes typing)
// writes a screenshot of the design-size frame. The frame rate is the director's animation
// interval (the loop sleeps between frames). Only with a display.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

class SoftwareRenderer;

class DesktopWindow {
  public:
    DesktopWindow();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // True when the command line has "--window".
    static bool requested(int argc, char** argv);
    // False (logged) when there is no display. The window starts at `scale` times the
    // design size.
    bool open(const std::string& title, float scale = 1.0f);
    // Runs the application loop until the window closes, the director ends or `perFrame`
    // returns false. Returns 0.
    int run(const std::function<bool()>& perFrame = {});
    // One round of input; false once the window was closed.
    bool pumpEvents();
    // Shows the frame; false when it is the one shown already.
    bool present();
    // Window pixels to design coordinates (origin bottom-left).
    bool toDesign(int wx, int wy, float& x, float& y) const;
    // Design coordinates to window pixels (the inverse of toDesign).
    bool toWindow(float x, float y, int& wx, int& wy) const;
    // Screenshots go into this folder as "screenshot-N.png"; the path written is passed to
    // `written` (empty on failure).
    void setScreenshots(const std::string& dir, std::function<void(const std::string&)> written = {});
    std::string screenshot();
    SDL_Window* sdlWindow() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SoftwareRenderer> renderer_;
    bool mouseDown_ = false;
    std::string shotDir_ = "out";
    std::function<void(const std::string&)> shotWritten_;
    int shots_ = 0;
    std::vector<unsigned char> lastFrame_;  // what the window shows
    bool mustPresent_ = true;
    int inputs_ = 0;  // events taken from SDL
    static constexpr double kStillInterval = 0.1;
};

}  // namespace eng
