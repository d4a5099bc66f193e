// Play at the table: readiness, tiles and operations, the dissolve vote, chat and voice, and the
// match's events turned into messages and store records.

#include <algorithm>
#include <concepts>
#include <cstdio>

#include "room/wire/ChatRules.h"
#include "server/room/EventLog.h"
#include "server/room/GbkText.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/Texts.h"
#include "server/room/WireViews.h"

namespace server::room {

namespace wire = ::room::wire;

namespace {

// Merges several lambdas into one visitor by inheriting them and exposing every call operator.
// Overload resolution then picks the handler for std::visit: a lambda naming the exact event type
// beats a generic `const auto&` one, so deliverOne can list its special cases and leave the rest
// to a catch-all.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the lambda types from the braces; they have no names a caller could write.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The text is more than log wording: onMatchEnded also hands it to the store as the reason for
// closing the room and finishing the match, so rewording it changes what gets recorded.
const char* endReasonText(game::MatchEnd reason) {
    switch (reason) {
        case game::MatchEnd::AllHandsPlayed:
            return "all hands played";
        case game::MatchEnd::Dissolved:
            return "dissolved by vote";
        case game::MatchEnd::OfflineTimeout:
            return "offline timeout";
        default:
            return "ended";
    }
}

}  // namespace

// --- Requests ---

void RoomService::onReady(Session& s) {
    // Like the other request handlers here, this dereferences roomOf without a check: the session
    // must already belong to a room when it is called.
    Room& room = *roomOf(s);
    // A finished room stays in place while someone is still connected to it, so a late ready can
    // arrive; it is ignored without a strike.
    if (room.closed) return;
    const game::Refusal r = room.match->setReady(s.chair, true);
    if (!game::accepted(r)) {
        // A ready that crosses the start of a hand is harmless: no strike.
        ROOM_DEBUG("room %u: ready of chair %u refused: %.*s", room.number, s.chair,
                   static_cast<int>(game::refusalText(r).size()), game::refusalText(r).data());
    }
    // Runs after a refusal too, unlike in the handlers below; with no events waiting it returns at
    // once.
    deliver(room);
}

// The engine is the judge of the play: the card goes to it as received, and a refusal becomes a
// strike carrying the engine's reason. Only an accepted play has its events delivered.
void RoomService::onOutCard(Session& s, const wire::OutCardRequest& req) {
    Room& room = *roomOf(s);
    const game::Refusal r = room.match->playTile(s.chair, req.card);
    if (!game::accepted(r)) {
        char why[96];
        // The refusal text is printed by length, so it need not end in a zero byte; snprintf cuts
        // whatever does not fit the buffer.
        std::snprintf(why, sizeof why, "play of 0x%02x: %.*s", req.card,
                      static_cast<int>(game::refusalText(r).size()), game::refusalText(r).data());
        strike(s, why);
        return;
    }
    deliver(room);
}

void RoomService::onOperate(Session& s, const wire::OperateCardRequest& req) {
    Room& room = *roomOf(s);
    // Only 0 and 1 are valid. Without this check a 2 would fail the `== 1` comparison below and
    // pass silently as false.
    if (req.fromWin > 1) {
        strike(s, "operation with a bad from-win flag");
        return;
    }
    const game::Refusal r = room.match->operate(s.chair, req.operateCode, req.card, req.fromWin == 1);
    if (!game::accepted(r)) {
        char why[112];
        std::snprintf(why, sizeof why, "operation 0x%x on 0x%02x: %.*s", req.operateCode, req.card,
                      static_cast<int>(game::refusalText(r).size()), game::refusalText(r).data());
        strike(s, why);
        return;
    }
    deliver(room);
}

void RoomService::onAskDismiss(Session& s) {
    Room& room = *roomOf(s);
    const game::Refusal r = room.match->requestDissolve(s.chair);
    if (!game::accepted(r)) {
        strike(s, "dissolve vote refused");
        return;
    }
    ROOM_INFO("room %u: chair %u asks to dissolve", room.number, s.chair);
    deliver(room);
}

void RoomService::onDismissVote(Session& s, const wire::DismissConfirmRequest& req) {
    Room& room = *roomOf(s);
    // The same rule as the from-win flag: without it, a value of 2 would be counted as a vote
    // against dissolving.
    if (req.agree > 1) {
        strike(s, "vote with a bad value");
        return;
    }
    const game::Refusal r = room.match->voteDissolve(s.chair, req.agree == 1);
    if (!game::accepted(r)) {
        strike(s, "vote refused");
        return;
    }
    deliver(room);
}

// Checks run from the fixed codes to the text, and each failure is a strike. The limiter comes
// last, so only well-formed messages reach it.
void RoomService::onChat(Session& s, const wire::ChatRequest& req) {
    Room& room = *roomOf(s);
    if (!wire::isKnownVoiceLanguage(req.voiceLanguage)) {
        strike(s, "chat in an unknown voice language");
        return;
    }
    if (!wire::isKnownChatCode(req.phraseId)) {
        strike(s, "chat with an unknown phrase or emoji");
        return;
    }
    // The outgoing record is built afresh instead of passing the request on: the chair comes from
    // the session, so a client cannot speak for another chair, and text is copied only for a
    // free-text message.
    wire::UserChat chat;
    chat.chairId = s.chair;
    chat.voiceLanguage = req.voiceLanguage;
    chat.phraseId = req.phraseId;
    // A phrase or an emoji carries no text; a free text goes on as clean UTF-8, zero-filled.
    if (req.phraseId == wire::CHAT_FREE_TEXT) {
        const std::string text = wire::getText(req.text);
        if (text.size() > wire::CHAT_TEXT_MAX_BYTES) {
            strike(s, "chat text without its terminator");
            return;
        }
        if (!wire::isChatText(text)) {
            strike(s, "chat text empty, not UTF-8 or with control characters");
            return;
        }
        wire::setText(chat.text, text);
    }
    if (!chatAllowed(s)) return;
    ROOM_DEBUG("room %u: chair %u chats (code %u)", room.number, s.chair, req.phraseId);
    // No connection is skipped, so the sender gets his own chat back as well; onVoice does skip
    // the sender.
    toTable(room, wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT, wire::encode(chat));
}

void RoomService::onVoice(Session& s, const wire::VoiceChatRequest& req) {
    Room& room = *roomOf(s);
    const std::string address = wire::getText(req.text);
    if (!wire::isVoiceAddressText(address)) {
        strike(s, "voice address empty, too long or not printable");
        return;
    }
    const std::string& prefix = options_.voiceAddressPrefix;
    // An empty prefix setting turns this check off, leaving only the text check above.
    if (!prefix.empty() && !wire::isStoreVoiceAddress(address, prefix)) {
        strike(s, "voice address outside the file store");
        return;
    }
    if (!chatAllowed(s)) return;
    wire::VoiceChat voice;
    voice.chairId = s.chair;
    wire::setText(voice.text, address);
    toTable(room, wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT, wire::encode(voice), s.conn);
}

// Chat and voice draw on the same limiter, keyed by user id and not by connection. Over the limit
// there are two outcomes: RefuseTell drops the message and alerts the sender, Refuse drops it
// silently, so a flood of messages need not cause a flood of alerts.
bool RoomService::chatAllowed(Session& s) {
    switch (chat_.take(s.userId, options_.clock->now())) {
        case ChatLimiter::Verdict::Relay:
            return true;
        case ChatLimiter::Verdict::RefuseTell:
            ROOM_INFO("conn %llu user %u: chat over the limit, told", static_cast<unsigned long long>(s.conn),
                      s.userId);
            sendSystem(s.conn, wire::SMT_ALERT, text::kChatTooFast);
            return false;
        case ChatLimiter::Verdict::Refuse:
            break;
    }
    return false;
}

// --- Events ---

void RoomService::deliver(Room& room, ConnId skip) {
    // Events may lead to more (none today); take until the match is quiet.
    for (int round = 0; round < 4; ++round) {
        // The batch is taken out before it is walked, so events raised while delivering land in a
        // later round and not in the vector being read. The bound of four rounds keeps events that
        // go on causing events from looping forever.
        std::vector<game::Event> events = room.match->takeEvents();
        if (events.empty()) return;
        for (const game::Event& e : events) deliverOne(room, e, skip);
    }
}

namespace {

// Two views of one event that are the same (for the kinds that can tell); others are built apart.
bool sameView(const game::Event& a, const game::Event& b) {
    // Must come first: std::get below throws if b holds another kind than a.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::equality_comparable<T>) {
                return x == std::get<T>(b);
            } else {
                // Kinds without an equality operator count as different, which costs only an extra
                // encoding.
                return false;
            }
        },
        a);
}

}  // namespace

