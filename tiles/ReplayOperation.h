#pragma once
// The kinds of a recorded order of a replay, by their letter in the play record.

enum Replay_Operation : int {
    REPLAY_SEND_CARD = 0,     // "S" draw
    REPLAY_OUT_CARD = 1,      // "O" play
    REPLAY_PENG = 2,          // "P" peng of the tile just played
    REPLAY_MING_GANG = 3,     // "D" gang of the tile just played
    REPLAY_BU_GANG = 4,       // "X" gang added to one's peng
    REPLAY_AN_GANG = 5,       // "A" concealed gang
    REPLAY_HU = 6,            // "H" win
    REPLAY_LIU_JU = 7,        // "N" end without a winner
    REPLAY_END = 8,           // "M" end of the record
    REPLAY_CI_MING_GANG = 9,  // "Q" ci win with a gang of the tile just played
    REPLAY_CI_AN_GANG = 10,   // "R" ci win with a concealed gang
    REPLAY_PI_CI = 11,        // "T" ci win on a played tile
    REPLAY_CI_BU_GANG = 12,   // "F" ci win by adding to a peng
};
