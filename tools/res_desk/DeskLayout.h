#pragma once
// The desk layout "ORBA_DeskLayer.csb" and the animation descriptions its armatures load, as text.
// Coordinates are design units of a 1280 x 720 table, origin bottom-left; the seat panels keep clear
// of the tile slot table's hands, melds and discards.

#include <string>

std::string deskLayoutJson();
// "BQT_OperateAnima.ExportJson": the game-start, bao-ci and claim animations.
std::string operateAnimaJson();
// "BQT_Dice.ExportJson": the two dice, each face 1 to 6.
std::string diceJson();
