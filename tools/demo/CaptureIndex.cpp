/*
 * Turns a folder of PNG captures into a captioned HTML page. orderCaptures() builds the list, and
 * writeCaptureIndex() prints entries in the order given, without checking that the pictures exist.
 */
#include "tools/demo/CaptureIndex.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Covers element text and double-quoted attributes; a single quote passes through unchanged, so
// attributes filled from this must use double quotes.
std::string html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<CaptureEntry> orderCaptures(const std::string& dir, int round) {
    const std::string r = std::to_string(round);
    // The order here is the order on the page, and a name must match the file exactly to get its
    // caption.
    const std::vector<CaptureEntry> known = {
        {"c1-loading.png", "c1 starts: the loading scene"},
        {"c1-login.png", "c1 on the first-login screen, the agreement ticked"},
        {"c1-lobby.png", "c1 signed in: the lobby with his room cards"},
        {"c1-create.png", "c1 picks the rule on the create screen"},
        {"c2-join.png", "c2 types the room number on the join keypad"},
        {"c1-table.png", "the match under way: c1's table"},
        {"c1-chat.png", "chat at the table: a phrase, a text, a voice message"},
        {"c1-round.png", "a round's result"},
        {"c1-match.png", "the match result"},
        {"c1-history.png", "back in the lobby, c1 opens the history"},
        {"c1-rounds.png", "the rounds of the match"},
        {"c1-replay.png", "round " + r + " replayed to its end"},
        {"c3-code.png", "c3 types the playback code c1 shared"},
        {"c3-codereplay.png", "round " + r + " replayed by the shared code, at its end"},
    };
    // A sorted set, so whatever the table doesn't claim comes out in name order.
    std::set<std::string> present;
    std::error_code ec;
    // With the error code, a folder that can't be opened yields no entries instead of an
    // exception, and the result is empty.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") present.insert(e.path().filename().string());
    std::vector<CaptureEntry> out;
    for (const CaptureEntry& k : known) {
        // erase returns 1 only for a file that was found, so this both tests for it and keeps it
        // out of the leftovers below.
        if (present.erase(k.file)) out.push_back(k);
    }
    // The caption is the name without its last four characters, ".png": "c2-extra.png" gets
    // "c2-extra". The extension test above guarantees they are there.
    for (const std::string& rest : present) out.push_back({rest, rest.substr(0, rest.size() - 4)});
    return out;
}

bool writeCaptureIndex(const std::string& path, const std::string& title, const std::string& prefix,
                       const std::vector<CaptureEntry>& entries) {
    std::ofstream f(path);
    if (!f) return false;
    f << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << html(title) << "</title>\n"
      << "<style>body{font-family:sans-serif;background:#222;color:#eee;margin:2em}"
         "figure{margin:0 0 2em 0}img{max-width:100%;border:1px solid #555}"
         "figcaption{margin-top:.4em}</style></head><body>\n<h1>" << html(title) << "</h1>\n";
    int n = 0;
    for (const CaptureEntry& e : entries) {
        // Prefix and name are joined as they are, so a folder prefix needs its own slash: "shots/"
        // and "c1-table.png" give "shots/c1-table.png".
        f << "<figure><img src=\"" << html(prefix + e.file) << "\" alt=\"" << html(e.caption) << "\">"
          << "<figcaption>" << ++n << ". " << html(e.caption) << " <small>(" << html(e.file)
          << ")</small></figcaption></figure>\n";
    }
    f << "</body></html>\n";
    return bool(f);
}
