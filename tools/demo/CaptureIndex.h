#pragma once
// The demo's index of screen captures: a small HTML page showing them in the journey's order,
// each with a caption.

#include <string>
#include <vector>

struct CaptureEntry {
    std::string file;     // name inside the captures folder
    std::string caption;
};

// The captures found in `dir`, the known ones in the journey's order with their captions (round
// `round` is the one replayed), any others after them by name.
std::vector<CaptureEntry> orderCaptures(const std::string& dir, int round);
// Writes `path` (an HTML page) listing `entries`, with `title` on top; pictures are addressed
// relative to the page as `prefix` + file. False when it cannot be written.
bool writeCaptureIndex(const std::string& path, const std::string& title, const std::string& prefix,
                       const std::vector<CaptureEntry>& entries);
