#pragma once
// The layout files of the round result ("ORBA_SingleEndLayer.csb"), the match result
// ("ORBA_GameEndLayer.csb") and the dissolve vote ("ORBA_QuitJieSan.csb"): every node the screens
// bind, with enter (frames 0-8) and leave (9-15) ranges on their timelines.

#include <string>

std::string roundResultLayout();
std::string matchResultLayout();
std::string voteLayout();
