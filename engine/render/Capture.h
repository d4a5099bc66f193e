#pragma once
// Screen capture: the running scene and the notification node rendered in software at
// the design size and written to a file (PNG; JPEG when the name ends in .jpg / .jpeg).
// A relative path is taken inside the writable directory.

#include <functional>
#include <string>

namespace eng {

// The full path written, or "" on failure (logged).
std::string captureScreen(const std::string& path);
// Captures now and reports (success, full path) on the main thread at the next frame.
void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& filename);

}  // namespace eng
