#pragma once
// The game engine's events and scenes as the wire records of the room protocol. Events passed in
// must already be cut for their viewer (game::viewFor).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "room/wire/RoomMessages.h"
#include "server/game/Events.h"
#include "server/game/HandRecords.h"
#include "server/store/Records.h"

namespace server::room {

namespace wire = ::room::wire;

wire::GameStart gameStartRecord(const game::GameStarted& e, game::Chair viewer);
wire::SendCard sendCardRecord(const game::TileDrawn& e);
wire::OutCard outCardRecord(const game::TilePlayed& e);
wire::OperateNotify operateNotifyRecord(const game::ClaimOffered& e);
wire::OperateResult operateResultRecord(const game::OperationDone& e);
// A drawn or aborted hand shows no winner and no scores.
wire::GameEnd gameEndRecord(const game::HandResult& r);
wire::DismissGameInfo dismissRecord(const game::VoteStatus& v);
wire::SingleBureauReady readyRecord(const std::array<bool, game::kChairs>& ready);
wire::OfflineInfo offlineRecord(const std::array<bool, game::kChairs>& online);
wire::MatchCounters countersRecord(const std::array<game::SeatCounters, game::kChairs>& counters);
// The client shows one wall tile less than these records carry, so they carry wallLeft + 1.
wire::StatusPlay playSceneRecord(const game::PlayScene& scene, game::Chair viewer, std::uint32_t baseValue);
wire::StatusEnd endSceneRecord(const game::EndScene& scene, std::uint32_t baseValue);

// Room rules as the client sends them, checked and turned into the engine's and the store's.
struct RuleProblem {
    std::string log;     // for the server's log
    std::string player;  // the text the creator is shown (UTF-8)
};
// Refuses any value outside what the create screen offers.
std::optional<RuleProblem> wireRuleProblem(const wire::RoomRule& rule);
// honourRule: 1 means with honour tiles, anything else without; kept as 0 or 1.
wire::RoomRule normalisedRule(const wire::RoomRule& rule);
game::MatchRule matchRuleOf(const wire::RoomRule& rule);
store::RoomRule storeRuleOf(const wire::RoomRule& rule);
// A stored rule as the room record carries it.
wire::RoomRule wireRuleOf(const store::RoomRule& rule);
// Room cards a room of this many hands costs: 1 for 4 hands, 2 for 8.
int roomCost(int hands);

}  // namespace server::room
