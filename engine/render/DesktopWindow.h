#pragma once
// The desktop window mode: the running scene drawn by the software renderer into an SDL
// window, scaled to fit with bars where the aspect differs. The mouse is the touch (id 0);
// Escape and Backspace are the back key, except that while a text field takes typing,
// Backspace deletes and Enter finishes the input. Only with a display; tests never open it.

#include <memory>
#include <string>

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
    // Runs the application loop until the window closes or the director ends. Returns 0.
    int run();
    // One round of input; false once the window was closed.
    bool pumpEvents();
    void present();
    // Window pixels to design coordinates (origin bottom-left).
    bool toDesign(int wx, int wy, float& x, float& y) const;

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SoftwareRenderer> renderer_;
    bool mouseDown_ = false;
};

}  // namespace eng
