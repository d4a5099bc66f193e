#pragma once
// What the round result, the match result and the dissolve vote need from the table they are shown
// at: the seat mapping, the players, the room record, the tiles a seat holds, where the screens go
// and the requests they make. The table controller on screen answers, unless another table was
// installed (tests).

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Node;
}
class WeChatBQT_GameTableUserInfo;

class WeChatBQT_ResultTable {
  public:
    struct Player {
        bool present = false;
        uint32_t userId = 0;
        uint32_t gameId = 0;
        std::string nickname;  // UTF-8
    };

    // One meld tile as the seat's hand control holds it.
    struct MeldTile {
        uint8_t value = 0;
        int kind = 0;  // E_CardType; 3 is a face-down tile of a concealed gang
        int slot = 0;
        int group = 0;
    };

    struct SeatTiles {
        std::vector<MeldTile> melds;  // in the control's order
        std::vector<uint8_t> hand;    // the hand, then the tiles laid beside it at the end of the hand
    };

    virtual ~WeChatBQT_ResultTable() = default;

    // The installed table, else the table controller on screen, else null.
    static WeChatBQT_ResultTable* current();
    // Null goes back to the table controller.
    static void install(WeChatBQT_ResultTable* table);

    // The round result's parent, and where the match result goes.
    virtual eng::Node* tableNode() = 0;
    virtual eng::Node* matchResultHolder() = 0;
    // View seat 1..4 of a server chair; -1 for a chair that is no seat.
    virtual int viewSeatOf(uint16_t chair) = 0;
    // The last hand of the match has been played, or the room ended.
    virtual bool isMatchOver() = 0;
    // The match's name list; empty for a chair it does not reach.
    virtual std::string nameOf(uint16_t chair) = 0;
    virtual Player playerAt(uint16_t chair) = 0;
    // Null before the first room record.
    virtual WeChatBQT_GameTableUserInfo* tableRecord() = 0;
    virtual SeatTiles tilesAt(int viewSeat) = 0;

    virtual void readyForNextHand() = 0;
    // Leaves the finished match (stands up, back to the lobby).
    virtual void leaveMatch() = 0;
    virtual void sendVote(bool agree) = 0;
};