// Routes one event. An archived hand and a match end are handled on the server and are not sent as
// such; a game begin and a room record change do extra work around the sending; all others just go
// to the players, each chair getting its own view.
void RoomService::deliverOne(Room& room, const game::Event& event, ConnId skip) {
    ROOM_DEBUG("room %u: %s", room.number, describeEvent(event).c_str());
    // The body of a view is built once for all the chairs that see the same view (a game start
    // differs by chair even so); only the scrambling is per connection.
    auto toPlayers = [&] {
        std::array<std::optional<game::Event>, game::kChairs> views;
        std::array<std::optional<WireBody>, game::kChairs> bodies;
        for (game::Chair c = 0; c < game::kChairs; ++c) {
            const auto& seat = room.seats[c];
            // Passes over empty chairs, seats without a connection, users not at the table, and
            // the one connection the caller asked to leave out.
            if (!seat || seat->conn == 0 || !seat->atTable || seat->conn == skip) continue;
            views[c] = game::viewFor(event, c);
            // No view means the event is not for this chair, so nothing is sent to it.
            if (!views[c]) continue;
            const WireBody* same = nullptr;
            if (!std::holds_alternative<game::GameStarted>(*views[c])) {
                // Looks for an earlier chair with an equal view. If chairs 0 and 2 see the same
                // and chair 1 something else, 0 and 1 are encoded and 2 is sent bodies[0]. A chair
                // that reuses a body leaves its own entry empty, so the search lands on the chair
                // that was encoded.
                for (game::Chair o = 0; o < c && !same; ++o)
                    if (bodies[o] && sameView(*views[o], *views[c])) same = &*bodies[o];
            }
            if (same) {
                sendBody(seat->conn, same->mainCmd, same->subCmd, same->body);
                continue;
            }
            bodies[c] = encodeView(room, c, *views[c]);
            if (bodies[c]) sendBody(seat->conn, bodies[c]->mainCmd, bodies[c]->subCmd, bodies[c]->body);
        }
    };
    std::visit(Overloaded{
                   [&](const game::HandArchived& a) {
                       saveRound(room, a);
                       // Kept on the room because the hand-end record built from it goes out
                       // later, once the room record marks the room as ended (sendClosingHandEnd).
                       if (a.result.aborted) room.abortedHand = a.result;
                   },
                   [&](const game::MatchEnded& m) { onMatchEnded(room, m); },
                   [&](const game::GameBegun&) {
                       // saveRound makes the same check, so whichever comes first opens the match
                       // record and the other leaves it alone.
                       if (!room.record) beginMatchRecord(room);
                       store_.saveProgress(progressOf(room));
                       toPlayers();
                   },
                   [&](const game::RoomRecordChanged& r) {
                       toPlayers();
                       if (r.record.roomEnded) sendClosingHandEnd(room, skip);
                   },
                   [&](const auto&) { toPlayers(); },
               },
               event);
}

