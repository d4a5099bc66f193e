/*
 * Drives an X display the way a user would and measures what it shows. A successful connect()
 * comes first: without a display, the input calls and look() return early and hasXTest() is false.
 * Clicks and keys go out as XTest events and are flushed, so they leave without waiting for a
 * later call. look() reads a rectangle of the root window, writes it as a picture and sums up its
 * pixels in the same pass.
 */
#include "tests/e2e/XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

bool XInput::connect(const std::string& displayName) {
    // Drops an earlier connection first, so connecting again does not leak it.
    close();
    d_ = XOpenDisplay(displayName.c_str());
    return d_ != nullptr;
}

bool XInput::hasXTest() const {
    int ev = 0, err = 0, major = 0, minor = 0;
    return d_ && XTestQueryExtension(d_, &ev, &err, &major, &minor);
}

void XInput::close() {
    if (d_) XCloseDisplay(d_);
    d_ = nullptr;
}

void XInput::click(int x, int y) {
    if (!d_) return;
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    // The press has already been flushed, so the server gets it about 15 ms before the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
}

void XInput::pressF12() {
    if (!d_) return;
    const KeyCode code = XKeysymToKeycode(d_, XK_F12);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XFlush(d_);
}

XInput::Look XInput::look(int x, int y, int w, int h, const std::string& ppmPath) const {
    Look look;
    if (!d_ || w <= 0 || h <= 0) return look;
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    if (!img) return look;
    std::ofstream ppm(ppmPath, std::ios::binary);
    ppm << "P6\n" << w << " " << h << "\n255\n";
    double sum = 0, sq = 0;
    long face = 0, black = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(img, i, j);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ppm.put(char(r)).put(char(g)).put(char(b));
            const double l = 0.299 * r + 0.587 * g + 0.114 * b;
            sum += l;
            sq += l * l;
            if (r > 200 && g > 200 && b > 170 && std::abs(r - g) < 40) ++face;
            if (r < 12 && g < 12 && b < 12) ++black;
        }
    }
    XDestroyImage(img);
    const double n = double(w) * h;
    look.mean = sum / n;
    // Rounding can leave the variance of a single-coloured rectangle just below zero; the clamp
    // keeps the root from becoming NaN.
    look.stddev = std::sqrt(std::max(0.0, sq / n - look.mean * look.mean));
    look.tileFace = face / n;
    look.black = black / n;
    return look;
}
