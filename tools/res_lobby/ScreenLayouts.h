#pragma once
// The layouts of the screens before the table: loading, first login, agreement, the account
// screens' message dialog, login notice, web page, private-room lobby, create room, join room.

#include <string>
#include <vector>

struct LayoutFile {
    std::string file;  // relative to the res dir
    std::string text;
};

std::vector<LayoutFile> screenLayouts();