// Turns one chair's view into a command pair and an encoded body. There is no catch-all handler,
// so a new event kind will not compile until it is given one here. The result stays empty for the
// two server-side kinds, and the caller then sends nothing.
std::optional<RoomService::WireBody> RoomService::encodeView(Room& room, game::Chair chair, const game::Event& view) {
    using namespace wire;
    std::optional<WireBody> out;
    std::visit(Overloaded{
                   [&](const game::GameStarted& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_GAME_START, ::room::wire::encode(gameStartRecord(e, chair))};
                   },
                   [&](const game::TileDrawn& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_SEND_CARD, ::room::wire::encode(sendCardRecord(e))};
                   },
                   [&](const game::TilePlayed& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_OUT_CARD, ::room::wire::encode(outCardRecord(e))};
                   },
                   [&](const game::ClaimOffered& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_OPERATE_NOTIFY, ::room::wire::encode(operateNotifyRecord(e))};
                   },
                   [&](const game::OperationDone& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_OPERATE_RESULT, ::room::wire::encode(operateResultRecord(e))};
                   },
                   [&](const game::BaoCiStarted&) { out = WireBody{MDM_GF_GAME, SUB_S_BAO_CI_START, {}}; },
                   [&](const game::HandEnded& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_GAME_END, ::room::wire::encode(gameEndRecord(e.result))};
                   },
                   [&](const game::RoomRecordChanged& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_TABLE_USER_INFO, ::room::wire::encode(tableInfo(room, e.record))};
                   },
                   [&](const game::GameBegun&) { out = WireBody{MDM_GF_GAME, SUB_S_GAME_BEGIN, {}}; },
                   [&](const game::CountersChanged& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_GAME_END_INFO, ::room::wire::encode(gameEndInfo(room, e))};
                   },
                   [&](const game::ReadyChanged& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_READY_PLAY, ::room::wire::encode(readyRecord(e.ready))};
                   },
                   [&](const game::OfflineChanged& e) {
                       std::array<bool, game::kChairs> online{};
                       // The event lists who is offline while the wire record is built from who is
                       // online, so each flag is inverted: with only chair 2 offline, online[2] is
                       // false and the others are true.
                       for (int c = 0; c < game::kChairs; ++c) online[c] = !e.offline[c];
                       out = WireBody{MDM_GF_GAME, SUB_S_OFFLINE_INFO, ::room::wire::encode(offlineRecord(online))};
                   },
                   [&](const game::VoteChanged& e) {
                       out = WireBody{MDM_GF_GAME, SUB_S_DISMISS_INFO, ::room::wire::encode(dismissRecord(e.status))};
                   },
                   [&](const game::MatchEnded&) {},
                   [&](const game::HandArchived&) {},
               },
               view);
    return out;
}

