#pragma once
// A test's connection to an X server: real input through the XTest extension, and the screen's
// pixels read back. Kept apart from the tests so that Xlib's macros stay out of them.

#include <string>

struct _XDisplay;

class XInput {
  public:
    // What a rectangle of the screen shows: how bright and how varied, and how much of it is
    // tile face (light, nearly neutral) or black.
    struct Look {
        double mean = 0, stddev = 0;
        double tileFace = 0;
        double black = 0;
    };

    XInput() = default;
    ~XInput() { close(); }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool connect(const std::string& displayName);
    bool open() const { return d_ != nullptr; }
    bool hasXTest() const;
    void close();
    // A left click at a screen point: the pointer moves there, the button goes down and up.
    void click(int x, int y);
    void pressF12();
    // The rectangle's pixels, also written as a PPM picture to `ppmPath`.
    Look look(int x, int y, int w, int h, const std::string& ppmPath) const;

  private:
    _XDisplay* d_ = nullptr;
};