// A match that ends early still needs a hand-end record: it is what takes the client from the
// table to the round result and on to the match result. Sent after the room record that marks
// the room ended, so the client knows the match is over when it reads it.
void RoomService::sendClosingHandEnd(Room& room, ConnId skip) {
    const game::MatchEngine& match = *room.match;
    // Only the two early endings need the extra record; any other end reason sends nothing from
    // here.
    if (match.endReason() != game::MatchEnd::Dissolved && match.endReason() != game::MatchEnd::OfflineTimeout)
        return;
    // With no hand played there is no result to show; onMatchEnded sends everyone back to the
    // lobby instead.
    if (match.handsPlayed() == 0) return;
    std::optional<game::HandResult> shown = room.abortedHand;
    // With no aborted hand stored, the match ended while no hand was being cut short, so the
    // engine's current hand is used if it already has a result.
    if (!shown && match.hand() && match.hand()->result()) shown = *match.hand()->result();
    if (!shown) return;
    toTable(room, wire::MDM_GF_GAME, wire::SUB_S_GAME_END, wire::encode(gameEndRecord(*shown)), skip);
    room.abortedHand.reset();
}

// Closes the room in one of two ways. Before any hand was played, everyone is sent away at once;
// after at least one, the store closes the room but the players stay connected to see the results,
// and the room object lives on until nobody is connected.
void RoomService::onMatchEnded(Room& room, const game::MatchEnded& ended) {
    const bool unplayed = ended.handsPlayed == 0;
    ROOM_INFO("room %u: match over after %d hands (%s)", room.number, ended.handsPlayed,
              endReasonText(ended.reason));
    room.closed = true;
    // Without a record nothing was opened in the store for this match, so there is nothing to
    // finish.
    if (room.record) finishMatchRecord(room, endReasonText(ended.reason));
    if (unplayed) {
        // Only the offline countdown ends a room before its first hand: nothing to show, back to
        // the lobby for everyone, and the owner gets his cards back.
        closeForAll(room, wire::SMT_CLOSE_ROOM | wire::SMT_INFO, text::kOfflineDissolved,
                    endReasonText(ended.reason), true);
        return;
    }
    store_.closeRoom(room.roomId, endReasonText(ended.reason), false);
    // After a dissolve vote no alert is sent; a timeout gets one to explain the sudden end.
    if (ended.reason == game::MatchEnd::OfflineTimeout) {
        wire::SystemMessage m;
        m.type = wire::SMT_ALERT;
        m.text = utf8ToGbk(text::kOfflineDissolvedMidMatch);
        toTable(room, wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE, wire::encode(m));
    }
    // Only queued for erasure: deliver and deliverOne up the call chain still hold a reference to
    // this room.
    if (!room.anyConnection()) toErase_.push_back(room.number);
}

wire::TableUserInfo RoomService::tableInfo(const Room& room, const game::RoomRecord& record) const {
    wire::TableUserInfo info;
    info.roomNumber = room.number;
    info.ownerUserId = room.ownerId;
    // Clamped before the cast, because a negative countdown such as -1 would turn into 4294967295
    // as an unsigned value.
    info.countdown = static_cast<std::uint32_t>(std::max(record.countdownSeconds, 0));
    info.handsPlayed = static_cast<std::uint16_t>(record.handsPlayed);
    info.roomEnded = record.roomEnded ? 1 : 0;
    info.rule = room.rule;
    info.counters = countersRecord(record.counters);
    return info;
}

wire::GameEndInfo RoomService::gameEndInfo(const Room& room, const game::CountersChanged& c) const {
    wire::GameEndInfo info;
    info.roomNumber = room.number;
    info.handsPlayed = static_cast<std::uint16_t>(c.handsPlayed);
    info.counters = countersRecord(c.counters);
    for (int chair = 0; chair < game::kChairs; ++chair) {
        const auto& seat = room.seats[chair];
        // An empty chair keeps the record's default user fields; the counters above are filled for
        // the whole table regardless.
        if (!seat) continue;
        info.userId[chair] = seat->userId;
        info.gameId[chair] = seat->user.gameId;
        setGbkField(info.nickname[chair].data(), info.nickname[chair].size(), seat->user.nickname);
    }
    return info;
}

// --- Records ---

namespace {

// A full snapshot of the match so far. The same builder serves the start, each saved hand and the
// finish, so the players and counters are as they stand at the moment of the call.
store::MatchRecord matchRecordOf(const Room& room) {
    store::MatchRecord m;
    m.roomId = room.roomId;
    m.roomNumber = room.number;
    char number[48];
    // Room 42 with room id 7 gives "000042-7". The padding is a minimum width, so a longer room
    // number is not cut.
    std::snprintf(number, sizeof number, "%06u-%lld", room.number, static_cast<long long>(room.roomId));
    m.gameNumber = number;
    m.ownerId = room.ownerId;
    m.rule = storeRuleOf(room.rule);
    // Counts the rounds stored, aborted ones included, and not the engine's own hands played; the
    // two can differ.
    m.handsPlayed = room.roundsSaved;
    for (int c = 0; c < game::kChairs; ++c) {
        if (const auto& seat = room.seats[c]) {
            m.players[c].userId = seat->userId;
            m.players[c].nickname = seat->user.nickname;
        }
        for (int k = 0; k < game::counter::kCount; ++k)
            m.players[c].counters[k] = room.match->counters()[c][k];
    }
    return m;
}

}  // namespace

void RoomService::beginMatchRecord(Room& room) {
    // The returned record is kept on the room: saveRound and finishMatchRecord pass it back so the
    // store knows which match they mean.
    room.record = store_.beginMatch(matchRecordOf(room));
}

// Stores a finished or aborted hand together with the updated match totals and room progress in
// one store call. The round counter has to go up before matchRecordOf runs, or the match would be
// saved one round short.
void RoomService::saveRound(Room& room, const game::HandArchived& hand) {
    if (!room.record) beginMatchRecord(room);
    const game::HandResult& r = hand.result;
    store::RoundRecord round;
    // Rounds are numbered as they are stored: a hand cut by a stop and dealt again after the
    // restart is two rounds.
    round.roundNo = ++room.roundsSaved;
    round.banker = hand.banker;
    // A drawn or aborted hand is stored without a winner, whatever the winner field holds. The
    // chair check also guards the use of r.winner as an index into winKind below.
    const bool won = game::isChair(r.winner) && !r.drawn && !r.aborted;
    round.winner = won ? r.winner : game::kNoChair;
    round.winKind = won ? r.winKind[r.winner] : 0;
    round.winTile = won ? r.winningTile : 0;
    round.ciTile = r.ciTile;
    round.handText = hand.replay.handText;
    round.playRecord = hand.replay.playRecord;
    round.aborted = r.aborted;
    for (int c = 0; c < game::kChairs; ++c) {
        store::RoundPlayer& p = round.players[c];
        if (const auto& seat = room.seats[c]) p.userId = seat->userId;
        p.score = r.handScore[c];
        p.mingGang = r.exposedGangScore[c];
        p.anGang = r.concealedGangScore[c];
        // Note the naming: ciScore is filled from the hand's winScore, not from anything tied to
        // ciTile.
        p.ciScore = r.winScore[c];
    }
    store_.saveHand(room.record, std::move(round), matchRecordOf(room), progressOf(room));
}

// Snapshot of where the room stands, saved when a game begins and with every stored hand. The
// match's own position is always filled; the details of the hand only while one is being played.
store::RoomProgress RoomService::progressOf(const Room& room) const {
    const game::MatchEngine& match = *room.match;
    const game::MatchProgress at = match.progress();
    store::RoomProgress p;
    p.roomId = room.roomId;
    p.handsPlayed = at.handsPlayed;
    p.banker = at.banker;
    // Both conditions are needed: hand() may be null, and a hand that is still there may already
    // be over, since sendClosingHandEnd reads a result from it. Otherwise the hand fields keep
    // their defaults.
    if (match.phase() == game::MatchPhase::Playing && match.hand()) {
        const game::HandEngine& hand = *match.hand();
        p.handRunning = true;
        p.handBanker = hand.banker();
        p.ciTile = hand.ciTile();
        const game::ReplayTexts replay = hand.replay();
        p.handText = replay.handText;
        p.playRecord = replay.playRecord;
    }
    return p;
}

// The caller must have checked that the room has a record. The totals are taken anew here, so the
// finished match carries the final counters along with the reason.
void RoomService::finishMatchRecord(Room& room, const char* reason) {
    store::MatchRecord m = matchRecordOf(room);
    m.endReason = reason;
    store_.finishMatch(room.record, std::move(m));
}

}  // namespace server::room
